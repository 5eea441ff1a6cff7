/*
 * Polls with a timer until win1 has painted, then hands the caller's function to the message loop;
 * the other helpers look win1 and its controls up by name on each call, so they keep no pointer
 * between calls.
 */
#include "running_program.h"

#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/program.h"

namespace testing_support {

void whenLoopRuns(std::function<void()> fn) {
  // Comes first because a QTimer cannot run before Qt's application object exists.
  kit::application();
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, fn = std::move(fn)] {
    kit::WindowWidget* w = mainWindow();
    if (!w || !w->painted()) return;
    poll->stop();
    poll->deleteLater();
    // Activation notices the paint within a few milliseconds, then plays
    // the greeting and enters the loop, where this fires.
    QTimer::singleShot(100, fn);
  });
  poll->start(5);
}

void runProgramThen(std::function<void()> fn) {
  whenLoopRuns(std::move(fn));
  // Armed before the start, because runProgram does not come back here.
  QTimer::singleShot(15000, [] { _exit(3); });
  app::runProgram();
}

kit::WindowWidget* mainWindow() { return kit::windowOf(kit::GETFORMHANDLE("win1")); }

std::string labelText(std::string_view name) { return kit::GETPROPERTY("win1", name, "Value").text(); }

void click(std::string_view button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

QAction* menuItem() {
  for (const kit::Entry& e : kit::controlTable()) {
    if (e.type == "MENUITEM") return qobject_cast<QAction*>(e.object.data());
  }
  return nullptr;
}

}  // namespace testing_support
