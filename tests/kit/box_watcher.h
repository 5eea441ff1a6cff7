// Answers the kit's message boxes for a test: every box that comes up is
// read and its OK button pressed, so that a test (or a child process that
// ends behind a box) goes on.
#pragma once

#include <QMessageBox>
#include <QTimer>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct SeenBox {
  std::string title;  // Windows-1256, as the system wrote it
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  bool topmost = false;
  bool modal = false;
  QMessageBox::StandardButtons buttons;
  QWidget* owner = nullptr;
};

class BoxWatcher {
 public:
  // With echo, each box is also written to standard error as boxLine() has
  // it, for a death test to match.
  explicit BoxWatcher(bool echo = false);

  static std::string boxLine(std::string_view title, std::string_view text);

  std::vector<SeenBox> seen;

 private:
  void poll();

  bool echo_;
  QTimer timer_;
};

}  // namespace testing_support
