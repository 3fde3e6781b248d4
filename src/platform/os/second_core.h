// Work handed to a second core for a few milliseconds. On a virtual machine, waking an idle core
// for a new thread and waking the caller again when it is joined each take up to a millisecond,
// as long as the work they would share. So the thread is started before its work is ready and
// waits for it spinning, and the caller spins until the work is done; the thread is joined only
// when the object goes, by which time it has long ended.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace os {

class SecondCore {
 public:
  // Starts the thread. Throws std::system_error when there is none to be had.
  SecondCore();
  // Lets a thread that got no work go, and joins it.
  ~SecondCore();
  SecondCore(const SecondCore&) = delete;
  SecondCore& operator=(const SecondCore&) = delete;

  // Runs `there` on the thread while `here` runs on the caller's, once only, and returns when
  // both have ended, on every path: the caller's side may throw while the thread still reads
  // what both share. What either threw is rethrown then, the caller's first.
  void RunBeside(std::function<void()> there, const std::function<void()>& here);

 private:
  void Run(std::function<void()> work);
  // Until the work handed to Run is done; rethrows what it threw.
  void Wait();
  enum State : int { kIdle, kWork, kDone, kLeave };
  void Serve();

  std::atomic<int> state_{kIdle};
  std::function<void()> work_;
  std::exception_ptr failure_;
  std::jthread thread_;  // last: it starts once the rest is in place
};

}  // namespace os
