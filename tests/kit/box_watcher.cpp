#include "kit/box_watcher.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

#include "kit/application.h"
#include "platform/cp1256.h"

namespace testing_support {

BoxWatcher::BoxWatcher(bool echo) : echo_(echo) {
  kit::application();
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(10);
}

std::string BoxWatcher::boxLine(std::string_view title, std::string_view text) {
  return "[box " + platform::toUtf8(title) + "]" + platform::toUtf8(text) + "[/box]";
}

void BoxWatcher::poll() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || !box->isVisible()) continue;
    SeenBox s;
    s.title = platform::fromUtf8(box->windowTitle().toStdString());
    s.text = platform::fromUtf8(box->text().toStdString());
    s.icon = box->icon();
    s.direction = box->layoutDirection();
    s.topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    s.modal = box->isModal();
    s.buttons = box->standardButtons();
    s.owner = box->parentWidget();
    if (echo_) std::fprintf(stderr, "%s\n", boxLine(s.title, s.text).c_str());
    seen.push_back(s);
    box->button(QMessageBox::Ok)->click();
  }
}

}  // namespace testing_support
