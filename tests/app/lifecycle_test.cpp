// How the program ends, each in a child that runs the whole program: the
// menu item and the close box end it with exit code 0 at once, and so does
// the object layer's stop, which unwinds to the entry point untouched; a
// failure shows one box, whatever fails while it is up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "errors/error_log.h"
#include "kit/box_watcher.h"
#include "platform/error.h"
#include "platform/text.h"
#include "running_program.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

using testing::ExitedWithCode;
using testing::HasSubstr;
using testing_support::runProgramThen;

TEST(Lifecycle, TheMenuItemEndsTheProcessWithExitCodeZero) {
  EXPECT_EXIT(runProgramThen([] { testing_support::menuItem()->trigger(); }), ExitedWithCode(0), "");
}

// The program closes the runtime's tables as the window's release ends it:
// a record appended and filled, not yet committed, is in the file after.
TEST(Lifecycle, TheMenuItemClosesTheOpenTablesAsItEndsTheProcess) {
  testing_support::TempFolder folder;
  const std::string table = folder.path("QX1.DBF");
  tables::createTable(table, tables::kServerRegistry.structure);
  EXPECT_EXIT(runProgramThen([&] {
                tables::selectFreeArea();
                tables::useShared(table);
                tables::append();
                tables::assign("QX_F1", platform::Value("Server1"));
                testing_support::menuItem()->trigger();
              }),
              ExitedWithCode(0), "");
  tables::selectFreeArea();
  ASSERT_TRUE(tables::useShared(table));
  EXPECT_EQ(tables::recordCount(), 1);
  tables::go(1);
  EXPECT_EQ(platform::trimmed(tables::read("QX_F1").text()), "Server1");
  tables::closeArea();
}

TEST(Lifecycle, TheCloseBoxEndsTheProcessWithExitCodeZero) {
  EXPECT_EXIT(runProgramThen([] { testing_support::mainWindow()->close(); }), ExitedWithCode(0), "");
}

TEST(Lifecycle, AStopInACallbackUnwindsToTheEntryPoint) {
  // A stop that anything on the way caught would reach the error handler,
  // which shows its box before it ends the process.
  EXPECT_EXIT(
      {
        testing_support::BoxWatcher watcher(true);
        runProgramThen([] { kit::Callback("OBJECTS", [] { throw platform::ProgramStop{}; })(); });
      },
      ExitedWithCode(0), testing::Not(testing::HasSubstr("[box")));
}

namespace {

std::vector<QMessageBox*> shownBoxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.push_back(box);
  }
  return boxes;
}

void raiseFailure(const char* description) {
  kit::Callback("REYRYO1", [description] {
    platform::Error e;
    e.description = description;
    platform::raise(e);
  })();
}

// A failure under the message loop, then another one each time the box's
// loop comes round, `times` in all, before the box is answered. Standard
// error gets how many boxes were up at most.
void failWhileTheBoxIsUp(const std::string& log, int times) {
  errors::SETERRORLOGFILE(log);
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, times, fired = 0, most = size_t(0)]() mutable {
    std::vector<QMessageBox*> boxes = shownBoxes();
    most = std::max(most, boxes.size());
    if (boxes.empty()) return;
    if (fired < times) {
      ++fired;
      raiseFailure("again");
      return;
    }
    timer->stop();
    std::fprintf(stderr, "[boxes at most %zu]\n", most);
    boxes.back()->button(QMessageBox::Ok)->click();
  });
  timer->start(0);
  raiseFailure("first");
}

struct WhileTheBoxIsUp {
  const char* name;
  int times;            // failures while the box is up
  size_t blocks;        // blocks in the log, the first failure's included
  std::string counted;  // the line that counts the rest, after the blocks
};

void PrintTo(const WhileTheBoxIsUp& c, std::ostream* out) { *out << c.times << " failures"; }

class OneBox : public testing::TestWithParam<WhileTheBoxIsUp> {};

}  // namespace

TEST_P(OneBox, FailuresWhileTheBoxIsUpOpenNoBoxAndAreLogged) {
  const WhileTheBoxIsUp& c = GetParam();
  testing_support::TempFolder folder;
  const std::string log = folder.path("ErrorLog.htm");
  EXPECT_EXIT(runProgramThen([&] { failWhileTheBoxIsUp(log, c.times); }), ExitedWithCode(0),
              HasSubstr("[boxes at most 1]"));
  std::string text = testing_support::fileText(log);
  EXPECT_EQ(testing_support::occurrences(text, "<p class=\"updated\">"), c.blocks) << text;
  EXPECT_EQ(testing_support::occurrences(text, "Error BASE/0  first</p>"), 1u);
  EXPECT_EQ(testing_support::occurrences(text, "Error BASE/0  again</p>"), c.blocks - 1);
  EXPECT_EQ(testing_support::occurrences(text, "more failures"), c.counted.empty() ? 0u : 1u);
  if (!c.counted.empty()) {
    EXPECT_THAT(text, testing::EndsWith(c.counted + "<BR>\r\n<HR>\r\n</BODY></HTML>"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, OneBox,
    testing::Values(WhileTheBoxIsUp{"Once", 1, 2, ""},
                    WhileTheBoxIsUp{"OnEveryPass", 50, 11,
                                    "And 40 more failures while the error box was shown, not logged"}),
    [](const testing::TestParamInfo<WhileTheBoxIsUp>& p) { return std::string(p.param.name); });
