// A USER32 stand-in that loses the window it is asked to lay out. Put in
// place of the program's own, it makes the unchanged program meet a failure
// of its own: the next control has no window to go in, which the error
// handler logs and shows.
#include <QApplication>
#include <QWidget>
#include <cstdint>

extern "C" int32_t GetWindowLongA(int32_t, int32_t) { return 0; }

extern "C" int32_t SetWindowLongA(int32_t, int32_t, int32_t) {
  QWidgetList windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->parentWidget()) windows << w;
  }
  qDeleteAll(windows);
  return 0;
}
