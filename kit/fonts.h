// Fonts of the kit, entries of type "FONT" in the control table.
#pragma once

#include <string>

#include "kit/control_table.h"

namespace kit {

struct FontSpec {
  std::string face = "Arial";  // resolved through fontconfig
  int points = 0;              // 0: the kit's default font
};

// size × the screen's logical DPI / 72, in whole numbers.
int pixelHeight(int points);

// The "FONT" entry of a regular-weight face and size, made on first use and
// shared after; 0 for points 0.
Handle fontFor(const FontSpec& font);
// Frees the font of a "FONT" entry; the widgets keep what they show.
void deleteFont(Handle font);

}  // namespace kit
