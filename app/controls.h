// The controls of the main window: eight occasion buttons and their eight
// labels, then the about button, which the window procedure defines after
// the menu.
#pragma once

#include <span>
#include <string_view>

#include "kit/shapes.h"
#include "platform/value.h"

namespace app {

enum class ControlKind { Button, Label };

struct ControlSpec {
  ControlKind kind;
  std::string_view name;
  kit::Rect place;  // from the right edge, once the window is right to left
  int points;       // of "Arial"
  std::string_view caption{};             // buttons: Windows-1256
  platform::Value (*action)() = nullptr;  // buttons: runs when clicked
  int block = 0;  // where the control's block starts in the step map
};

// btn1 .. lbl8, in creation order.
std::span<const ControlSpec> occasionControls();
// mybtn.
const ControlSpec& aboutButton();

}  // namespace app
