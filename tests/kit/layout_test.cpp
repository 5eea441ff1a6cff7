// Where the children of a window go, left to right and right to left.
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "kit/kit_fixture.h"

using namespace kit;
using testing_support::KitTest;

namespace {

struct LayoutCase {
  int32_t exStyle;
  int buttonX, labelX;  // in the client area, from its left edge
  Qt::LayoutDirection text, menu;
};

}  // namespace

TEST_F(KitTest, ChildrenArePlacedFromTheRightEdgeInARightToLeftWindow) {
  // Client width 527 - 2 * 3 = 521: x' = 521 - x - width.
  const LayoutCase cases[] = {
      {0, 368, 22, Qt::LeftToRight, Qt::LeftToRight},
      {kWsExLayoutRtl, 53, 384, Qt::RightToLeft, Qt::RightToLeft},
      {kWsExLayoutRtl | kWsExNoInheritLayout, 53, 384, Qt::LeftToRight, Qt::RightToLeft},
  };
  int n = 0;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.exStyle);
    std::string suffix = std::to_string(n++);
    Handle w = defineWindow(suffix, c.exStyle);
    QWidget* button = widget(DEFINEOWNERBUTTON({.name = "btn1", .place = {368, 281, 100, 30}, .caption = "b"}));
    QWidget* label = widget(DEFINELABEL({.name = "lbl1", .place = {22, 54, 115, 28}}));
    DEFINEMAINMENU();
    DEFINEMENUPOPUP("File");
    ENDMENUPOPUP();
    ENDMENU();
    ENDWINDOW();

    EXPECT_EQ(button->geometry(), QRect(c.buttonX, 281, 100, 30));
    EXPECT_EQ(label->geometry(), QRect(c.labelX, 54, 115, 28));
    EXPECT_EQ(label->layoutDirection(), c.text);
    EXPECT_EQ(button->layoutDirection(), c.text);
    auto* bar = widget(w)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->layoutDirection(), c.menu);
  }
}

TEST_F(KitTest, ClientAreaIsTheOuterSizeLessFrameCaptionAndMenuBar) {
  Handle w = defineWindow();
  QWidget* button = widget(DEFINEOWNERBUTTON({.name = "b", .place = {0, 281, 100, 30}}));
  QWidget* client = button->parentWidget();
  EXPECT_EQ(client->size(), QSize(521, 446));  // 475 - 2 * 3 - 23
  DEFINEMAINMENU();
  DEFINEMENUITEM("x", {});
  ENDMENU();
  ENDWINDOW();
  EXPECT_EQ(client->size(), QSize(521, 426));
  // Client coordinates stay: the control moves down with the client area.
  EXPECT_EQ(button->mapTo(widget(w), QPoint(0, 0)), QPoint(0, 301));
  EXPECT_EQ(widget(w)->size(), QSize(521, 446));
}

TEST_F(KitTest, WindowCannotBeResizedOrMaximizedButMinimized) {
  Handle w = defineWindow();
  ENDWINDOW();
  QWidget* win = widget(w);
  EXPECT_EQ(win->minimumSize(), win->maximumSize());
  Qt::WindowFlags f = win->windowFlags();
  EXPECT_TRUE(f.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(win->geometry(), QRect(13, 36, 521, 446));  // the client area of a window at (10, 10)
}
