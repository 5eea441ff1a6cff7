// The step map of the window resistance: its 119 rows as the block rules
// make them, the step that each statement line of the window procedure maps
// to, the lines the procedure really records, and a real failure through
// the error handler while the window is being defined.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "errors/error_log.h"
#include "errors/error_map.h"
#include "support/temp_folder.h"
#include "kit/box_watcher.h"
#include "platform/cp1256.h"
#include "platform/error.h"
#include "platform/frames.h"
#include "running_program.h"
#include "support/file_text.h"
#include "runtime/memory.h"
#include "runtime/records.h"

namespace {

using platform::operator""_cp1256;
using platform::Value;

// Backslashes are escaped here; storedRows checks each record against this address, and calledFrom
// writes it into the expected texts.
const std::string kAddress = "Circuits\\Main\\Main\\Main";

struct Row {
  std::string text;
  int first, last;
  bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints a row as its
// quoted text and range, with blanks visible.
void PrintTo(const Row& r, std::ostream* os) { *os << '"' << r.text << "\" " << r.first << '-' << r.last; }

// Copies the ESSTEP records in table order, counting from 1. Row has no address field, so the
// address is checked here, and a wrong one fails the calling test without stopping the copy.
std::vector<Row> storedRows() {
  std::vector<Row> rows;
  platform::List& steps = runtime::table(runtime::Pub::ESSTEP);
  for (size_t i = 1; i <= steps.size(); ++i) {
    platform::ListRef r = runtime::recordAt(steps, i);
    EXPECT_EQ(r->at(runtime::EsStep::RESISTANCE_ADDRESS), Value(kAddress)) << "row " << i;
    auto line = [&r](size_t field) { return static_cast<int>(r->at(field).number()); };
    rows.push_back({r->at(runtime::EsStep::STEP_TEXT).text(), line(runtime::EsStep::FIRST_LINE),
                    line(runtime::EsStep::LAST_LINE)});
  }
  return rows;
}

// The rows as the four kinds of block give them.
class Blocks {
 public:
  // The other block methods append through this one, and returning the object lets expectedRows
  // chain blocks in table order.
  Blocks& rows(std::vector<Row> fixed) {
    rows_.insert(rows_.end(), fixed.begin(), fixed.end());
    return *this;
  }
  // A button takes six lines from its definition line d: btn1 at 15 gives 15-16, 17 and 18-20, so
  // the next block starts at 21.
  Blocks& button(const std::string& name, int d) {
    return rows({{"Define New Button ( " + name + " )", d, d + 1},
                 {"Button Events", 0, 0},
                 {"Event: ON CLICK", d + 2, d + 2},
                 {"Button Properties", d + 3, d + 5}});
  }
  // A label takes seven lines and has no event row: lbl1 at 27 gives 27-28 and 29-33, so lbl2
  // starts at 34.
  Blocks& label(const std::string& name, int d) {
    return rows({{"Define Label ( " + name + " )", d, d + 1},
                 {"Label Events", 0, 0},
                 {"Label Properties", d + 2, d + 6}});
  }
  // A procedure takes three lines, or two when end is false and the closing row is left out.
  Blocks& procedure(const std::string& name, int d, std::string_view statement, bool end = true) {
    rows({{"Define Procedure " + name, d, d}, {"Code Block", 0, 0}, {std::string(statement), d + 1, d + 1}});
    return end ? rows({{"End of Procedure", d + 2, d + 2}}) : *this;
  }
  const std::vector<Row>& all() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

// The text goes between the quotes unchanged, so leading and trailing blanks count in the
// comparison. It must already be in Windows-1256, as the stored step texts are.
std::string assignment(const std::string& label, std::string_view text) {
  return "win1." + label + ".Value := '" + std::string(text) + "'";
}

// The start lines are written out rather than added up, so a wrong block length shows as a gap or
// overlap. Sixteen fixed rows, nine buttons of four, eight labels of three and eleven procedures
// of four, less one closing row, make 16 + 36 + 24 + 43 = 119.
std::vector<Row> expectedRows() {
  Blocks b;
  b.rows({{"The First Step", 0, 0},
          {"Define Window  ( win1 )", 1, 4},
          {"Window Events", 0, 0},
          {"Event: ON INIT", 5, 5},
          {"Window Properties", 6, 11},
          {"Right-To-Left, Window 'Win1'", 12, 14},
          {"Window Controls", 0, 0}});
  b.button("btn1", 15).button("btn2", 21).label("lbl1", 27).label("lbl2", 34);
  b.button("btn3", 41).label("lbl3", 47).button("btn4", 54).label("lbl4", 60);
  b.button("btn5", 67).label("lbl5", 73).button("btn6", 80).label("lbl6", 86);
  b.button("btn7", 93).label("lbl7", 99).button("btn8", 106).label("lbl8", 112);
  b.rows({{"START OF MAIN MENU", 119, 119},
          {"MENU POPUPS", 0, 0},
          {std::string("DEFINE POPUP 'ملف'"_cp1256), 120, 120},
          {"POPUP ITEMS", 0, 0},
          {std::string("Define ITEM ( 'خروج' )"_cp1256), 121, 121},
          {"END OF POPUP", 122, 122},
          {"END OF MAIN MENU", 123, 123}});
  b.button("mybtn", 124).rows({{"End Of Window", 130, 131}, {"Activate window", 132, 133}});
  b.procedure("a", 134, "Call DLL 'WINMM.DLL' , Function 'sndPlaySoundA' , Parameters 'Besm.wav' , 0");
  b.procedure("orvel1", 137, assignment("lbl1", "قراءة آية الكرسي"_cp1256));
  b.procedure("orvel2", 140, assignment("lbl2", " يذكر الله ثم يتوضأ ثم يصلي"_cp1256));
  b.procedure("orvel3", 143, assignment("lbl3", "غفرانك"_cp1256));
  b.procedure("orvel4", 146, assignment("lbl4", "لاإله إلا الله "_cp1256));
  b.procedure("orvel5", 149, assignment("lbl5", "بسم الله"_cp1256));
  b.procedure("orvel6", 152, assignment("lbl6", "سبحان الله"_cp1256));
  // This procedure has no closing row, so exit starts at 157, two lines on instead of three.
  b.procedure("orvel7", 155, assignment("lbl7", "بسم الله اللهم إني اعوذ بك من الخبث والخبائث"_cp1256), false);
  b.procedure("exit", 157, "win1.Release ( )");
  b.procedure("orvel8", 160, assignment("lbl8", "حسبنا الله ونعم الوكيل"_cp1256));
  b.procedure("mywin", 163, "Show Message 'برمجة وتصميم : ORVEL' Title 'حول المبرمج' Type: Message Stop"_cp1256);
  return b.all();
}

std::string calledFrom(const std::string& step, int line) {
  return "Called From:  Goal: Main Step: " + step + " Resistance: " + kAddress + " Line: " + std::to_string(line - 50) +
         " ( REYRYO1() , " + std::to_string(line) + " ) \r\n";
}

}  // namespace

TEST(StepMap, HoldsTheRowsOfTheFourKindsOfBlockInOrder) {
  std::vector<Row> rows = storedRows();
  // Must stop the test on a wrong count, since the fixed indexes below would otherwise read past
  // the end.
  ASSERT_EQ(rows.size(), 119u);
  EXPECT_EQ(rows, expectedRows());
  // A few rows as they stand (numbered from 1), blanks kept.
  EXPECT_EQ(rows[2 - 1], (Row{"Define Window  ( win1 )", 1, 4}));
  // Seven opening rows precede btn1 and this is the fourth row of its block, hence row 11. Such
  // literal rows also check the Blocks arithmetic, which the comparison above takes for granted.
  EXPECT_EQ(rows[11 - 1], (Row{"Button Properties", 18, 20}));
  EXPECT_EQ(rows[87 - 1], (Row{std::string("win1.lbl2.Value := ' يذكر الله ثم يتوضأ ثم يصلي'"_cp1256), 141, 141}));
  EXPECT_EQ(rows[95 - 1], (Row{std::string("win1.lbl4.Value := 'لاإله إلا الله '"_cp1256), 147, 147}));
  EXPECT_EQ(rows[107 - 1],
            (Row{std::string("win1.lbl7.Value := 'بسم الله اللهم إني اعوذ بك من الخبث والخبائث'"_cp1256), 156, 156}));
  EXPECT_EQ(rows[108 - 1], (Row{"Define Procedure exit", 157, 157}));
  EXPECT_EQ(rows[119 - 1], (Row{"End of Procedure", 165, 165}));
}

TEST(StepMap, EachStatementLineOfTheWindowProcedureMapsToItsStep) {
  struct Case {
    int line;
    const char* step;
  };
  // These are procedure lines, 50 above the map's: 76 becomes 26, the last line of btn2's
  // properties (24-26), and 182 becomes 132, the first line of the activation step.
  const Case cases[] = {
      {60, "Window Properties"}, {64, "Right-To-Left, Window 'Win1'"},
      {70, "Button Properties"}, {76, "Button Properties"},  {96, "Button Properties"},
      {109, "Button Properties"}, {122, "Button Properties"}, {135, "Button Properties"},
      {148, "Button Properties"}, {161, "Button Properties"}, {179, "Button Properties"},
      {83, "Label Properties"},  {90, "Label Properties"},   {103, "Label Properties"},
      {116, "Label Properties"}, {129, "Label Properties"},  {142, "Label Properties"},
      {155, "Label Properties"}, {168, "Label Properties"},  {169, "START OF MAIN MENU"},
      {170, "DEFINE POPUP 'ملف'"}, {171, "Define ITEM ( 'خروج' )"}, {172, "END OF POPUP"},
      {173, "END OF MAIN MENU"}, {180, "End Of Window"},      {182, "Activate window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The step names above are plain UTF-8 literals, so they are converted before being compared
    // with the map's Windows-1256 text.
    EXPECT_EQ(errors::QX_ESMAP("REYRYO1", c.line), Value(calledFrom(platform::fromUtf8(c.step), c.line)));
  }
  // The callbacks' own procedures are bound to nothing.
  for (const char* name : {"A", "ORVEL1", "EXIT", "MYWIN", "(b)REYRYO1", "MAIN", "INIT_TELMO"}) {
    EXPECT_EQ(errors::QX_ESMAP(name, 185), Value("")) << name;
  }
}

namespace {

// In a child that runs the program, notes the window procedure's current
// line when Qt first delivers an event to each window, control and menu
// part being defined; prints them once the window is shown and ends.
class LineWatcher : public QObject {
 public:
  // Returns false throughout, so watching never holds an event back. Since try_emplace keeps the
  // first line noted for an object, later events cannot overwrite the line that defined it.
  bool eventFilter(QObject* o, QEvent* e) override {
    int line = windowLine();
    // The window procedure is not running yet, so the event belongs to no statement.
    if (line == 0) return false;
    if (qobject_cast<QMenu*>(o)) {
      note("popup", line);
      // A menu item is an action and not a widget, so its line is taken when the popup is told
      // that an action was added.
      if (e->type() == QEvent::ActionAdded) note("item", line);
    } else if (qobject_cast<QMenuBar*>(o)) {
      note("menu", line);
    } else if (qobject_cast<QPushButton*>(o) || qobject_cast<QLabel*>(o)) {
      // Keyed by the object alone; finish finds the name later through the control table.
      first_.try_emplace(o, line);
    } else if (dynamic_cast<kit::WindowWidget*>(o)) {
      first_.try_emplace(o, line);
      if (e->type() == QEvent::Show) finish(line);
    }
    return false;
  }

 private:
  // Searches the frames for the exact name, so a callback's "(b)REYRYO1" frame does not count.
  // Zero means that the procedure is not on the stack.
  static int windowLine() {
    for (size_t d = 0; d < platform::frameCount(); ++d) {
      if (platform::frameAt(d).name == "REYRYO1") return platform::frameAt(d).line;
    }
    return 0;
  }
  void note(const std::string& what, int line) { parts_.try_emplace(what, line); }

  // Walks the control table, so the output follows its order and not that of the events. A control
  // that received no event is left out, and a menu part never seen prints as 0; either makes the
  // expected text fail to match.
  void finish(int shown) {
    std::string out = "lines:";
    for (const kit::Entry& e : kit::controlTable()) {
      auto it = first_.find(e.object.data());
      if (it != first_.end()) out += " " + e.name + "=" + std::to_string(it->second);
    }
    for (const char* part : {"menu", "popup", "item"}) {
      out += " " + std::string(part) + "=" + std::to_string(parts_[part]);
    }
    std::fprintf(stderr, "%s shown=%d\n", out.c_str(), shown);
    // Needed because _exit does not flush the C streams.
    std::fflush(nullptr);
    _exit(0);
  }

  std::map<QObject*, int> first_;
  std::map<std::string, int> parts_;
};

}  // namespace

// The filter goes in before the program starts, so that it sees the first event of each control.
// The function passed is empty because the watcher ends the child when the window is shown; if
// that never happens, the time limit ends it with code 3 and the test fails.
TEST(StepMap, TheWindowProcedureRecordsTheLineOfEachStatement) {
  EXPECT_EXIT(
      {
        kit::application().installEventFilter(new LineWatcher);
        testing_support::runProgramThen([] {});
      },
      testing::ExitedWithCode(0),
      testing::HasSubstr("lines: win1=60 btn1=70 btn2=76 lbl1=83 lbl2=90 btn3=96 lbl3=103 btn4=109 lbl4=116 "
                         "btn5=122 lbl5=129 btn6=135 lbl6=142 btn7=148 lbl7=155 btn8=161 lbl8=168 mybtn=179 "
                         "menu=169 popup=170 item=171 shown=182\n"));
}

namespace {

// Raises a failure in the child once the event arrives, through the real
// handler: the log is redirected to the test's folder first.
class FailOn : public QObject {
 public:
  FailOn(std::function<bool(QObject*, QEvent*)> when, std::string log) : when_(std::move(when)), log_(std::move(log)) {}
  // Raises from inside event delivery, while the window procedure is still on the stack at the
  // statement that caused the event; that is the line the handler has to map.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!fired_ && when_(o, e)) {
      fired_ = true;  // the box that reports it has labels too
      errors::SETERRORLOGFILE(log_);
      platform::Error failure;
      failure.subsystem = "TEST";
      failure.subCode = 1;
      failure.description = "Failure";
      platform::raise(failure);
    }
    return false;
  }

 private:
  std::function<bool(QObject*, QEvent*)> when_;
  std::string log_;
  bool fired_ = false;
};

}  // namespace

TEST(StepMap, ARealFailureNamesTheStepOfTheWindowProceduresLine) {
  struct Case {
    const char* name;
    std::function<bool(QObject*, QEvent*)> when;
    const char* step;
    int line;
  };
  // The first case takes whatever event reaches a label first, which happens while lbl1 is
  // defined: 83 is 33 in the map, the end of its properties (29-33). The second waits for the main
  // window's own show event.
  const Case cases[] = {
      {"while lbl1 is defined", [](QObject* o, QEvent*) { return qobject_cast<QLabel*>(o) != nullptr; },
       "Label Properties", 83},
      {"when the window is shown",
       [](QObject* o, QEvent* e) { return e->type() == QEvent::Show && o == testing_support::mainWindow(); },
       "Activate window", 182},
  };
  testing_support::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line number keeps the logs of the two cases apart in the shared folder.
    std::string log = folder.path(std::string("ErrorLog") + std::to_string(c.line) + ".htm");
    std::string mapped = calledFrom(c.step, c.line);
    EXPECT_EXIT(
        {
          testing_support::BoxWatcher watcher(true);
          kit::application().installEventFilter(new FailOn(c.when, log));
          testing_support::runProgramThen([] {});
        },
        testing::ExitedWithCode(0),
        testing::HasSubstr(testing_support::BoxWatcher::boxLine(
            "Runtime Error", "Error TEST/1  Failure\r\n\r\nError Details:\r\n" + mapped)));
    // Read after the child has ended: the log must hold the same mapped text as the box, on a line
    // of its own.
    EXPECT_THAT(testing_support::fileText(log), testing::HasSubstr("<BR>\r\n" + mapped + "<BR>\r\n"));
  }
}
