// Windows: definition, lookup by name, activation, release, and the
// ex-style that the USER32 stand-in reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/callback.h"
#include "kit/control_table.h"
#include "kit/shapes.h"
#include "platform/value.h"

namespace kit {

// Window styles, as their Win32 counterparts number them.
inline constexpr uint32_t kWsPopup = 0x80000000;
inline constexpr uint32_t kWsCaption = 0x00C00000;
inline constexpr uint32_t kWsSysMenu = 0x00080000;
inline constexpr uint32_t kWsThickFrame = 0x00040000;
inline constexpr uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr uint32_t kWsMaximizeBox = 0x00010000;

// Ex-style: children created afterwards are placed from the right edge and
// the menu bar runs right to left; with kWsExNoInheritLayout as well, the
// children's own text is not mirrored.
inline constexpr int32_t kGwlExStyle = -20;
inline constexpr int32_t kWsExLayoutRtl = 0x00400000;
inline constexpr int32_t kWsExNoInheritLayout = 0x00100000;

struct WindowDef {
  std::string name{};  // matched without regard to case
  Rect place{};        // top-left corner on the screen and outer size
  std::string title{};
  uint32_t style = kWsPopup | kWsCaption | kWsSysMenu | kWsMinimizeBox;
  Rgb background{255, 255, 255};
  Callback onInit{};  // runs once the window is shown and painted
  bool main = false;  // releasing it ends the process
};

// Creates the window at once, hidden, and opens its definition: the
// controls and menu defined next are its own, until ENDWINDOW. The client
// area is the outer size less a 3-pixel frame, a 23-pixel caption and, with
// a menu bar, 20 pixels for it.
Handle DEFINEWINDOW(const WindowDef& def);
void ENDWINDOW();

// The handle of a live window, 0 when none has that name.
Handle GETFORMHANDLE(std::string_view name);

// Shows each window, waits until it is on screen and painted, runs its
// initialisation callback; then runs the message loop unless noWait. User
// input that comes meanwhile waits, and is taken only after the callback.
void ACTIVATEWINDOW(const std::vector<std::string>& names, bool noWait);

// "Release": releases the window. Releasing the main window releases all
// windows, frees the fonts and hot keys, runs the release hook and ends the
// process with exit code 0. The close box, the system menu's close entry and
// Alt+F4 do the same.
platform::Value DOMETHOD(std::string_view window, std::string_view method);
void releaseWindow(Handle window);

// What the program closes when its main window's release ends it, beyond
// what the kit holds (its open tables). The program sets it as it starts;
// none by default.
using ReleaseHook = void (*)();
void setReleaseHook(ReleaseHook hook);

}  // namespace kit

// The USER32 stand-in reaches these at call time through dlsym; programs that
// link the kit export them (see kit/exports.list). Only GWL_EXSTYLE is known;
// an unknown handle or index gives 0. Setting returns the previous value.
extern "C" {
__attribute__((visibility("default"))) int32_t qx_kit_get_window_long(int32_t hwnd, int32_t index);
__attribute__((visibility("default"))) int32_t qx_kit_set_window_long(int32_t hwnd, int32_t index, int32_t value);
}
