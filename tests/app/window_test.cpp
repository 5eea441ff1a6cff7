// The running window: its properties, its controls and menu as defined, the
// texts each button writes, the about box, and where a failure under the
// message loop is reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/numor.h"
#include "app/startup.h"
#include "errors/error_map.h"
#include "kit/box_watcher.h"
#include "kit/controls.h"
#include "kit/ink.h"
#include "kit/qt_text.h"
#include "platform/cp1256.h"
#include "platform/error.h"
#include "platform/frames.h"
#include "running_program.h"
#include "runtime/firing.h"
#include "runtime/memory.h"
#include "runtime/records.h"
#include "support/value_printer.h"

namespace {

using platform::operator""_cp1256;
using platform::Value;
using namespace testing_support;

constexpr int kClientWidth = 527 - 2 * 3;

struct ControlCase {
  const char* name;
  bool button;
  int x, y, width, height, points;
  std::string_view caption;
};

// In creation order.
const ControlCase kControls[] = {
    {"btn1", true, 368, 281, 100, 30, 14, "عند النوم"_cp1256},
    {"btn2", true, 38, 281, 124, 32, 14, "الاستيقاظ من النوم"_cp1256},
    {"lbl1", false, 22, 54, 115, 28, 14, ""},
    {"lbl2", false, 4, 6, 179, 30, 14, ""},
    {"btn3", true, 352, 323, 160, 32, 14, "عند الخروج من الخلاء"_cp1256},
    {"lbl3", false, 41, 103, 78, 24, 14, ""},
    {"btn4", true, 366, 230, 100, 30, 14, "عند الفزع"_cp1256},
    {"lbl4", false, 207, 106, 87, 25, 14, ""},
    {"btn5", true, 220, 325, 100, 30, 14, "عند الوضوء"_cp1256},
    {"lbl5", false, 216, 9, 107, 26, 14, ""},
    {"btn6", true, 216, 256, 100, 30, 14, "أذكار عظيمة"_cp1256},
    {"lbl6", false, 208, 55, 104, 32, 14, ""},
    {"btn7", true, 43, 233, 113, 33, 14, "عند دخول الخلاء"_cp1256},
    {"lbl7", false, 8, 152, 286, 32, 14, ""},
    {"btn8", true, 17, 322, 178, 33, 14, "عند الخوف من وقوع مكروه"_cp1256},
    {"lbl8", false, 372, 5, 144, 30, 14, ""},
    {"mybtn", true, 191, 388, 138, 38, 20, "عن المبرمج"_cp1256},
};

// Each button's label and text, blanks kept.
const std::pair<std::string, std::string_view> kOccasions[] = {
    {"lbl1", "قراءة آية الكرسي"_cp1256},
    {"lbl2", " يذكر الله ثم يتوضأ ثم يصلي"_cp1256},
    {"lbl3", "غفرانك"_cp1256},
    {"lbl4", "لاإله إلا الله "_cp1256},
    {"lbl5", "بسم الله"_cp1256},
    {"lbl6", "سبحان الله"_cp1256},
    {"lbl7", "بسم الله اللهم إني اعوذ بك من الخبث والخبائث"_cp1256},
    {"lbl8", "حسبنا الله ونعم الوكيل"_cp1256},
};

// The tests share one window: one that fills the labels empties them
// again, so that every test finds them as the program shows them first.
void emptyLabels() {
  for (const auto& [label, text] : kOccasions) kit::SETPROPERTY("win1", label, "Value", Value(""));
}

// Presses each occasion button, then checks its label with the text it got.
void forEachFilledLabel(const std::function<void(QLabel*, std::string_view)>& check) {
  for (size_t i = 0; i < std::size(kOccasions); ++i) {
    SCOPED_TRACE(kOccasions[i].first);
    click("btn" + std::to_string(i + 1));
    check(control<QLabel>(kOccasions[i].first), kOccasions[i].second);
  }
  emptyLabels();
}

std::vector<std::string> allLabels() {
  std::vector<std::string> texts;
  for (const auto& [label, text] : kOccasions) texts.push_back(labelText(label));
  return texts;
}

}  // namespace

TEST(Window, IsAFixedSizeWindowThatCanBeMinimizedButNotMaximized) {
  kit::WindowWidget* w = mainWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(kit::systemText(w->windowTitle()), "برنامج TELMO الاصدار الاول"_cp1256);
  // The outer rectangle 10, 10, 527 x 475 less frame and caption.
  EXPECT_EQ(w->geometry(), QRect(13, 36, 521, 446));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  Qt::WindowFlags flags = w->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(w->isMain());
  EXPECT_EQ(w->grab().toImage().pixelColor(260, 200), QColor(0, 0, 0));
}

