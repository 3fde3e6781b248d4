// The file hand-over on Linux: a Unix socket beside the instance lock ("Sonoquill.socket" in
// $XDG_RUNTIME_DIR). A second start connects, sends one request naming the file as an absolute
// path and waits a few seconds for the running program to answer that it has taken it.
//
// Why a socket and not org.freedesktop.Application on the session bus with DBusActivatable in
// the desktop entry:
// - the program must work where there is no session bus (a bare X server, xvfb-run, CI), so a
//   way without the bus is needed anyway, and one way is simpler to keep right than two;
// - the socket lives in the folder of the flock that already decides which start runs, so one
//   guard answers both questions; a bus name would be a second guard that can disagree;
// - DBusActivatable makes desktops start the program by its bus name, not through the desktop
//   entry's Exec line, and only desktops with bus activation do that; `Exec=sonoquill %f`
//   reaches the running program from every file manager, terminal and xdg-open;
// - it needs neither QtDBus nor a bus daemon, and every test run gets its own socket through
//   its own XDG_RUNTIME_DIR.
//
// Requests and answers are single packets (SOCK_SEQPACKET), so neither side ever reads half a
// request. Both sides check that the other runs as the same user.
#pragma once

#include <chrono>
#include <string>

#include "platform/os/file_hand_over.h"

namespace os {

class SocketFileHandOver : public FileHandOver {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  // The socket is "<name>.socket" in the per-user runtime folder (see runtime_path.h). `timeout`
  // bounds how long Send waits for the running program.
  explicit SocketFileHandOver(const std::string& name = "Sonoquill",
                              std::chrono::milliseconds timeout = kDefaultTimeout);
  ~SocketFileHandOver() override;
  SocketFileHandOver(const SocketFileHandOver&) = delete;
  SocketFileHandOver& operator=(const SocketFileHandOver&) = delete;

  // Call only while holding the instance lock: a socket file found there is what a run that
  // crashed left behind, and is replaced. False without a word when the runtime folder is
  // refused: the instance lock has said so.
  bool Listen() override;
  // Closes the socket and removes its file.
  void StopListening() override;
  bool Send(const std::string& file) override;

  // Empty when the runtime folder is refused.
  const std::string& Path() const { return path_; }

  // The running program's side, driven by its event loop. ListenFd() is readable while second
  // starts wait; -1 when not listening.
  int ListenFd() const { return listenFd_; }
  // A waiting connection of this user, non-blocking and close-on-exec; -1 when none waits, and
  // kNoDescriptor when one may wait but the process or the system has no descriptor left for it
  // (the socket then stays readable: calling again at once would only spin).
  // Connections of other users are closed at once.
  static constexpr int kNoDescriptor = -2;
  int Accept();

  enum class Request {
    Incomplete,  // nothing arrived yet: read again when the connection is readable
    Refused,     // not a request, or its sender has gone: close the connection
    Taken,       // `file` is set and the sender has been told: close the connection
  };
  // Reads a connection's request; on Taken, answers the sender that the file is taken.
  static Request Read(int connection, std::string& file);

 private:
  std::string path_;
  std::chrono::milliseconds timeout_;
  int listenFd_ = -1;
};

}  // namespace os
