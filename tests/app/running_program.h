// The program as app_tests runs it. The tests themselves run inside its
// message loop, with the window procedure waiting at its activation line,
// as every callback of the real program does; the tests' main starts it the
// way telmo does, but without the error handler, so that a failure throws
// instead of ending the process. A death test's child starts the whole
// program afresh instead (runProgramThen).
#pragma once

#include <QAction>
#include <functional>
#include <string>
#include <string_view>

#include "kit/kit.h"
#include "kit/window_widget.h"

namespace testing_support {

// Runs fn once the program's message loop runs: the window is painted and
// its greeting has played.
void whenLoopRuns(std::function<void()> fn);

// Starts the program as telmo does and runs fn inside its message loop.
// fn is to end the process; a program still running 15 s later ends with
// exit code 3.
[[noreturn]] void runProgramThen(std::function<void()> fn);

kit::WindowWidget* mainWindow();

// A control of the main window, or nullptr.
template <class W>
W* control(std::string_view name) {
  kit::Entry* e = kit::findControl(kit::GETFORMHANDLE("win1"), name);
  return e ? qobject_cast<W*>(e->object.data()) : nullptr;
}

// A label's text as the system holds it (Windows-1256).
std::string labelText(std::string_view name);
void click(std::string_view button);

// The menu's one item.
QAction* menuItem();

}  // namespace testing_support
