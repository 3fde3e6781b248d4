/*
 * Offer places a set in offered_; Current takes it only when a retired slot can hold the old set,
 * and Collect frees parked sets on the user-interface thread, so Current never frees one.
 */
#include "instrument/table_exchange.h"

namespace instrument {

TableExchange::~TableExchange() {
  Collect();
  delete offered_.exchange(nullptr);
  delete current_;
}

void TableExchange::Offer(std::unique_ptr<const TableSet> next) {
  Collect();
  // An offer not yet taken comes back from the exchange and is freed here.
  delete offered_.exchange(next.release(), std::memory_order_acq_rel);
}

void TableExchange::Collect() {
  for (auto& slot : retired_) delete slot.exchange(nullptr, std::memory_order_acquire);
}

const TableSet* TableExchange::Current() noexcept {
  if (offered_.load(std::memory_order_relaxed) == nullptr) return current_;
  for (auto& slot : retired_) {
    // With all eight slots full the old set keeps playing and the offer waits for a later block.
    if (slot.load(std::memory_order_acquire) != nullptr) continue;
    const TableSet* next = offered_.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr) break;
    // This release store hands the old set to Collect's acquire exchange.
    if (current_ != nullptr) slot.store(current_, std::memory_order_release);
    current_ = next;
    break;
  }
  return current_;
}

}  // namespace instrument
