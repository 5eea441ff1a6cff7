/*
 * Finds out from the environment and by trial connections whether Qt could start its platform.
 * displayProblem takes the platforms in the order Qt would try them, asks whyNot about each and
 * stops at the first that can start; only when none can are the reasons joined. Nothing here needs
 * a QApplication, so it can run before one exists.
 */
#include "kit/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kit {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and an empty one both read as "", so the callers need only one test.
  return v ? v : "";
}

bool xAnswers() {
  // xcb_connect never returns null: a failed connection is an object in an error state, which
  // xcb_disconnect must free as well.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool ok = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return ok;
}

// As the Wayland client library finds the compositor's socket.
std::string waylandSocket(const std::string& display) {
  if (display.starts_with('/')) return display;
  std::string runtime = env("XDG_RUNTIME_DIR");
  return runtime.empty() ? "" : runtime + "/" + display;
}

bool socketAnswers(const std::string& path) {
  sockaddr_un addr{};
  // The path must leave room for the final zero, which comes from the zeroed addr since memcpy
  // leaves it out: with Linux's 108 bytes of sun_path, 107 characters fit.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

bool hasWaylandPlugin() {
  QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  return !platforms.entryList({"libqwayland*"}, QDir::Files).isEmpty();
}

// Why a platform of Qt's cannot start, "" when it can.
std::string whyNot(const std::string& platform) {
  // Matched by prefix, as Qt's names can carry more, such as wayland-egl.
  if (platform.starts_with("xcb")) {
    std::string display = env("DISPLAY");
    if (display.empty()) return "no X display is named (set DISPLAY)";
    if (!xAnswers()) return "the X display " + display + " cannot be reached (start its X server or correct DISPLAY)";
    return "";
  }
  if (platform.starts_with("wayland")) {
    std::string display = env("WAYLAND_DISPLAY");
    if (display.empty()) display = "wayland-0";
    if (!socketAnswers(waylandSocket(display))) {
      return "the Wayland display " + display + " cannot be reached (start its compositor or correct WAYLAND_DISPLAY)";
    }
    if (!hasWaylandPlugin()) return "the Wayland display " + display + " needs Qt's Wayland plugin (qt6-wayland)";
    return "";
  }
  return "";  // offscreen, vnc and the like need no display server
}

// The platforms Qt tries, in its order: those of QT_QPA_PLATFORM, else
// Wayland when a Wayland display is named, then X.
std::vector<std::string> platformsTried(const std::string& named) {
  std::vector<std::string> tried;
  if (!named.empty()) {
    // For "xcb;wayland" the first round takes 0 to 3; the second starts at 4, finds no separator
    // and takes the rest up to 11; from becomes 12 and the loop ends.
    for (size_t from = 0; from <= named.size();) {
      size_t end = std::min(named.find(';', from), named.size());
      tried.push_back(named.substr(from, end - from));
      from = end + 1;
    }
    return tried;
  }
  if (!env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland") tried.push_back("wayland");
  tried.push_back("xcb");
  return tried;
}

}  // namespace

std::string displayProblem() {
  std::string named = env("QT_QPA_PLATFORM");
  if (named.empty() && env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty()) {
    return "no display found (DISPLAY and WAYLAND_DISPLAY are unset)";
  }
  std::string problem;
  for (const std::string& platform : platformsTried(named)) {
    std::string why = whyNot(platform);
    if (why.empty()) return "";
    problem += (problem.empty() ? "" : ", and ") + why;
  }
  return named.empty() ? problem : "QT_QPA_PLATFORM is " + named + ": " + problem;
}

}  // namespace kit
