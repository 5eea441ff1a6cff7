// The controls of a window: owner-drawn push buttons and static labels,
// created at once in the window being defined, and their properties.
#pragma once

#include <string>
#include <string_view>

#include "kit/callback.h"
#include "kit/control_table.h"
#include "kit/fonts.h"
#include "kit/shapes.h"
#include "platform/value.h"

namespace kit {

// Every member has an initialiser, so that a definition names only what it
// sets: DEFINEOWNERBUTTON({.name = "btn1", .place = {368, 281, 100, 30}}).
struct ButtonDef {
  std::string name{};
  Rect place{};  // in client coordinates; from the right edge in a right-to-left window
  std::string caption{};
  FontSpec font{};
  Callback action{};  // runs when the button is clicked
};

struct LabelDef {
  std::string name{};
  Rect place{};
  std::string text{};  // start text
  FontSpec font{};
  Rgb foreground{255, 255, 255};
  Rgb background{0, 0, 0};
};

// Handles of the new controls; 0 when no window is being defined.
Handle DEFINEOWNERBUTTON(const ButtonDef& def);
Handle DEFINELABEL(const LabelDef& def);

// "Value": the text of a label (which repaints) or the caption of a button.
// A value that is no text is shown as its trimmed field text.
void SETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                 const platform::Value& value);
platform::Value GETPROPERTY(std::string_view window, std::string_view control, std::string_view property);

}  // namespace kit
