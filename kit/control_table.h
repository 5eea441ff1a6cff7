// The control table: every window, control, menu, menu item, font and hot
// key of the kit is one entry, in the order of creation. Its position, from
// 1, is its native handle: a small integer that fits the bridge's 32-bit
// arguments. Entries stay when their object is released.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace kit {

using Handle = int32_t;

struct Entry {
  std::string type;  // "WINDOW", "BUTTON", "LABEL", "MENU", "POPUP", "MENUITEM", "FONT", "HOTKEY"
  std::string name;  // as defined; "" when it has none
  Handle handle = 0;
  Handle window = 0;          // the window it belongs to (a window: itself; a font: 0)
  QPointer<QObject> object;   // its widget, action or shortcut; null once released
  std::optional<QFont> font;  // "FONT": the font, until it is deleted
  int points = 0;             // "FONT": its size in points
  int hotKeyId = 0;           // "HOTKEY": its id
};

// A deque, so that entries keep their address while callbacks add more.
std::deque<Entry>& controlTable();
Entry& addEntry(std::string_view type, std::string_view name, Handle window, QObject* object);
// The entry of a handle, or nullptr for a handle the kit never gave.
Entry* entryOf(Handle h);
// The live window or control of a window (a to z compared without case).
Entry* findWindow(std::string_view name);
Entry* findControl(Handle window, std::string_view name);
// The widget of a handle; nullptr when there is none or it is released.
QWidget* widget(Handle h);

// For every entry in order: a "HOTKEY" is unregistered (its window handle
// and id) and a "FONT" deleted.
void releaseSystemResources();

}  // namespace kit
