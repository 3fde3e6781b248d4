// The program's start-up sequence: the single-instance guard, the two windows, the message loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/main_form.h"
#include "app/services.h"
#include "editor/right_form.h"
#include "platform/os/instance_lock.h"

using InstanceLock = os::InstanceLock;

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Shows the windows and runs the message loop until the main window closes. `started` runs
  // once, inside the loop, as soon as the main window shows.
  virtual void Run(TForm1& form1, TForm2& form2, const std::function<void()>& started) = 0;
  // The box for an error that escaped the message loop.
  virtual void ShowException(const std::string& what) = 0;
};

// The two windows as the program makes them: the hidden right-channel window first, whose
// pictures the main window's commands work on, then the main window; each is then created
// (FormCreate) in the program's order, the main window first. A file dropped on either is opened
// as "開く..." opens one.
struct Windows {
  Windows(AppState& app, Services& services);
  TForm2 form2;
  TForm1 form1;
};

// Returns the exit code: 0 also when another instance runs or an error escaped. `file`, the one
// named on the command line, is opened once the main window shows.
int RunSonoquill(Services& services, InstanceLock& lock, Frontend& frontend,
                 const std::optional<std::string>& file = std::nullopt);
