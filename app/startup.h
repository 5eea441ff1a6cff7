// Start-up and the main procedure: INIT_TELMO fills the runtime's tables and
// the error map before MAIN declares the server, its circuit and bindings and
// calls the window procedure by address. WIN32EVENTS and STARTSERVER stand
// ready for the runtime's firing loop, which the program itself never runs.
#pragma once

#include "platform/value.h"

namespace app {

platform::Value INIT_TELMO();
// Does not return while the window exists.
platform::Value MAIN();

// The idle resistance: dispatches the window messages that are waiting.
platform::Value WIN32EVENTS();
// Runs the active server's firing loop, returning when the loop does.
platform::Value STARTSERVER();

}  // namespace app
