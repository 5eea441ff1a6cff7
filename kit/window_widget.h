// The Qt widget behind a kit window: a top-level widget the size of the
// Win32 client area (menu bar included), a client widget below the menu bar
// that holds the controls, and the ex-style that decides their placement.
#pragma once

#include <QRect>
#include <QWidget>

#include "kit/windows.h"

class QMenuBar;

namespace kit {

class WindowWidget : public QWidget {
 public:
  WindowWidget(Handle handle, const WindowDef& def);

  Handle handle() const { return handle_; }
  bool isMain() const { return main_; }
  const Callback& onInit() const { return onInit_; }
  QWidget* client() const { return client_; }
  bool painted() const { return painted_; }

  int32_t exStyle() const { return exStyle_; }
  void setExStyle(int32_t style);
  bool rightToLeft() const { return (exStyle_ & kWsExLayoutRtl) != 0; }

  // Where a control of the client area goes, and the layout of its text.
  QRect place(const Rect& r) const;
  Qt::LayoutDirection childDirection() const;

  // Puts the menu bar on top; the client area shrinks by its height.
  void setMenuBar(QMenuBar* bar);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void applyMenuDirection();

  Handle handle_;
  bool main_;
  Callback onInit_;
  QColor background_;
  QWidget* client_;
  QMenuBar* menuBar_ = nullptr;
  int32_t exStyle_ = 0;
  bool painted_ = false;
};

// The live window of a handle, or nullptr.
WindowWidget* windowOf(Handle h);
// The window being defined; none is a fatal kit error (nullptr).
WindowWidget* definingWindow();
// The window that owns message boxes: the active one, else the one
// activated last that is still shown; nullptr when there is none.
WindowWidget* activeWindow();

}  // namespace kit
