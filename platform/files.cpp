/*
 * Converts names between the system's texts and the host, and finds or creates the folders the
 * program uses.
 */
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/cp1256.h"

namespace platform {

std::string hostPath(std::string_view systemPath) {
  std::string p = toUtf8(systemPath);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string systemName(std::string_view hostName) { return fromUtf8(hostName); }

std::string exeFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the length must come from n.
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // An executable directly under the root gives "", so that adding "/name" still forms a proper
  // path.
  return slash == 0 ? "" : path.substr(0, slash);
}

std::string userStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return state;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.local/state" : "";
}

void makeFolders(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return;
  size_t slash = path.rfind('/');
  // Parents come first because mkdir makes one level: /a/b must exist before /a/b/c.
  if (slash != std::string::npos && slash > 0) makeFolders(path.substr(0, slash));
  mkdir(path.c_str(), 0700);
}

}  // namespace platform
