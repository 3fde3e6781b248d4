/*
 * Runs one job on a thread started with the object while the caller runs its own, coordinated
 * through one atomic state. Run stores the job before it publishes kWork, so Serve's acquire load
 * sees work_ filled in. Serve stores any exception before it publishes kDone, so Wait sees
 * failure_ set.
 */
#include "platform/os/second_core.h"

#include <utility>

namespace os {

SecondCore::SecondCore() : thread_([this] { Serve(); }) {}

SecondCore::~SecondCore() {
  int idle = kIdle;
  // Only kIdle becomes kLeave, so a thread that was given work is never told to leave.
  state_.compare_exchange_strong(idle, kLeave, std::memory_order_acq_rel);
  // A thread that was handed work ends once it is done; the caller has waited for that.
}

void SecondCore::RunBeside(std::function<void()> there, const std::function<void()>& here) {
  Run(std::move(there));
  try {
    here();
  } catch (...) {
    while (state_.load(std::memory_order_acquire) != kDone) std::this_thread::yield();
    throw;
  }
  Wait();
}

void SecondCore::Run(std::function<void()> work) {
  work_ = std::move(work);
  state_.store(kWork, std::memory_order_release);
}

void SecondCore::Wait() {
  while (state_.load(std::memory_order_acquire) != kDone) std::this_thread::yield();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void SecondCore::Serve() {
  int state = kIdle;
  while ((state = state_.load(std::memory_order_acquire)) == kIdle) std::this_thread::yield();
  if (state == kLeave) return;
  try {
    work_();
  } catch (...) {
    failure_ = std::current_exception();
  }
  state_.store(kDone, std::memory_order_release);
}

}  // namespace os
