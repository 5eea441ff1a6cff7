// The stop box, read and answered from a timer as a user would.
#include "kit/box_watcher.h"
#include "kit/kit_fixture.h"

using namespace kit;
using platform::operator""_cp1256;
using testing_support::BoxWatcher;
using testing_support::KitTest;

TEST_F(KitTest, StopBoxHasItsIconTextTitleAndOwnersDirection) {
  struct Case {
    int32_t exStyle;
    Qt::LayoutDirection direction;
  };
  const Case cases[] = {{0, Qt::LeftToRight}, {kWsExLayoutRtl | kWsExNoInheritLayout, Qt::RightToLeft}};
  int n = 0;
  for (const Case& c : cases) {
    std::string name = windowName(std::to_string(n++));
    Handle w = defineWindow(std::to_string(n - 1), c.exStyle);
    ENDWINDOW();
    ACTIVATEWINDOW({name}, true);

    BoxWatcher watcher;
    std::string text(("برمجة وتصميم : ORVEL"_cp1256));
    std::string title(("حول المبرمج"_cp1256));
    EXPECT_EQ(MSGSTOP(text, title), platform::Value());

    ASSERT_EQ(watcher.seen.size(), 1u);
    const testing_support::SeenBox& box = watcher.seen[0];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_TRUE(box.topmost);
    EXPECT_TRUE(box.modal);
    EXPECT_EQ(box.direction, c.direction);
    EXPECT_EQ(box.owner, widget(w));
  }
}
