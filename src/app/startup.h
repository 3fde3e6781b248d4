// The program's start-up sequence: the single-instance guard, the two windows, the message loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/main_form.h"
#include "app/services.h"
#include "editor/right_form.h"
#include "platform/os/file_hand_over.h"
#include "platform/os/instance_lock.h"

using InstanceLock = os::InstanceLock;
using FileHandOver = os::FileHandOver;

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Shows the windows and runs the message loop until the main window closes. `started` runs
  // once, inside the loop, as soon as the main window shows. `handedOver` runs for each file a
  // second start hands over, as soon as the program is idle: no box or dialog open and no
  // command running.
  virtual void Run(TForm1& form1, TForm2& form2, const std::function<void()>& started,
                   const std::function<void(const std::string&)>& handedOver) = 0;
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

// The line on stderr for a start without the single-instance guard, its folder refused.
std::string RefusedFolderLine(const os::RuntimeFolderProblem& problem);

// Returns the exit code: 0 also when another instance runs or an error escaped. `file`, the one
// named on the command line, is opened once the main window shows. When another instance runs,
// a start with a file hands it over to that instance and ends without a box; 1 when that
// instance cannot be reached. The running program opens a file handed over as "開く..." does
// after its dialog, and brings its main window to the front.
int RunSonoquill(Services& services, InstanceLock& lock, FileHandOver& handOver, Frontend& frontend,
                 const std::optional<std::string>& file = std::nullopt);
