// Labels, buttons, menu items and the window's initialisation callback.
#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "kit/ink.h"
#include "kit/kit_fixture.h"
#include "platform/frames.h"

using namespace kit;
using platform::operator""_cp1256;
using testing_support::kitFailure;
using testing_support::KitTest;

TEST_F(KitTest, LabelStartsEmptyAndShowsItsValueWhiteOnBlack) {
  defineWindow("", kWsExLayoutRtl | kWsExNoInheritLayout);
  auto* label = qobject_cast<QLabel*>(widget(DEFINELABEL({.name = "lbl2", .place = {4, 6, 179, 30}})));
  ENDWINDOW();
  ASSERT_NE(label, nullptr);
  std::string win = windowName();
  EXPECT_EQ(GETPROPERTY(win, "lbl2", "Value"), platform::Value(""));

  std::string text(" يذكر الله ثم يتوضأ ثم يصلي"_cp1256);
  SETPROPERTY(win, "LBL2", "value", text);
  EXPECT_EQ(GETPROPERTY(win, "lbl2", "Value"), platform::Value(text));
  EXPECT_EQ(label->text(), QString::fromUtf8(" يذكر الله ثم يتوضأ ثم يصلي"));
  SETPROPERTY(win, "lbl2", "Value", 12);
  EXPECT_EQ(label->text(), "12");

  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 0, 0));
  EXPECT_TRUE(label->autoFillBackground());
  EXPECT_EQ(label->frameShape(), QFrame::NoFrame);
}

// A static control draws its text as a paragraph of its own reading order
// from its left edge: in a window without inherited layout the Arabic words
// run right to left inside a left-to-right line, so a leading blank stands at
// the left. A mirrored label (layout inherited) shows it all from the right.
TEST_F(KitTest, LabelTextStartsAtItsLeftEdgeUnlessMirrored) {
  struct Case {
    int32_t exStyle;
    std::string_view text;
    bool leadingBlank;  // at the left edge of the reading order
  };
  const Case cases[] = {
      {kWsExLayoutRtl | kWsExNoInheritLayout, "بسم الله"_cp1256, false},
      {kWsExLayoutRtl | kWsExNoInheritLayout, " بسم الله"_cp1256, true},
      {0, " بسم الله"_cp1256, true},
      {kWsExLayoutRtl, " بسم الله"_cp1256, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exStyle) + ": '" + std::string(c.text) + "'");
    std::string suffix = std::to_string(n++);
    defineWindow(suffix, c.exStyle);
    QWidget* label = widget(DEFINELABEL({.name = "lbl5", .place = {216, 9, 107, 26}, .font = {.points = 14}}));
    ENDWINDOW();
    SETPROPERTY(windowName(suffix), "lbl5", "Value", std::string(c.text));
    int blank = QFontMetrics(label->font()).horizontalAdvance(' ');
    ASSERT_GT(blank, 2);
    testing_support::Ink ink = testing_support::inkOf(label, Qt::black);
    bool mirrored = c.exStyle == kWsExLayoutRtl;
    int start = mirrored ? ink.right : ink.left;  // where the reading order starts
    int end = mirrored ? ink.left : ink.right;
    if (c.leadingBlank) {
      EXPECT_GE(start, blank - 1);
      EXPECT_LE(start, blank + 2);
    } else {
      EXPECT_LE(start, 2);
    }
    EXPECT_GT(end, 20) << "the text is narrower than the label";
  }
}

TEST_F(KitTest, UnknownControlsAndPropertiesAreKitFailures) {
  defineWindow();
  DEFINELABEL({.name = "lbl"});
  ENDWINDOW();
  std::string win = windowName();
  EXPECT_EQ(kitFailure([&] { SETPROPERTY(win, "nolabel", "Value", "x"); }), "Control not defined: " + win + ".nolabel");
  EXPECT_EQ(kitFailure([&] { SETPROPERTY("nowindow", "lbl", "Value", "x"); }), "Control not defined: nowindow.lbl");
  EXPECT_EQ(kitFailure([&] { GETPROPERTY(win, "lbl", "Colour"); }), "Property not supported: Colour");
  EXPECT_EQ(kitFailure([] { DEFINELABEL({.name = "outside"}); }), "No window is being defined");
  EXPECT_EQ(kitFailure([] { DEFINEMENUITEM("outside", {}); }), "No main menu is being defined");
  EXPECT_EQ(kitFailure([] { ACTIVATEWINDOW({"nowindow"}, true); }), "Window not defined: nowindow");
  EXPECT_EQ(kitFailure([&] { DOMETHOD(win, "Explode"); }), "Method not supported: Explode");
}

TEST_F(KitTest, CallbacksRunInAFrameNamedAfterTheirCreator) {
  std::vector<std::string> ran;
  auto record = [&ran](std::string what) {
    return [&ran, what] { ran.push_back(what + " " + std::string(platform::frameAt(0).name)); };
  };
  bool shownAtInit = false;
  Handle w = defineWindow("", 0, Callback("reyryo1", [&] {
                            QWidget* win = widget(GETFORMHANDLE(windowName()));
                            shownAtInit = win->isVisible() && win->windowHandle()->isExposed();
                            record("init")();
                          }));
  auto* button =
      qobject_cast<QPushButton*>(widget(DEFINEOWNERBUTTON({.name = "btn1",
                                                           .place = {368, 281, 100, 30},
                                                           .caption = "b",
                                                           .action = Callback("REYRYO1", record("button"))})));
  DEFINEMAINMENU();
  DEFINEMENUPOPUP("File");
  Handle item = DEFINEMENUITEM("Exit", Callback("REYRYO1", record("item")));
  ENDMENUPOPUP();
  ENDMENU();
  ENDWINDOW();
  EXPECT_TRUE(ran.empty());

  ACTIVATEWINDOW({windowName()}, true);
  EXPECT_TRUE(shownAtInit);
  QTest::mouseClick(button, Qt::LeftButton);
  qobject_cast<QAction*>(entryOf(item)->object.data())->trigger();

  EXPECT_EQ(ran, (std::vector<std::string>{"init (b)REYRYO1", "button (b)REYRYO1", "item (b)REYRYO1"}));
  EXPECT_TRUE(widget(w)->isVisible());
}

TEST_F(KitTest, ButtonsAreInTheTabOrderAndNeverTheDefault) {
  defineWindow();
  auto* b = qobject_cast<QPushButton*>(widget(DEFINEOWNERBUTTON({.name = "b", .caption = "x"})));
  ENDWINDOW();
  EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
  EXPECT_FALSE(b->autoDefault());
  EXPECT_FALSE(b->isDefault());
  EXPECT_FALSE(b->isFlat());
  EXPECT_TRUE(b->toolTip().isEmpty());
}