TEST(Window, TheWindowFoundAsWin1IsTheOneDefinedAsWin1AndRunsRightToLeft) {
  kit::Handle h = kit::GETFORMHANDLE("Win1");
  ASSERT_NE(h, 0);
  EXPECT_EQ(h, kit::GETFORMHANDLE("win1"));
  EXPECT_EQ(kit::entryOf(h)->name, "win1");
  EXPECT_EQ(mainWindow()->exStyle(), kit::kWsExLayoutRtl | kit::kWsExNoInheritLayout);
}

TEST(Window, ControlsStandFromTheRightEdgeInCreationOrder) {
  kit::Handle window = kit::GETFORMHANDLE("win1");
  std::vector<std::string> order;
  for (const kit::Entry& e : kit::controlTable()) {
    if (e.window == window && (e.type == "BUTTON" || e.type == "LABEL")) order.push_back(e.name);
  }
  std::vector<std::string> expected;
  for (const ControlCase& c : kControls) expected.push_back(c.name);
  EXPECT_EQ(order, expected);

  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    QWidget* w = c.button ? static_cast<QWidget*>(control<QPushButton>(c.name)) : control<QLabel>(c.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(kClientWidth - c.x - c.width, c.y, c.width, c.height));
    EXPECT_EQ(w->font().family(), "Arial");
    EXPECT_EQ(w->font().pixelSize(), kit::pixelHeight(c.points));
    EXPECT_EQ(w->font().weight(), QFont::Normal);
    EXPECT_FALSE(w->font().italic() || w->font().underline() || w->font().strikeOut());
    EXPECT_EQ(w->layoutDirection(), Qt::LeftToRight);  // their text is not mirrored
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isEnabled());
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(kit::systemText(b->text()), c.caption);
      EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
      EXPECT_FALSE(b->isDefault() || b->isFlat());
    } else {
      auto* l = qobject_cast<QLabel*>(w);
      EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 255, 255));
      EXPECT_EQ(l->palette().color(QPalette::Window), QColor(0, 0, 0));
      EXPECT_EQ(l->frameShape(), QFrame::NoFrame);
    }
  }
}

TEST(Window, MenuBarRunsRightToLeftWithOnePopupOfOneItem) {
  auto* bar = mainWindow()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft);
  ASSERT_EQ(bar->actions().size(), 1);
  QAction* popup = bar->actions().front();
  EXPECT_EQ(kit::systemText(popup->text()), "ملف"_cp1256);
  ASSERT_NE(popup->menu(), nullptr);
  ASSERT_EQ(popup->menu()->actions().size(), 1);
  QAction* item = popup->menu()->actions().front();
  EXPECT_EQ(item, menuItem());
  EXPECT_EQ(kit::systemText(item->text()), "خروج"_cp1256);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_FALSE(item->isCheckable());
  EXPECT_TRUE(item->shortcut().isEmpty());
}

TEST(Window, EachButtonFillsOnlyItsOwnLabelAndPressingAgainChangesNothing) {
  std::vector<std::string> expected(std::size(kOccasions));
  EXPECT_EQ(allLabels(), expected) << "the labels start empty";
  for (size_t i = 0; i < std::size(kOccasions); ++i) {
    std::string button = "btn" + std::to_string(i + 1);
    SCOPED_TRACE(button);
    click(button);
    expected[i] = kOccasions[i].second;
    EXPECT_EQ(allLabels(), expected);
  }
  click("btn2");
  EXPECT_EQ(allLabels(), expected);
  // The leading and trailing blanks reach the widgets too.
  EXPECT_TRUE(control<QLabel>("lbl2")->text().startsWith(' '));
  EXPECT_TRUE(control<QLabel>("lbl4")->text().endsWith(' '));
  emptyLabels();
}

// Static left-aligned text of a window whose children keep their own
// reading order: each text is a left-to-right line from the label's left
// edge, where lbl2's leading blank stands; lbl4's trailing blank is at its
// right, among the room left there.
TEST(Window, LabelsShowTheirTextsFromTheirLeftEdge) {
  forEachFilledLabel([](QLabel* l, std::string_view text) {
    int blank = QFontMetrics(l->font()).horizontalAdvance(' ');
    Ink ink = inkOf(l, Qt::black);
    if (text.starts_with(' ')) {
      EXPECT_GE(ink.left, blank - 1);
      EXPECT_LE(ink.left, blank + 2);
    } else {
      EXPECT_LE(ink.left, 2);
    }
    EXPECT_GT(ink.right, blank) << "every text fits its label with room on the right";
  });
}

