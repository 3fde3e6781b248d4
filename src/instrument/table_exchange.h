// Hands table sets from the user-interface thread to the sound thread without a lock, and the
// sets the sound thread no longer plays back to be freed off it.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "instrument/band_limited_tables.h"

namespace instrument {

class TableExchange {
 public:
  TableExchange() = default;
  ~TableExchange();
  TableExchange(const TableExchange&) = delete;
  TableExchange& operator=(const TableExchange&) = delete;

  // User-interface thread: frees what the sound thread put aside, then offers `next`. A set offered
  // before and not taken yet is replaced and freed here.
  void Offer(std::unique_ptr<const TableSet> next);
  // User-interface thread: frees the sets the sound thread put aside.
  void Collect();

  // Sound thread: the set to play from, taking an offered one first when there is room to put the
  // old one aside.
  const TableSet* Current() noexcept;

 private:
  static constexpr std::size_t kRetiredSlots = 8;
  std::atomic<const TableSet*> offered_{nullptr};
  std::array<std::atomic<const TableSet*>, kRetiredSlots> retired_{};
  const TableSet* current_ = nullptr;  // the sound thread's
};

}  // namespace instrument
