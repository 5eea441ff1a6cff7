// Message boxes.
#pragma once

#include <string_view>

#include "platform/value.h"

namespace kit {

// A modal box with the stop icon and one OK button, topmost, owned by the
// active window and laid out right to left when its owner is. Returns NIL
// when OK is pressed.
platform::Value MSGSTOP(std::string_view text, std::string_view title);

}  // namespace kit
