#include "kit/application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace kit {

namespace {

std::vector<std::function<void()>>& loopEnders() {
  static std::vector<std::function<void()>> enders;
  return enders;
}

std::exception_ptr& pendingException() {
  static std::exception_ptr e;
  return e;
}

// The program's own font configuration lies beside it (the build puts it
// there); a FONTCONFIG_FILE of the user's stays, and so does fontconfig's
// own configuration when the file is missing.
void useOwnFonts() {
  std::string own = platform::exeFolder() + "/fonts.conf";
  if (access(own.c_str(), R_OK) == 0) setenv("FONTCONFIG_FILE", own.c_str(), 0);
}

// Qt warns at every start without XDG_RUNTIME_DIR. Such a start gets a
// private folder of the user's under the temporary folder, the same from one
// start to the next; when that one is not the user's alone, a new one.
void useRuntimeFolder() {
  if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return;
  std::error_code noTemp;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(noTemp);
  if (noTemp) return;
  const std::string base = tmp.string() + "/" + program_invocation_short_name + "-runtime-";
  std::string own = base + std::to_string(getuid());
  mkdir(own.c_str(), 0700);
  struct stat st {};
  if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    own = base + "XXXXXX";
    if (!mkdtemp(own.data())) return;
  }
  setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
}

}  // namespace

QApplication& application() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  useOwnFonts();
  useRuntimeFolder();
  static int argc = 1;
  static char* argv[] = {program_invocation_name, nullptr};
  // Never deleted: the process ends by _exit, or with Qt's own teardown order.
  auto* app = new QApplication(argc, argv);
  // Only releasing the main window ends the program.
  app->setQuitOnLastWindowClosed(false);
  return *app;
}

void runLoop(const std::function<void()>& run, std::function<void()> end) {
  loopEnders().push_back(std::move(end));
  run();
  loopEnders().pop_back();
  if (std::exception_ptr e = std::exchange(pendingException(), nullptr)) std::rethrow_exception(e);
}

void PROCESSMESSAGES() {
  application();
  runLoop([] { QCoreApplication::processEvents(QEventLoop::AllEvents); }, [] {});
}

void runMessageLoop() {
  application();
  // QApplication::exec, so that a quit message ends it.
  runLoop([] { QApplication::exec(); }, [] { QCoreApplication::exit(0); });
}

void endProcess() {
  std::fflush(nullptr);
  _exit(0);
}

bool detail::deferException(std::exception_ptr e) {
  if (loopEnders().empty()) return false;
  if (!pendingException()) pendingException() = std::move(e);
  for (const auto& end : std::vector(loopEnders())) end();
  return true;
}

}  // namespace kit
