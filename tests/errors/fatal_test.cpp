// Fatal failures, each in a child process: the log block byte for byte, the
// "Runtime Error" box (answered by the child itself), and exit code 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <regex>

#include "errors/error_log.h"
#include "errors/handler.h"
#include "errors/map_tables.h"
#include "kit/box_watcher.h"
#include "kit/kit.h"
#include "platform/cp1256.h"
#include "platform/eval.h"
#include "platform/frames.h"
#include "runtime/procedures.h"
#include "runtime/servers.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

using platform::Error;
using platform::operator""_cp1256;
using testing::HasSubstr;
using testing_support::BoxWatcher;
using testing_support::inChild;

namespace {

const std::string kCrLf = "\r\n";
const std::string kHead =
    "<HTML><HEAD><TITLE>Runtime Errorlog File<br></TITLE></HEAD><style> body{ font-family: sans-serif;"
    "background-color: #ffffff;font-size: 75%;color: #000000;}h1{font-family: sans-serif;font-size: 150%;"
    "color: #0000cc;font-weight: bold;background-color: #f0f0f0;}.updated{font-family: sans-serif;"
    "color: #cc0000;font-size: 110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: #000000;"
    "font-weight: normal;text-transform: none;text-decoration: none;}</style><BODY>\r\n"
    "<H1 Align=Center>Runtime Errorlog File<br></H1><BR>\r\n"
    "<HR>\r\n";
const std::string kMapped =
    "Called From:  Goal: Main Step: Activate window Resistance: Circuits\\Main\\Main\\Main "
    "Line: 132 ( REYRYO1() , 182 ) \r\n";

Error openError(int osCode) {
  Error e;
  e.genCode = platform::EG_OPEN;
  e.osCode = osCode;
  e.canDefault = true;
  e.subsystem = "DBF";
  e.subCode = 1001;
  e.description = "Open error";
  e.fileName = "QX1.DBF";
  return e;
}

Error noVariable() {
  Error e;
  e.genCode = platform::EG_NOVAR;
  e.subCode = 1003;
  e.description = "Variable does not exist";
  e.operation = "AGE";
  return e;
}

// The program as it runs: started, its tables filled, MAIN calling the
// window procedure by address, which sits in the message loop at line 182
// while btn1's action fails inside ORVEL1.
void failInButtonAction(const std::string& log, const Error& e) {
  BoxWatcher watcher(true);
  errors::ERRORSYS();
  errors::SETERRORLOGFILE(log);
  testing_support::MapTables::application().load();
  platform::Frame main("MAIN");
  platform::Frame callr("QX_CALLR");
  platform::Frame window("REYRYO1");
  window.line(60);
  QPushButton* button = nullptr;
  auto clickBtn1 = [&button] {
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
  };
  kit::DEFINEWINDOW(
      {.name = "win1", .place = {10, 10, 527, 475}, .onInit = kit::Callback("REYRYO1", clickBtn1), .main = true});
  auto failInOrvel1 = [e] {
    platform::Frame orvel("ORVEL1");
    orvel.line(3);
    platform::raise(e);
  };
  button = qobject_cast<QPushButton*>(kit::widget(kit::DEFINEOWNERBUTTON(
      {.name = "btn1", .place = {368, 281, 100, 30}, .action = kit::Callback("REYRYO1", failInOrvel1)})));
  kit::ENDWINDOW();
  window.line(182);
  kit::ACTIVATEWINDOW({"win1"}, false);
}

std::string dateLine() {
  std::time_t now = std::time(nullptr);
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%y", std::localtime(&now));
  return buf;
}

class Fatal : public ::testing::Test {
 protected:
  std::string log() const { return folder_.path("ErrorLog.htm"); }

  // The log with its date lines checked (today's date, the time as
  // hh:mm:ss) and written as "Date: D  Time: T".
  std::string readLog() const { return readLog(log()); }
  static std::string readLog(const std::string& path) {
    std::string text = testing_support::fileText(path);
    static const std::regex date("Date: (\\d\\d/\\d\\d/\\d\\d)  Time: ([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d");
    std::string today = dateLine();
    for (std::sregex_iterator i(text.begin(), text.end(), date), end; i != end; ++i) {
      EXPECT_EQ((*i)[1].str(), today);
    }
    return std::regex_replace(text, date, "Date: D  Time: T");
  }

  std::filesystem::path folder() const { return std::filesystem::path(log()).parent_path(); }

  // open_table_program copied into a folder and run there on a table.
  static testing_support::ChildEnd runCopy(const std::filesystem::path& bin, const std::string& table) {
    std::filesystem::create_directories(bin);
    const std::string program = (bin / "open_table_program").string();
    std::filesystem::copy_file(QX_OPEN_TABLE_PROGRAM, program, std::filesystem::copy_options::skip_existing);
    return inChild([&] { execl(program.c_str(), program.c_str(), table.c_str(), nullptr); });
  }

