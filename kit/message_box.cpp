/*
 * Shows a modal error box over the active window and waits in runLoop until it is closed.
 */
#include "kit/message_box.h"

#include <QMessageBox>

#include "kit/application.h"
#include "kit/qt_text.h"
#include "kit/window_widget.h"

namespace kit {

platform::Value MSGSTOP(std::string_view text, std::string_view title) {
  // Qt needs its application object before a widget is made, and this may be the first kit call.
  application();
  WindowWidget* owner = activeWindow();
  QMessageBox box(QMessageBox::Critical, qtText(title), qtText(text), QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (owner && owner->rightToLeft()) box.setLayoutDirection(Qt::RightToLeft);
  runLoop([&box] { box.exec(); }, [&box] { box.done(QMessageBox::Ok); });
  return {};
}

}  // namespace kit
