#include "kit/application.h"

#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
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

}  // namespace

QApplication& application() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  useOwnFonts();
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