  static std::string block(const std::string& t, const std::string& frames) {
    return "<p class=\"updated\">Date: D  Time: T<BR>\r\n" + t + "</p><BR>\r\n" + "Error Details:\r\n<BR>\r\n" +
           frames + "<HR>\r\n</BODY></HTML>";
  }

 private:
  testing_support::TempFolder folder_;
};

}  // namespace

TEST_F(Fatal, LogsShowsAndEndsWithExitCodeZero) {
  auto end = inChild([&] { failInButtonAction(log(), openError(2)); });
  EXPECT_TRUE(end.exitedWith(0)) << end.status << end.errors;

  // Frames from the failing one outward: ORVEL1, the button's callback,
  // REYRYO1 (mapped), QX_CALLR, MAIN.
  std::string t = "Error DBF/1001  Open error: QX1.DBF (DOS Error 2)";
  std::string frames = "<BR>\r\n<BR>\r\n" + kMapped + "<BR>\r\n" + "<BR>\r\n<BR>\r\n";
  EXPECT_EQ(readLog(), kHead + block(t, frames));
  EXPECT_THAT(end.errors, HasSubstr(BoxWatcher::boxLine("Runtime Error", t + "\r\n\r\nError Details:\r\n" + kMapped)));
}

TEST_F(Fatal, ALaterFailureAppendsItsBlockAfterTheFirst) {
  ASSERT_TRUE(inChild([&] { failInButtonAction(log(), openError(2)); }).exitedWith(0));
  ASSERT_TRUE(inChild([&] { failInButtonAction(log(), noVariable()); }).exitedWith(0));
  std::string frames = "<BR>\r\n<BR>\r\n" + kMapped + "<BR>\r\n" + "<BR>\r\n<BR>\r\n";
  EXPECT_EQ(readLog(), kHead + block("Error DBF/1001  Open error: QX1.DBF (DOS Error 2)", frames) +
                           block("Error BASE/1003  Variable does not exist: AGE", frames));
}

TEST_F(Fatal, OpenErrorWithoutADefaultIsFatalEvenForASharingConflict) {
  Error e = openError(platform::kOsSharingViolation);
  e.canDefault = false;
  auto end = inChild([&] {
    BoxWatcher watcher(true);
    errors::ERRORSYS();
    errors::SETERRORLOGFILE(log());
    platform::raise(e);
  });
  EXPECT_TRUE(end.exitedWith(0));
  std::string t = "Error DBF/1001  Open error: QX1.DBF (DOS Error 32)";
  EXPECT_THAT(end.errors, HasSubstr(BoxWatcher::boxLine("Runtime Error", t + "\r\n\r\nError Details:\r\n")));
  EXPECT_EQ(readLog(), kHead + block(t, ""));
}

