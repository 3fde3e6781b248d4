// Events from one producer thread to the sound thread without a lock: a fixed ring with one
// producer and one consumer. Neither side blocks or allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "instrument/note_event.h"

namespace instrument {

class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;  // a power of two

  // Producer: false when the ring is full; the event is then dropped, and counted.
  bool Push(const NoteEvent& event) noexcept {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    ring_[tail & (kCapacity - 1)] = event;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer: the oldest event, or null.
  const NoteEvent* Peek() const noexcept {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return nullptr;
    return &ring_[head & (kCapacity - 1)];
  }
  // Consumer: forgets the event Peek gave.
  void Pop() noexcept {
    head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  // Any thread: nothing waits in the ring (a moment's view).
  bool Empty() const noexcept {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }

  std::size_t Dropped() const noexcept { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::array<NoteEvent, kCapacity> ring_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  std::atomic<std::size_t> dropped_{0};
};

}  // namespace instrument
