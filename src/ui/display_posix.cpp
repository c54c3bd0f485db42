/*
 * Finds out whether a window can be shown by connecting to the display server that the environment
 * names. DisplayAvailable lets QT_QPA_PLATFORM choose what to try, Wayland before X11; one
 * accepted connection is enough and is closed at once. VisibleDisplayAvailable first rules out
 * platforms that show nothing to a person.
 */
#include "ui/display.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace talven {
namespace {

// Holds for each address in turn, so a host with two silent addresses takes about two seconds.
constexpr int kConnectTimeoutMs = 1000;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Connects to a Unix socket; abstract when the name starts with a NUL.
bool UnixSocketAnswers(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.data(), name.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // An abstract name is exactly the bytes counted, so a final NUL is added for file paths only.
  // "/tmp/.X11-unix/X0" counts 17 + 1, its abstract twin 18 + 0.
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                       (name[0] == '\0' ? 0 : 1));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  ::close(fd);
  return ok;
}

// Connects to host:port over TCP, waiting at most a second.
bool TcpAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return false;
  }
  bool ok = false;
  for (addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      // A socket also turns writable when its connection fails, so SO_ERROR has to confirm
      // success.
      ok = ::poll(&p, 1, kConnectTimeoutMs) == 1 &&
           ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

bool WaylandAnswers() {
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  if (name[0] != '/') {
    std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    name = runtime + "/" + name;
  }
  return UnixSocketAnswers(name);
}

}  // namespace

bool X11DisplayAnswers(const std::string& display) {
  // The last colon splits host from number: "localhost:10.0" gives localhost and 10, as strtol
  // stops at the dot, and so port 6010. The limit of 59535 keeps the port within 65535.
  size_t colon = display.rfind(':');
  if (colon == std::string::npos || colon + 1 >= display.size()) return false;
  std::string host = display.substr(0, colon);
  char* end = nullptr;
  long number = std::strtol(display.c_str() + colon + 1, &end, 10);
  if (end == display.c_str() + colon + 1 || number < 0 || number > 59535) return false;
  if (host.empty() || host == "unix") {
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return UnixSocketAnswers(path) || UnixSocketAnswers(std::string(1, '\0') + path);
  }
  return TcpAnswers(host, 6000 + static_cast<int>(number));
}

bool DisplayAvailable() {
  std::string platform = Env("QT_QPA_PLATFORM");
  // Platforms that draw without a server (the tests' offscreen one among them).
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0) {
    return true;
  }
  // These are prefix tests: "xcb" skips Wayland, "wayland-egl" skips X11, and an empty value tries
  // both.
  if (platform.rfind("xcb", 0) != 0 && WaylandAnswers()) return true;
  if (platform.rfind("wayland", 0) != 0) {
    std::string display = Env("DISPLAY");
    if (!display.empty() && X11DisplayAnswers(display)) return true;
  }
  return false;
}

bool VisibleDisplayAvailable() {
  std::string platform = Env("QT_QPA_PLATFORM");
  // Must be asked first, since DisplayAvailable answers true for both of these platforms.
  if (platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0) return false;
  return DisplayAvailable();
}

}  // namespace talven
