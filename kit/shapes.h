// Where a window or control stands, and its colours, in the units the
// defining procedures give them: pixels and 0-255 colour parts.
#pragma once

namespace kit {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

}  // namespace kit
