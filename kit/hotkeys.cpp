#include "kit/hotkeys.h"

#include <QShortcut>
#include <QWidget>
#include <string>

#include "kit/state.h"

namespace kit {

Handle defineHotKey(std::string_view window, int id, std::string_view keys, Callback action) {
  Entry* w = findWindow(window);
  if (!w) {
    fatal("Window not defined: " + std::string(window));
    return 0;
  }
  auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(std::string(keys))), widget(w->handle));
  shortcut->setContext(Qt::ApplicationShortcut);
  QObject::connect(shortcut, &QShortcut::activated, shortcut, [action] { action(); });
  Entry& e = addEntry("HOTKEY", "", w->handle, shortcut);
  e.hotKeyId = id;
  return e.handle;
}

// The shortcut goes once control is back in the event loop, since this may
// run from its own action; it takes no keys from now on.
void unregisterHotKey(Handle window, int id) {
  for (Entry& e : controlTable()) {
    if (e.type != "HOTKEY" || e.window != window || e.hotKeyId != id || !e.object) continue;
    auto* shortcut = static_cast<QShortcut*>(e.object.data());
    shortcut->setEnabled(false);
    shortcut->deleteLater();
    e.object = nullptr;
  }
}

}  // namespace kit
