/*
 * Creates owner-drawn buttons and static labels in the window being defined and reads or changes
 * their text by name. Both definers go through addControl, which places the widget, gives it
 * direction and font and enters it in the control table; they then add what is special to their
 * kind. SETPROPERTY and GETPROPERTY find the entry through controlOf and choose the widget kind by
 * cast. fatal may return, so the callers check for a null or false result.
 */
#include "kit/controls.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextOption>
#include <string>

#include "kit/qt_text.h"
#include "kit/state.h"
#include "kit/window_widget.h"
#include "platform/text.h"

namespace kit {

namespace {

// The kit's default look for owner-drawn buttons: a light vertical gradient,
// a thin border, the caption centred, pressed one pixel down.
class OwnerButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QRect r = rect();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, isDown() ? QColor(196, 196, 196) : QColor(252, 252, 252));
    g.setColorAt(1, isDown() ? QColor(232, 232, 232) : QColor(208, 208, 208));
    p.fillRect(r, g);
    p.setPen(QColor(96, 96, 96));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle each way, so a 100 by
    // 30 button needs 99 by 29 to keep its right and bottom border visible.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    int shift = isDown() ? 1 : 0;
    p.setPen(Qt::black);
    p.drawText(r.translated(shift, shift), Qt::AlignCenter | Qt::TextWordWrap, text());
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = r.adjusted(3, 3, -3, -3);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
  }
};

// A static control's text: a paragraph in the label's own direction, from
// its left edge (its right edge when mirrored), wrapped at words. QLabel
// would take the direction from the text, so Arabic stood at the right and
// its leading blanks on the wrong side.
class StaticLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QTextOption option(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignTop));
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WordWrap);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(rect()), text(), option);
  }
};

QColor colour(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

template <class W>
W* addControl(std::string_view type, std::string_view name, const Rect& place, const FontSpec& font, Handle& handle) {
  handle = 0;
  WindowWidget* window = definingWindow();
  if (!window) return nullptr;
  auto* w = new W(window->client());
  w->setGeometry(window->place(place));
  w->setLayoutDirection(window->childDirection());
  // A new face and size gets its own entry here, ahead of the control's: if the window has handle
  // 1, its first button with a 10 point font gets 3 and the font 2. Points 0 give handle 0, which
  // has no entry, and the widget keeps the font it has.
  if (Entry* f = entryOf(fontFor(font)); f && f->font) w->setFont(*f->font);
  handle = addEntry(type, name, window->handle(), w).handle;
  // A child added to a parent that is already visible stays hidden until it is shown.
  w->show();
  return w;
}

Entry* controlOf(std::string_view window, std::string_view control) {
  Entry* w = findWindow(window);
  Entry* c = w ? findControl(w->handle, control) : nullptr;
  if (!c) fatal("Control not defined: " + std::string(window) + "." + std::string(control));
  return c;
}

bool isValue(std::string_view property) {
  if (platform::textMatch(property, "VALUE", platform::Trimmed | platform::Upper)) return true;
  fatal("Property not supported: " + std::string(property));
  return false;
}

std::string shownText(const platform::Value& v) {
  // Text keeps its blanks; only other kinds are trimmed.
  return v.isText() ? v.text() : std::string(platform::trimmed(platform::fieldText(v)));
}

}  // namespace

Handle DEFINEOWNERBUTTON(const ButtonDef& def) {
  Handle h;
  auto* b = addControl<OwnerButton>("BUTTON", def.name, def.place, def.font, h);
  if (!b) return 0;
  b->setText(qtText(def.caption));
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::StrongFocus);
  // The lambda holds its own copy of the action, since def may be gone by the time of a click;
  // with b as context the connection ends with the button.
  QObject::connect(b, &QPushButton::clicked, b, [action = def.action] { action(); });
  return h;
}

Handle DEFINELABEL(const LabelDef& def) {
  Handle h;
  auto* l = addControl<StaticLabel>("LABEL", def.name, def.place, def.font, h);
  if (!l) return 0;
  l->setTextFormat(Qt::PlainText);
  l->setFrameStyle(QFrame::NoFrame);
  // StaticLabel paints only the text, so the background colour reaches the screen through this
  // fill from the palette's Window role.
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour(def.foreground));
  p.setColor(QPalette::Window, colour(def.background));
  l->setPalette(p);
  l->setText(qtText(def.text));
  return h;
}

void SETPROPERTY(std::string_view window, std::string_view control, std::string_view property,
                 const platform::Value& value) {
  Entry* c = controlOf(window, control);
  if (!c || !isValue(property)) return;
  QString text = qtText(shownText(value));
  if (auto* l = qobject_cast<QLabel*>(c->object.data())) {
    l->setText(text);
    l->update();
  } else if (auto* b = qobject_cast<QPushButton*>(c->object.data())) {
    b->setText(text);
  }
}

// The result is made from the string on the widget, so a value that was set as something other
// than text comes back as its shown text.
platform::Value GETPROPERTY(std::string_view window, std::string_view control, std::string_view property) {
  Entry* c = controlOf(window, control);
  if (!c || !isValue(property)) return {};
  if (auto* l = qobject_cast<QLabel*>(c->object.data())) return systemText(l->text());
  if (auto* b = qobject_cast<QPushButton*>(c->object.data())) return systemText(b->text());
  return {};
}

}  // namespace kit
