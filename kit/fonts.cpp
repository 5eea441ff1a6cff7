/*
 * Makes fonts on first request, sized for the primary screen, and shares them through the control
 * table.
 */
#include "kit/fonts.h"

#include <QApplication>
#include <QScreen>

#include "kit/application.h"

namespace kit {

int pixelHeight(int points) {
  int dpi = qRound(application().primaryScreen()->logicalDotsPerInchY());
  // Multiplied first, since whole-number division drops the remainder: 10 points at 96 dpi give
  // 960 / 72 = 13.
  return points * dpi / 72;
}

Handle fontFor(const FontSpec& font) {
  if (font.points == 0) return 0;
  for (Entry& e : controlTable()) {
    // A deleted font no longer matches, so a later request makes a new entry.
    if (e.type == "FONT" && e.font && e.name == font.face && e.points == font.points) return e.handle;
  }
  QFont f(QString::fromStdString(font.face));
  f.setPixelSize(pixelHeight(font.points));
  f.setWeight(QFont::Normal);
  f.setStyleStrategy(QFont::PreferOutline);
  Entry& e = addEntry("FONT", font.face, 0, nullptr);
  e.font = f;
  e.points = font.points;
  return e.handle;
}

void deleteFont(Handle font) {
  if (Entry* e = entryOf(font); e && e->type == "FONT") e->font.reset();
}

}  // namespace kit