// Every text stands on its one line from the label's top, and none of its
// ink is cut off: the top row is free, and at least one row below it.
TEST(Window, EveryLabelKeepsItsInkInsideItsRectangle) {
  forEachFilledLabel([](QLabel* l, std::string_view) {
    EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << "one line";
    Ink ink = inkOf(l, Qt::black);
    EXPECT_GE(ink.top, 1);
    EXPECT_GE(ink.bottom, 1);
  });
}

TEST(Window, AboutButtonShowsItsStopBoxAndFillsNoLabel) {
  std::vector<std::string> before = allLabels();
  BoxWatcher watcher;
  click("mybtn");
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].text, "برمجة وتصميم : ORVEL"_cp1256);
  EXPECT_EQ(watcher.seen[0].title, "حول المبرمج"_cp1256);
  EXPECT_EQ(watcher.seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(watcher.seen[0].owner, mainWindow());
  EXPECT_EQ(allLabels(), before);
}

namespace {

struct MappedFrame {
  std::string name;
  std::string text;  // its QX_ESMAP text
};

// Maps every frame of a failure, from the failing procedure outward, as the
// error handler does, and lets the failure take its default.
class MappingHandler {
 public:
  MappingHandler() {
    platform::installErrorHandler(
        [this](const platform::Error&) {
          for (size_t d = 1; d < platform::frameCount(); ++d) {
            platform::FrameInfo f = platform::frameAt(d);
            frames.push_back({std::string(f.name), errors::QX_ESMAP(std::string(f.name), f.line).text()});
          }
          return Value();
        },
        "TEST");
  }
  ~MappingHandler() { platform::removeErrorHandler(); }

  std::vector<MappedFrame> frames;
};

// Hides a window or control from lookups by name while a case runs, so that
// the procedure that uses it fails.
class Hidden {
 public:
  explicit Hidden(kit::Entry* e) : entry_(e), name_(e->name) { e->name = "hidden"; }
  ~Hidden() { entry_->name = name_; }

 private:
  kit::Entry* entry_;
  std::string name_;
};

struct LoopCase {
  std::string name;
  std::string procedure;  // the callback's procedure, where the failure arises
  std::function<void()> fail;
};

}  // namespace

TEST(Window, AFailureUnderTheMessageLoopIsReportedAtTheActivationLine) {
  const std::string activate =
      "Called From:  Goal: Main Step: Activate window Resistance: Circuits\\Main\\Main\\Main "
      "Line: 132 ( REYRYO1() , 182 ) \r\n";
  kit::Handle window = kit::GETFORMHANDLE("win1");
  std::vector<LoopCase> cases;
  for (size_t i = 1; i <= std::size(kOccasions); ++i) {
    std::string n = std::to_string(i);
    cases.push_back({"btn" + n, "ORVEL" + n, [window, n] {
                       Hidden label(kit::findControl(window, "lbl" + n));
                       click("btn" + n);
                     }});
  }
  cases.push_back({"menu item", "EXIT", [window] {
                     Hidden win(kit::entryOf(window));
                     menuItem()->trigger();
                   }});
  cases.push_back({"about box", "MYWIN", [] {
                     BoxWatcher watcher;
                     QTimer::singleShot(0, [] {
                       platform::Error e;
                       e.description = "while the box is open";
                       platform::raise(e);
                     });
                     click("mybtn");
                   }});

  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    MappingHandler handler;
    c.fail();
    ASSERT_GE(handler.frames.size(), 3u);
    EXPECT_EQ(handler.frames[0].name, c.procedure);
    EXPECT_EQ(handler.frames[1].name, "(b)REYRYO1");
    std::vector<std::string> mapped;
    for (const MappedFrame& f : handler.frames) {
      if (!f.text.empty()) mapped.push_back(f.name + ": " + f.text);
    }
    EXPECT_THAT(mapped, testing::ElementsAre("REYRYO1: " + activate));
  }
}

TEST(FiringLoopStarter, RunsTheIdleResistanceUntilTheServerIsShutDown) {
  bool dispatched = false;
  // Only WIN32EVENTS, which the loop runs as the idle resistance, delivers
  // this; then the loop sees the shutdown and returns.
  QTimer::singleShot(0, [&dispatched] {
    dispatched = true;
    runtime::QX_SHUTDOWN();
  });
  app::STARTSERVER();
  EXPECT_TRUE(dispatched);
  runtime::serverField(runtime::Server::SHUTDOWN) = false;
}

TEST(Numor, OrsTheLowest32BitsUnsigned) {
  struct Case {
    std::vector<Value> numbers;
    double result;
  };
  const Case cases[] = {
      {{0, 4194304, 1048576}, 5242880},
      {{-1, 4194304}, 4294967295.0},
      {{-2147483648.0, 4194304, 1048576}, 2152726528.0},
      {{4294967296.0 + 3, 4.9}, 7},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(app::NUMOR(c.numbers), Value(c.result));
}