TEST_F(Fatal, ALogThatCannotBeCreatedHasItsOwnBoxFirst) {
  std::string missing = log() + "/no/such/folder/ErrorLog.htm";
  auto end = inChild([&] {
    BoxWatcher watcher(true);
    errors::ERRORSYS();
    errors::SETERRORLOGFILE(missing);
    platform::raise(noVariable());
  });
  EXPECT_TRUE(end.exitedWith(0));
  std::string t = "Error BASE/1003  Variable does not exist: AGE";
  size_t own = end.errors.find(BoxWatcher::boxLine("Error", "Can`t open errorlog file " + missing));
  size_t runtime = end.errors.find(BoxWatcher::boxLine("Runtime Error", t + "\r\n\r\nError Details:\r\n"));
  ASSERT_NE(own, std::string::npos) << end.errors;
  ASSERT_NE(runtime, std::string::npos) << end.errors;
  EXPECT_LT(own, runtime);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(Fatal, BeforeStartUpNothingIsLoggedOrMapped) {
  auto end = inChild([&] {
    // The state of a process in which neither the kit's INIT nor QX_ON ran.
    kit::state() = {};
    for (runtime::Pub p :
         {runtime::Pub::RESISTANCES, runtime::Pub::ESRES, runtime::Pub::ESGOAL, runtime::Pub::ESSTEP}) {
      runtime::pub(p) = false;
    }
    BoxWatcher watcher(true);
    platform::installErrorHandler(errors::DEFERROR, "ERRORSYS");
    platform::Frame window("REYRYO1");
    window.line(182);
    platform::raise(noVariable());
  });
  EXPECT_TRUE(end.exitedWith(0));
  std::string t = "Error BASE/1003  Variable does not exist: AGE";
  EXPECT_THAT(end.errors, HasSubstr(BoxWatcher::boxLine("Runtime Error", t + "\r\n\r\nError Details:\r\n")));
  EXPECT_THAT(end.errors, testing::Not(HasSubstr("[box Error]")));
}

// A binding that calls its own address: the call that would go too deep is
// refused, and the error is logged and shown like any other.
TEST_F(Fatal, EndlessRecursionIsLoggedAsTheCallDepthExceeded) {
  auto end = inChild([&] {
    BoxWatcher watcher(true);
    errors::ERRORSYS();
    errors::SETERRORLOGFILE(log());
    runtime::registerRuntimeProcedures();
    runtime::QX_ON();
    runtime::QX_NEWSERVER("S1", "Slave", "0");
    runtime::QX_NEWR("QX_CALLR('R')", "R");
    platform::evaluate("QX_CALLR('R')");
  });
  EXPECT_TRUE(end.exitedWith(0)) << end.status << end.errors;
  // The refused call is named: QX_CALLR, or the text that calls it.
  const std::string t = "Error BASE/1300  Call depth exceeded: QX_CALLR";
  EXPECT_THAT(end.errors, HasSubstr("[box Runtime Error]" + t));
  EXPECT_THAT(readLog(), HasSubstr("<BR>\r\n" + t));
}

TEST_F(Fatal, TheKitsOwnFailuresAreLoggedAndShownAlike) {
  auto end = inChild([&] {
    BoxWatcher watcher(true);
    errors::ERRORSYS();
    errors::SETERRORLOGFILE(log());
    kit::DOMETHOD("no\"such\"&<window>", "Release");
  });
  EXPECT_TRUE(end.exitedWith(0));
  EXPECT_THAT(end.errors,
              HasSubstr(BoxWatcher::boxLine("Runtime Error", "Window not defined: no\"such\"&<window>")));
  EXPECT_EQ(readLog(),
            kHead + "Window not defined: no&quot;such&quot;&amp;&lt;window&gt;<BR>\r\n<HR>\r\n</BODY></HTML>");
}

// A program of its own, started from a copy in a folder whose name holds a
// "\", fails on a table in a folder named as markup: the log is beside the
// copy, and the name stands in it as text while the box shows it as it is.
TEST_F(Fatal, TheLogIsBesideTheExecutableWithOutsideNamesAsText) {
  const std::filesystem::path bin = folder() / "back\\slash";
  const std::filesystem::path markup = folder() / "<img src=x onerror=alert(1)>";
  std::filesystem::create_directories(markup);
  const std::string table = (markup / "QX1.DBF").string();

  auto end = runCopy(bin, table);
  EXPECT_TRUE(end.exitedWith(0)) << end.status << end.errors;

  const std::string shown = "Error DBF/1021  Open error: " + table + " (DOS Error 2)";
  EXPECT_THAT(end.errors, HasSubstr(BoxWatcher::boxLine("Runtime Error", shown + "\r\n\r\nError Details:\r\n")));
  const std::string logged = "Error DBF/1021  Open error: " + folder().string() +
                             "/&lt;img src=x onerror=alert(1)&gt;/QX1.DBF (DOS Error 2)";
  EXPECT_EQ(readLog((bin / "ErrorLog.htm").string()), kHead + block(logged, ""));
}

// Names from the host are UTF-8; in the boxes and the log they stand as the
// program's own texts, in Windows-1256. A folder named in Arabic holds the
// program and the missing table; then its log cannot be made either.
TEST_F(Fatal, AFolderNamedInArabicIsShownAndLoggedInWindows1256) {
  const std::filesystem::path bin = folder() / "مجلد عربي";
  const std::string named = folder().string() + "/" + std::string("مجلد عربي"_cp1256);
  const std::string shown = "Error DBF/1021  Open error: " + named + "/QX1.DBF (DOS Error 2)";

  auto end = runCopy(bin, (bin / "QX1.DBF").string());
  EXPECT_TRUE(end.exitedWith(0)) << end.status << end.errors;
  EXPECT_THAT(end.errors, HasSubstr(BoxWatcher::boxLine("Runtime Error", shown + "\r\n\r\nError Details:\r\n")));
  EXPECT_EQ(readLog((bin / "ErrorLog.htm").string()), kHead + block(shown, ""));

  // A log whose folder is missing cannot be created.
  std::filesystem::remove(bin / "ErrorLog.htm");
  std::filesystem::create_symlink("missing/ErrorLog.htm", bin / "ErrorLog.htm");
  end = runCopy(bin, (bin / "QX1.DBF").string());
  EXPECT_TRUE(end.exitedWith(0)) << end.status << end.errors;
  EXPECT_THAT(end.errors, HasSubstr(BoxWatcher::boxLine("Error", "Can`t open errorlog file " + named + "/ErrorLog.htm")));
  EXPECT_THAT(end.errors, HasSubstr(BoxWatcher::boxLine("Runtime Error", shown + "\r\n\r\nError Details:\r\n")));
}
