// The window procedure REYRYO1: defines the main window "win1" with its
// controls and menu, lays it out right to left and activates it. It records
// the source line of each of its statements, which the step map names.
#pragma once

#include <string_view>

#include "platform/value.h"

namespace app {

inline constexpr std::string_view kWindowName = "win1";

// Returns only if the message loop ends, which the program never asks for.
platform::Value REYRYO1();

}  // namespace app
