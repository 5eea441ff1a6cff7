// The handler's defaults, its message text and the log name, in process:
// nothing here may end the process or show a box.
#include "errors/handler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "errors/error_log.h"
#include "errors/procedures.h"
#include "support/no_positions.h"
#include "support/temp_folder.h"
#include "kit/state.h"
#include "platform/eval.h"
#include "platform/files.h"
#include "platform/names.h"
#include "runtime/tables/locks.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"
#include "support/value_printer.h"

using platform::Error;
using platform::Value;

namespace {

// Provokes errors with the real handler installed and checks that the program goes on with a
// default result. SetUp installs the handler, points the log into a temporary folder and clears
// the network flag; a test then reads the result, the flag and whether a log file appeared.
// Sharing conflicts come from a second descriptor on the same table, which the test locks itself.
// The remaining tests cover the log's name, its procedures called by name, the message text and
// the detail switch.
class HandlerDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    errors::ERRORSYS();
    errors::SETERRORLOGFILE(log());
    platform::networkError() = false;
  }

  // Runs before folder_ is destroyed, so the tables are closed while their folder is still there.
  void TearDown() override {
    tables::closeAll();
    platform::removeErrorHandler();
  }

  std::string log() const { return folder_.path("ErrorLog.htm"); }
  bool logged() const { return std::filesystem::exists(log()); }

  // An empty table, and a second open of it through which a test holds what
  // another program would.
  std::string table() {
    std::string path = folder_.path("QX1.DBF");
    tables::createTable(path, tables::kServerRegistry.structure);
    // A separate open, not a copy of the table's own descriptor, so that its locks can conflict
    // within one process. The test that uses it closes it.
    other_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return path;
  }

  testing_support::TempFolder folder_;
  int other_ = -1;
};

}  // namespace

TEST_F(HandlerDefaults, DivisionByZeroYieldsZeroAndGoesOn) {
  // The quotient becomes 0 and the addition still runs: 0 + 1 = 1.
  EXPECT_EQ(platform::evaluate("7 / 0 + 1"), Value(1));
  EXPECT_FALSE(platform::networkError());
  EXPECT_FALSE(logged());
}

TEST_F(HandlerDefaults, SharingConflictOnOpenLeavesTheTableClosed) {
  std::string path = table();
  // Another program's exclusive use.
  ASSERT_EQ(tables::locks::tryLock(other_, tables::locks::Kind::Write, tables::locks::kSentinel, 1), 0);
  EXPECT_FALSE(tables::useShared(path));
  EXPECT_TRUE(platform::networkError());
  EXPECT_EQ(tables::alias(), "");
  EXPECT_FALSE(logged());
  close(other_);
}

TEST_F(HandlerDefaults, FailedAppendLockAppendsNothing) {
  std::string path = table();
  // Opened before the other descriptor takes its lock, which leaves the conflict to append().
  ASSERT_TRUE(tables::useShared(path));
  ASSERT_TRUE(tables::locks::lockFile(other_));
  EXPECT_FALSE(tables::append());
  EXPECT_TRUE(platform::networkError());
  EXPECT_EQ(tables::recordCount(), 0);
  EXPECT_FALSE(logged());
  close(other_);
}

TEST_F(HandlerDefaults, StartingNamesTheLogInTheExecutablesFolder) {
  EXPECT_TRUE(kit::state().logging);
  // A name of blanks counts as no name and gives the default.
  errors::SETERRORLOGFILE("   ");
  EXPECT_EQ(kit::state().errorLogFile, platform::exeFolder() + "/ErrorLog.htm");
  errors::SETERRORLOGFILE("");
  errors::ERRORSYS();
  EXPECT_EQ(kit::state().errorLogFile, platform::exeFolder() + "/ErrorLog.htm");
  // A name from the program is one of the system's paths.
  errors::SETERRORLOGFILE("logs\\Errors.htm");
  // The backslash becomes a slash and the name stays relative, with no executable folder put
  // before it.
  EXPECT_EQ(kit::state().errorLogFile, "logs/Errors.htm");
}

// The log procedures called by name with a handle that is no whole number
// write to no file and close none.
TEST_F(HandlerDefaults, LogHandleThatIsNoWholeNumberIsNone) {
  errors::registerErrorProcedures();
  int handle = errors::HTML_INI(log(), "Log");
  ASSERT_GE(handle, 0);
  // Reads the whole file afresh on each call, in binary so that the \r\n line ends compare
  // exactly.
  auto content = [&] {
    std::ifstream in(log(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string head = content();
  std::vector<Value> numbers = testing_support::noPositions();
  // Cutting off the fraction would give the open log's own handle, so this value catches a handler
  // that truncates.
  numbers.emplace_back(handle + 0.5);
  for (const Value& n : numbers) {
    SCOPED_TRACE(testing_support::shown(n));
    // Passed through a public variable, so the procedures get the value itself and not a number
    // spelled in the text.
    platform::assignPublic("LOG_HANDLE", n);
    platform::evaluate("HTML_LINETEXT(LOG_HANDLE, 'stray')");
    platform::evaluate("HTML_LINE(LOG_HANDLE)");
    platform::evaluate("HTML_END(LOG_HANDLE)");
  }
  EXPECT_EQ(content(), head);
  platform::assignPublic("LOG_HANDLE", handle);
  // Succeeds only if none of the HTML_END calls above closed the real handle.
  platform::evaluate("HTML_LINETEXT(LOG_HANDLE, 'kept')");
  platform::evaluate("HTML_END(LOG_HANDLE)");
  EXPECT_EQ(content(), head + "kept<BR>\r\n</BODY></HTML>");
}

TEST(ErrorMessage, Pieces) {
  struct Case {
    int severity;
    Value subsystem, subCode, description, fileName, operation;
    std::string expected;
  };
  const Case cases[] = {
      {2, "BASE", 1340, "Zero divisor", {}, {}, "Error BASE/1340  Zero divisor"},
      {2, "DBF", 1001, "Open error", "QX1.DBF", "USE", "Error DBF/1001  Open error: QX1.DBF"},
      {3, "DBF", 1001, "Open error", "   ", "USE", "Error DBF/1001  Open error: USE"},
      {2, "DBF", 1001, {}, {}, " ", "Error DBF/1001"},
      {1, "BASE", 1, "Careful", {}, {}, "Warning BASE/1  Careful"},
      {2,
       {},
       {},
       {},
       {},
       {},
       "Error ???"
       "/???"},
      {0,
       7,
       "12",
       {},
       5,
       "op",
       "Warning ???"
       "/???: op"},
  };
  for (const Case& c : cases) {
    Error e;
    e.severity = c.severity;
    e.subsystem = c.subsystem;
    e.subCode = c.subCode;
    e.description = c.description;
    e.fileName = c.fileName;
    e.operation = c.operation;
    EXPECT_EQ(errors::ERRORMESSAGE(e), c.expected);
  }
}

// A call returns the setting from before it, so the false set by the second call shows up in the
// third. That third call also puts true back for other tests.
TEST(DetailSwitch, StartsTrueAndReportsTheValueBefore) {
  EXPECT_TRUE(errors::LSHOWDETAILERROR());
  EXPECT_TRUE(errors::LSHOWDETAILERROR(false));
  EXPECT_FALSE(errors::LSHOWDETAILERROR(true));
  EXPECT_TRUE(errors::LSHOWDETAILERROR());
}
