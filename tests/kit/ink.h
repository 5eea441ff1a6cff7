// Where a widget's drawing puts ink: the columns and rows, within an area of
// it, whose pixels differ from the background there.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace testing_support {

// Free columns and rows between the area's edges and its ink; all -1 when
// there is no ink.
struct Ink {
  int left = -1;
  int right = -1;
  int top = -1;
  int bottom = -1;
};

inline Ink inkIn(const QImage& image, const QRect& area, const QColor& background) {
  Ink ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == background) continue;
      if (ink.left < 0 || x - area.left() < ink.left) ink.left = x - area.left();
      if (ink.right < 0 || area.right() - x < ink.right) ink.right = area.right() - x;
      if (ink.top < 0) ink.top = y - area.top();
      ink.bottom = area.bottom() - y;
    }
  }
  return ink;
}

// The widget rendered offscreen, as its window would show it.
inline Ink inkOf(QWidget* w, const QColor& background) {
  return inkIn(w->grab().toImage(), w->rect(), background);
}

}  // namespace testing_support
