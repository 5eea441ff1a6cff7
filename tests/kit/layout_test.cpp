// Where the children of a window go, left to right and right to left.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "kit/ink.h"
#include "kit/kit_fixture.h"
#include "platform/cp1256.h"

using namespace kit;
using platform::operator""_cp1256;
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

// A popup follows its bar: in a right-to-left window its items stand at its
// right, mirrored from where a left-to-right window has them.
TEST_F(KitTest, MenuPopupsRunLikeTheirBar) {
  auto openedItem = [this](const std::string& suffix, int32_t exStyle) {
    Handle w = defineWindow(suffix, exStyle);
    DEFINEMAINMENU();
    DEFINEMENUPOPUP("ملف"_cp1256);
    Handle item = DEFINEMENUITEM("خروج"_cp1256, {});
    ENDMENUPOPUP();
    ENDMENU();
    ENDWINDOW();
    ACTIVATEWINDOW({windowName(suffix)}, true);
    auto* bar = widget(w)->findChild<QMenuBar*>();
    QMenu* popup = bar->actions().front()->menu();
    bar->setActiveAction(bar->actions().front());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->layoutDirection(), bar->layoutDirection());
    // Inside the item's frame, against its background.
    QRect r = popup->actionGeometry(qobject_cast<QAction*>(entryOf(item)->object.data())).adjusted(2, 2, -2, -2);
    QImage image = popup->grab().toImage();
    popup->hide();
    return testing_support::inkIn(image, r, image.pixelColor(r.topLeft()));
  };
  testing_support::Ink ltr = openedItem("ltr", 0);
  testing_support::Ink rtl = openedItem("rtl", kWsExLayoutRtl | kWsExNoInheritLayout);
  ASSERT_GE(ltr.left, 0);
  EXPECT_LT(ltr.left, ltr.right);
  EXPECT_NEAR(rtl.right, ltr.left, 1);
  EXPECT_NEAR(rtl.left, ltr.right, 1);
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
