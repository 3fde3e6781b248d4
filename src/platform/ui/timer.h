// A timer of a window: while enabled, it ticks on the user-interface thread about every Interval
// milliseconds. The front-end runs a real timer for each; tests tick it by hand.
#pragma once

#include <functional>

namespace ui {

class Timer {
 public:
  explicit Timer(int intervalMs) : interval_(intervalMs) {}
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Interval() const { return interval_; }
  void SetInterval(int intervalMs) {
    if (interval_ == intervalMs) return;
    interval_ = intervalMs;
    if (OnChanged) OnChanged();
  }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (OnChanged) OnChanged();
  }
  // The interval has passed: runs OnTimer while the timer is enabled.
  void Tick() {
    if (enabled_ && OnTimer) OnTimer();
  }
  std::function<void()> OnTimer;
  // One observer: the front-end's timer, which starts, stops and changes its pace with it.
  std::function<void()> OnChanged;

 private:
  int interval_;
  bool enabled_ = false;
};

}  // namespace ui
