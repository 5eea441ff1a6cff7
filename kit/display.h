// Whether Qt will find a display to show windows on. Qt aborts the process
// when the display it tries cannot be reached, so this is asked before Qt
// starts.
#pragma once

#include <string>

namespace kit {

// "" when Qt can start: a platform named in QT_QPA_PLATFORM that needs no
// display server, or a display of those Qt tries that answers (a named
// Wayland display first, then the X display of DISPLAY, which is opened to
// find out). Otherwise what was tried and what to do about it, as one line
// without its end, such as "the X display :55 cannot be reached (start its
// X server or correct DISPLAY)".
std::string displayProblem();

}  // namespace kit
