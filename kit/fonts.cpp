#include "kit/fonts.h"

#include <QApplication>
#include <QScreen>

#include "kit/application.h"

namespace kit {

int pixelHeight(int points) {
  int dpi = qRound(application().primaryScreen()->logicalDotsPerInchY());
  return points * dpi / 72;
}

Handle fontFor(const FontSpec& spec) {
  if (spec.points == 0) return 0;
  for (Entry& e : controlTable()) {
    if (e.type == "FONT" && e.font && e.name == spec.face && e.points == spec.points) return e.handle;
  }
  QFont f(QString::fromStdString(spec.face));
  f.setPixelSize(pixelHeight(spec.points));
  f.setWeight(QFont::Normal);
  f.setStyleStrategy(QFont::PreferOutline);
  Entry& e = addEntry("FONT", spec.face, 0, nullptr);
  e.font = f;
  e.points = spec.points;
  return e.handle;
}

void deleteFont(Handle font) {
  if (Entry* e = entryOf(font); e && e->type == "FONT") e->font.reset();
}

}  // namespace kit
