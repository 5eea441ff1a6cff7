/*
 * Keeps the kit's entries in one deque that only grows and looks them up by handle or by name. A
 * handle is the position counted from 1, so no entry may be removed or moved. Lookups by name pass
 * over entries whose object is gone, so a released window's name can be defined again.
 */
#include "kit/control_table.h"

#include <QWidget>

#include "kit/fonts.h"
#include "kit/hotkeys.h"
#include "platform/text.h"

namespace kit {

namespace {

bool isControl(const Entry& e) { return e.type == "BUTTON" || e.type == "LABEL"; }

template <class Pred>
Entry* findLive(std::string_view name, Pred pred) {
  for (Entry& e : controlTable()) {
    if (e.object && pred(e) && platform::textMatch(e.name, name, platform::Upper)) return &e;
  }
  return nullptr;
}

}  // namespace

std::deque<Entry>& controlTable() {
  static std::deque<Entry> table;
  return table;
}

Entry& addEntry(std::string_view type, std::string_view name, Handle window, QObject* object) {
  auto& t = controlTable();
  Entry& e = t.emplace_back();
  e.type = type;
  e.name = name;
  e.handle = static_cast<Handle>(t.size());
  e.window = window;
  e.object = object;
  return e;
}

Entry* entryOf(Handle h) {
  auto& t = controlTable();
  // Handle 1 is element 0; 0, negative handles and those past the end give nullptr.
  return h >= 1 && static_cast<size_t>(h) <= t.size() ? &t[static_cast<size_t>(h) - 1] : nullptr;
}

Entry* findWindow(std::string_view name) {
  return findLive(name, [](const Entry& e) { return e.type == "WINDOW"; });
}

Entry* findControl(Handle window, std::string_view name) {
  return findLive(name, [window](const Entry& e) { return e.window == window && isControl(e); });
}

QWidget* widget(Handle h) {
  Entry* e = entryOf(h);
  // Actions and shortcuts are no widgets, so the cast gives nullptr for them too.
  return e ? qobject_cast<QWidget*>(e->object.data()) : nullptr;
}

void releaseSystemResources() {
  for (Entry& e : controlTable()) {
    if (e.type == "HOTKEY") {
      unregisterHotKey(e.window, e.hotKeyId);
    } else if (e.type == "FONT") {
      deleteFont(e.handle);
    }
  }
}

}  // namespace kit
