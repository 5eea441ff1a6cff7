// Where a widget's drawing puts ink: the columns, within an area of it,
// whose pixels differ from the background there.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace testing_support {

struct Ink {
  int left = -1;   // free columns before the first inked one; -1: no ink
  int right = -1;  // free columns after the last
};

inline Ink inkIn(const QImage& image, const QRect& area, const QColor& background) {
  Ink ink;
  for (int x = area.left(); x <= area.right(); ++x) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if (image.pixelColor(x, y) == background) continue;
      if (ink.left < 0) ink.left = x - area.left();
      ink.right = area.right() - x;
      break;
    }
  }
  return ink;
}

// The widget rendered offscreen, as its window would show it.
inline Ink inkOf(QWidget* w, const QColor& background) {
  return inkIn(w->grab().toImage(), w->rect(), background);
}

}  // namespace testing_support
