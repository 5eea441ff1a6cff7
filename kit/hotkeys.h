// Hot keys, entries of type "HOTKEY" in the control table: a key sequence
// that runs an action wherever the focus is in the program.
#pragma once

#include <string_view>

#include "kit/callback.h"
#include "kit/control_table.h"

namespace kit {

// keys in Qt's portable form, such as "Ctrl+K". Returns the entry's handle,
// 0 when the window does not exist.
Handle defineHotKey(std::string_view window, int id, std::string_view keys, Callback action);
// Unregisters the hot key of that window and id; nothing when there is none.
void unregisterHotKey(Handle window, int id);

}  // namespace kit
