#include "platform/os/socket_file_hand_over.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "platform/os/runtime_path.h"

namespace os {
namespace {

using Clock = std::chrono::steady_clock;

// A request is this line, then the file's path; the answer is one byte.
constexpr char kRequestHead[] = "sonoquill-open 1\n";
constexpr std::size_t kRequestHeadSize = sizeof kRequestHead - 1;
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxRequest = kRequestHeadSize + kMaxPath;
constexpr char kTaken = '+';
// How often a second start knocks while the running program has not begun to listen yet (it
// starts right after it takes the lock).
constexpr std::chrono::milliseconds kRetryPause{50};

std::optional<sockaddr_un> AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// The running program's folder is not this one: a relative name goes over as an absolute one.
std::string AbsolutePath(const std::string& file) {
  if (!file.empty() && file[0] == '/') return file;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  if (ec) return file;
  std::string rest = file;
  while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
  return (folder / rest).string();
}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Waits until `fd` has `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, MillisecondsUntil(deadline));
    if (rc > 0) return true;
    if (rc == 0 || errno != EINTR) return false;
  }
}

// A connection to the running program, or -1 when nobody listens (yet).
int Connect(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool Exchange(int fd, const std::string& request, Clock::time_point deadline) {
  for (;;) {
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      break;
    }
    if ((errno != EAGAIN && errno != EINTR) || !WaitFor(fd, POLLOUT, deadline)) return false;
  }
  for (;;) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    char answer = 0;
    const ssize_t n = ::recv(fd, &answer, 1, 0);
    if (n == 1) return answer == kTaken;
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
  }
}

}  // namespace

SocketFileHandOver::SocketFileHandOver(const std::string& name, std::chrono::milliseconds timeout)
    : path_(PerUserRuntimePath(name, ".socket").path), timeout_(timeout) {}

SocketFileHandOver::~SocketFileHandOver() {
  StopListening();
}

bool SocketFileHandOver::Listen() {
  if (listenFd_ >= 0) return true;
  if (path_.empty()) return false;  // the instance lock has said why the folder is refused
  const auto fail = [this](const char* what, int err) {
    std::cerr << "Sonoquill: cannot " << what << " " << path_ << ": " << std::strerror(err)
              << "; a second start cannot hand its file over\n";
    return false;
  };
  const std::optional<sockaddr_un> address = AddressOf(path_);
  if (!address) return fail("listen on", ENAMETOOLONG);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail("make a socket for", errno);
  // Only a run that crashed leaves the file: the lock we hold says nobody else listens.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path_.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
    const int err = errno;
    ::close(fd);
    return fail("listen on", err);
  }
  listenFd_ = fd;
  return true;
}

void SocketFileHandOver::StopListening() {
  if (listenFd_ < 0) return;
  ::close(listenFd_);
  listenFd_ = -1;
  ::unlink(path_.c_str());
}

bool SocketFileHandOver::Send(const std::string& file) {
  const Clock::time_point deadline = Clock::now() + timeout_;
  const std::string request = kRequestHead + AbsolutePath(file);
  const std::optional<sockaddr_un> address = AddressOf(path_);
  if (path_.empty() || !address || request.size() > kMaxRequest) return false;
  for (;;) {
    const int fd = Connect(*address);
    if (fd >= 0) {
      // Someone else's socket in a shared temporary folder must not learn our file names.
      const bool taken = SameUser(fd) && Exchange(fd, request, deadline);
      ::close(fd);
      return taken;
    }
    if (Clock::now() >= deadline) return false;
    ::poll(nullptr, 0,
           std::min(MillisecondsUntil(deadline), static_cast<int>(kRetryPause.count())));
  }
}

int SocketFileHandOver::Accept() {
  if (listenFd_ < 0) return -1;
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        return kNoDescriptor;
      }
      return -1;
    }
    if (SameUser(fd)) return fd;
    ::close(fd);
  }
}

SocketFileHandOver::Request SocketFileHandOver::Read(int connection, std::string& file) {
  std::array<char, kMaxRequest + 1> buffer{};
  ssize_t n;
  do {
    n = ::recv(connection, buffer.data(), buffer.size(), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0)
    return errno == EAGAIN || errno == EWOULDBLOCK ? Request::Incomplete : Request::Refused;
  const std::string request(buffer.data(), static_cast<std::size_t>(n));
  if (request.size() > kMaxRequest || request.size() <= kRequestHeadSize ||
      request.compare(0, kRequestHeadSize, kRequestHead) != 0) {
    return Request::Refused;
  }
  std::string path = request.substr(kRequestHeadSize);
  if (path.find('\0') != std::string::npos) return Request::Refused;
  // A sender that gave up waiting has gone: its file is not opened behind its back.
  const char taken = kTaken;
  if (::send(connection, &taken, 1, MSG_NOSIGNAL) != 1) return Request::Refused;
  file = std::move(path);
  return Request::Taken;
}

}  // namespace os
