/*
 * Turns a Win32-style window definition into a Qt widget: style bits become window flags, the
 * outer size becomes a client size, and the ex-style decides mirroring. Controls sit in client_,
 * which setMenuBar moves down below the bar. Closing the window leads to releaseWindow, which
 * keeps the control table in step.
 */
#include "kit/window_widget.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <array>
#include <utility>

#include "kit/qt_text.h"

namespace kit {

namespace {

// The Win32 frame around the client area.
constexpr int kFrame = 3;
constexpr int kCaption = 23;
constexpr int kMenuBar = 20;

struct StyleFlag {
  uint32_t style;
  Qt::WindowFlags flags;
};
constexpr std::array<StyleFlag, 4> kStyleFlags = {{
    {kWsCaption, Qt::WindowTitleHint},
    {kWsSysMenu, Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint},
    {kWsMinimizeBox, Qt::WindowMinimizeButtonHint},
    {kWsMaximizeBox, Qt::WindowMaximizeButtonHint},
}};

Qt::WindowFlags flagsOf(uint32_t style) {
  Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint;
  for (const StyleFlag& s : kStyleFlags) {
    // All bits must be set, since one style can be several bits, as Win32's caption style is.
    if ((style & s.style) == s.style) f |= s.flags;
  }
  if ((style & kWsCaption) != kWsCaption) f |= Qt::FramelessWindowHint;
  return f;
}

}  // namespace

WindowWidget::WindowWidget(Handle handle, const WindowDef& def)
    : QWidget(nullptr, flagsOf(def.style)),
      handle_(handle),
      main_(def.main),
      onInit_(def.onInit),
      background_(def.background.red, def.background.green, def.background.blue),
      client_(new QWidget(this)) {
  setWindowTitle(qtText(def.title));
  const Rect& r = def.place;
  // The outer size loses the frame on both sides and the caption: 400 by 300 gives 394 by 271. The
  // position moves in by the frame, and down by the caption too.
  QRect inner(r.x + kFrame, r.y + kFrame + kCaption, std::max(0, r.width - 2 * kFrame),
              std::max(0, r.height - 2 * kFrame - kCaption));
  setGeometry(inner);
  if ((def.style & kWsThickFrame) == 0) setFixedSize(inner.size());
  client_->setGeometry(0, 0, inner.width(), inner.height());
  // No window manager need be there to close it from the keyboard.
  auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
  connect(altF4, &QShortcut::activated, this, &QWidget::close);
}

void WindowWidget::setExStyle(int32_t style) {
  exStyle_ = style;
  // Only the menu follows a change; controls take position and direction from the ex-style when
  // they are created, so it must be set before they are defined to mirror them.
  applyMenuDirection();
}

QRect WindowWidget::place(const Rect& r) const {
  // In a client area 394 wide, x 10 and width 100 give 394 - 10 - 100 = 284.
  int x = rightToLeft() ? client_->width() - r.x - r.width : r.x;
  return {x, r.y, r.width, r.height};
}

Qt::LayoutDirection WindowWidget::childDirection() const {
  return rightToLeft() && (exStyle_ & kWsExNoInheritLayout) == 0 ? Qt::RightToLeft : Qt::LeftToRight;
}

void WindowWidget::setMenuBar(QMenuBar* bar) {
  menuBar_ = bar;
  bar->setGeometry(0, 0, width(), kMenuBar);
  client_->setGeometry(0, kMenuBar, width(), std::max(0, height() - kMenuBar));
  applyMenuDirection();
}

// Popups are windows of their own, which take no direction from the bar.
void WindowWidget::applyMenuDirection() {
  if (!menuBar_) return;
  Qt::LayoutDirection d = rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  menuBar_->setLayoutDirection(d);
  for (QMenu* popup : menuBar_->findChildren<QMenu*>()) popup->setLayoutDirection(d);
}

void WindowWidget::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), background_);
  // The wait in ACTIVATEWINDOW polls this before it lets the initialisation run.
  painted_ = true;
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  event->accept();
  releaseWindow(handle_);
}

}  // namespace kit
