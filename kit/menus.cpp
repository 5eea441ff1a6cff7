#include "kit/menus.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <vector>

#include "kit/qt_text.h"
#include "kit/state.h"
#include "kit/window_widget.h"

namespace kit {

namespace {

struct MenuDefinition {
  Handle window = 0;
  QPointer<QMenuBar> bar;
  std::vector<QMenu*> popups;
};

// Qt's styles align a popup item's text by the painter's direction, which
// is not the popup's: drawn in the popup's own, a right-to-left popup shows
// its items at its right.
class PopupStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    painter->save();
    painter->setLayoutDirection(option->direction);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
  }
};

MenuDefinition& current() {
  static MenuDefinition m;
  return m;
}

// The menu bar being defined; none is a fatal kit error (nullptr).
QMenuBar* openBar() {
  if (!current().bar) fatal("No main menu is being defined");
  return current().bar;
}

}  // namespace

void DEFINEMAINMENU() {
  WindowWidget* w = definingWindow();
  if (!w) return;
  auto* bar = new QMenuBar(w);
  bar->setNativeMenuBar(false);
  w->setMenuBar(bar);
  addEntry("MENU", "", w->handle(), bar);
  current() = {w->handle(), bar, {}};
}

void DEFINEMENUPOPUP(std::string_view caption) {
  QMenuBar* bar = openBar();
  if (!bar) return;
  auto& popups = current().popups;
  QMenu* m = popups.empty() ? bar->addMenu(qtText(caption)) : popups.back()->addMenu(qtText(caption));
  static auto* style = new PopupStyle;  // shared by every popup, never deleted
  m->setStyle(style);
  m->setLayoutDirection(bar->layoutDirection());
  addEntry("POPUP", "", current().window, m);
  popups.push_back(m);
}

Handle DEFINEMENUITEM(std::string_view caption, Callback action) {
  QMenuBar* bar = openBar();
  if (!bar) return 0;
  auto& popups = current().popups;
  QAction* a = popups.empty() ? bar->addAction(qtText(caption)) : popups.back()->addAction(qtText(caption));
  QObject::connect(a, &QAction::triggered, a, [action] { action(); });
  return addEntry("MENUITEM", "", current().window, a).handle;
}

void ENDMENUPOPUP() {
  if (current().popups.empty()) {
    fatal("No menu popup is being defined");
    return;
  }
  current().popups.pop_back();
}

void ENDMENU() {
  if (openBar()) current() = {};
}

}  // namespace kit
