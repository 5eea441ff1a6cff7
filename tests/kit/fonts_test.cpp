// Fonts: their pixel height, the faces fontconfig gives "Arial", and their
// release together with the hot keys; a hot key released by its own action.
#include <QFontInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTextLayout>

#include "kit/kit_fixture.h"

using namespace kit;
using testing_support::KitTest;

TEST_F(KitTest, FontPixelHeightIsPointsTimesDpiOver72) {
  application();
  ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96);  // the offscreen screen
  struct Case {
    int points, pixels;
  };
  const Case cases[] = {{14, 18}, {20, 26}, {9, 12}, {72, 96}};
  defineWindow();
  for (const Case& c : cases) {
    QWidget* b = widget(DEFINEOWNERBUTTON({.name = "b" + std::to_string(c.points), .font = {.points = c.points}}));
    EXPECT_EQ(b->font().pixelSize(), c.pixels) << c.points;
    EXPECT_EQ(b->font().weight(), QFont::Normal);
  }
  ENDWINDOW();
}

TEST_F(KitTest, ControlsOfOneFaceAndSizeShareOneFontEntry) {
  defineWindow();
  Handle a = fontFor({.points = 14});
  DEFINEOWNERBUTTON({.name = "b1", .font = {.points = 14}});
  DEFINELABEL({.name = "l1", .font = {.points = 14}});
  ENDWINDOW();
  EXPECT_EQ(fontFor({.points = 14}), a);
  EXPECT_NE(fontFor({.points = 20}), a);
  EXPECT_EQ(entryOf(a)->type, "FONT");
}

TEST_F(KitTest, ArialIsLiberationSansWithAnArabicFaceAfterIt) {
  defineWindow();
  QWidget* b = widget(DEFINEOWNERBUTTON({.name = "b", .font = {.points = 14}}));
  ENDWINDOW();
  EXPECT_EQ(QFontInfo(b->font()).family().toStdString(), "Liberation Sans");

  QTextLayout layout(QString::fromUtf8("الله"), b->font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::vector<std::string> faces;
  for (const QGlyphRun& run : layout.glyphRuns()) faces.push_back(run.rawFont().familyName().toStdString());
  EXPECT_EQ(faces, std::vector<std::string>{"KacstOffice"});
}

TEST_F(KitTest, SystemResourcesAreReleasedEntryByEntry) {
  defineWindow();
  Handle font = fontFor({.face = "Arial", .points = 11});
  Handle key = defineHotKey(windowName(), 7, "Ctrl+K", {});
  ENDWINDOW();
  ASSERT_NE(key, 0);
  EXPECT_EQ(entryOf(key)->type, "HOTKEY");
  EXPECT_EQ(entryOf(key)->hotKeyId, 7);
  EXPECT_NE(qobject_cast<QShortcut*>(entryOf(key)->object.data()), nullptr);

  releaseSystemResources();
  EXPECT_EQ(entryOf(key)->object, nullptr);
  EXPECT_FALSE(entryOf(font)->font.has_value());
  // A font is made anew when asked for again.
  EXPECT_NE(fontFor({.face = "Arial", .points = 11}), font);
}

// A hot key may unregister itself from its own action: its shortcut is not
// deleted under its own handler but once the event loop has it back, and
// takes no keys from then on.
TEST_F(KitTest, AHotKeyUnregisteredByItsOwnActionGoesAfterIt) {
  Handle h = defineWindow();
  ENDWINDOW();
  ACTIVATEWINDOW({windowName()}, true);
  int runs = 0;
  Handle key = defineHotKey(windowName(), 3, "Ctrl+K", Callback("T", [&] {
                              ++runs;
                              unregisterHotKey(h, 3);
                            }));
  QPointer<QObject> shortcut = entryOf(key)->object;
  QTest::keyClick(widget(h), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(entryOf(key)->object, nullptr);
  ASSERT_NE(shortcut, nullptr);
  QTest::keyClick(widget(h), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shortcut, nullptr);
}
