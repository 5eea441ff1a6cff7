// The Qt application under the kit and the event loops that the kit runs.
#pragma once

#include <exception>
#include <functional>

class QApplication;

namespace kit {

// Starts Qt on first use. Before that FONTCONFIG_FILE is pointed at the
// fonts.conf beside the executable, when there is one and FONTCONFIG_FILE
// is not set already, and a private XDG_RUNTIME_DIR is made when none is
// set.
QApplication& application();

// Dispatches every message waiting and returns.
void PROCESSMESSAGES();

// Runs an event loop: `run` enters it, `end` makes it return. An exception
// that a callback lets escape inside it ends every loop entered this way and
// is thrown again when `run` returns, so it never crosses the dispatcher.
void runLoop(const std::function<void()>& run, std::function<void()> end);

// The main message loop, until a quit message arrives.
void runMessageLoop();

// Ends the process at once with exit code 0: standard output flushed, no
// orderly shutdown.
[[noreturn]] void endProcess();

namespace detail {
// Keeps an exception that escaped a callback and ends the kit's loops;
// false when none runs, and the caller lets the exception go on.
bool deferException(std::exception_ptr e);
}  // namespace detail

}  // namespace kit
