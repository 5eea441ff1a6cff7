/*
 * Checks how the runtime reaches its shared tables: the level and folder settings, the
 * registration of new servers in QX1.DBF, the one table that may be open at a time, and calls made
 * while polling. Level and folder have to be set before a call that opens a table, since the path
 * is put together from the folder at that moment. The tests follow the state through the
 * TABLE_OPEN and TABLE_ALIAS slots and compare it with the work areas themselves.
 */
#include "runtime/transport.h"

#include <filesystem>

#include "platform/cp1256.h"
#include "runtime/servers.h"
#include "shared_folder.h"

using namespace runtime;
using platform::operator""_cp1256;
using testing_support::callLog;

class Transport : public testing_support::SharedFolderTest {
 protected:
  // Has to run before the servers are declared: registration happens inside QX_NEWSERVER and uses
  // the level and folder of that moment.
  void shareAtLevel2() {
    QX_SVSL("2");
    QX_SVSP(dir_);
  }
};

TEST_F(Transport, Levels) {
  // The level is the number its text begins with: a leading blank is skipped, a fraction is kept,
  // and text without a number gives 0.
  struct Case {
    Value text;
    double level;
    bool level3;
  } cases[] = {{"2", 2, false}, {" 1", 1, false}, {"x", 0, false}, {"", 0, false}, {"2.5", 2.5, false}};
  for (const auto& c : cases) {
    QX_SVSL(c.text);
    EXPECT_EQ(QX_GVSL(), Value(c.level)) << platform::fieldText(c.text);
    EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(c.level3));
  }
  QX_NEWSERVER("S", "Slave", "0");  // level 3 builds its client in the active server
  // Level 3 is kept as level 2 plus a flag of its own, so QX_GVSL answers 2 here and only
  // LEVEL3_ON tells the two apart.
  QX_SVSL("3");
  EXPECT_EQ(QX_GVSL(), Value(2));
  EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(true));
  QX_SVSL("1");  // the flag stays set
  EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(true));
}

TEST_F(Transport, SharedFolderStoredUnchanged) {
  QX_SVSP("  C:\\x\\ ");
  EXPECT_EQ(QX_GVSP(Value()), Value("  C:\\x\\ "));
}

// The folder does not exist, so an attempt to open a table in it would raise an open error instead
// of passing unnoticed.
TEST_F(Transport, AtLevel1NoTableIsTouched) {
  QX_SVSP("/no/such/folder");
  QX_NEWSERVER("Server1", "Slave", "000");
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));
  EXPECT_EQ(tables::alias(), "");
}

TEST_F(Transport, RegistrationAtLevel2) {
  shareAtLevel2();
  QX_NEWSERVER("Server1", "Slave", "000");
  QX_NEWSERVER("Server2", "Master", "1");
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));  // closed again

  tables::selectFreeArea();
  ASSERT_TRUE(tables::useShared(dir_ + "/QX1.DBF"));
  ASSERT_EQ(tables::recordCount(), 2);
  tables::go(1);
  // Fields read back at full width: 7 characters of name and 57 blanks make 64.
  EXPECT_EQ(tables::read("QX_F1"), Value("Server1" + std::string(57, ' ')));
  EXPECT_EQ(tables::read("QX_F2").text().substr(0, 6), "Slave ");
  tables::go(2);
  EXPECT_EQ(platform::trimmed(tables::read("QX_F1").text()), "Server2");
  EXPECT_EQ(platform::trimmed(tables::read("QX_F3").text()), "1");
}

TEST_F(Transport, RegistrationLockFailure) {
  shareAtLevel2();
  // While the holder has the table locked, the registration cannot add its record. It reports this
  // on the terminal and goes on, so the server exists in memory but not in QX1.DBF.
  testing_support::LockHolder holder(dir_ + "/QX1.DBF");
  ASSERT_TRUE(holder.held());
  QX_NEWSERVER("Server1", "Slave", "000");
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(terminal.lines(), std::vector<std::string>{"Lock Process Failed"});
  EXPECT_EQ(table(Pub::SERVERS).size(), 1u);  // the server exists all the same
  tables::selectFreeArea();
  ASSERT_TRUE(tables::useShared(dir_ + "/QX1.DBF"));
  EXPECT_EQ(tables::recordCount(), 0);
}

TEST_F(Transport, AtMostOneTableOpenThroughOvfile) {
  shareAtLevel2();
  QX_OVFILE("QX2.DBF");
  EXPECT_EQ(sys(Sys::TABLE_ALIAS), Value("QX2"));
  int area = tables::currentArea();
  // Leaving the table's area first makes the return to it by the next call visible.
  tables::selectFreeArea();
  QX_OVFILE("QX1.DBF");  // reaches the table already open
  EXPECT_EQ(tables::currentArea(), area);
  EXPECT_EQ(tables::alias(), "QX2");
  QX_CVFILE();
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));
  EXPECT_EQ(sys(Sys::TABLE_ALIAS), Value(""));
  EXPECT_EQ(tables::alias(), "");
  QX_CVFILE();  // nothing open: nothing happens
}

TEST_F(Transport, FailedOpenIsNotCountedAsOpen) {
  QX_SVSL("2");
  QX_SVSP(dir_ + "/missing");
  // The error carries the system's code, 2 for a file or folder that is not there, and the full
  // path that was tried.
  platform::Error e = tables_test::errorOf([] { QX_OVFILE("QX2.DBF"); });
  EXPECT_EQ(e.genCode, platform::EG_OPEN);
  EXPECT_EQ(e.osCode, 2);
  EXPECT_EQ(e.fileName, Value(dir_ + "/missing/QX2.DBF"));
  {
    tables_test::RecordingHandler handler;  // lets the open take its default
    QX_OVFILE("QX2.DBF");
    EXPECT_EQ(handler.errors.size(), 1u);
  }
  // An open that failed must leave this flag off: with a table marked open, QX_OVFILE only goes
  // back to its area, and the later try would open nothing.
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));
  QX_SVSP(dir_);
  QX_OVFILE("QX2.DBF");  // tried again, and now it opens
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(true));
  EXPECT_EQ(tables::alias(), "QX2");
}

// The program names the folder in Windows-1256; the host's folder has the
// same name in UTF-8. A failure there names it again as the program does.
TEST_F(Transport, AFolderNamedInArabicIsReachedByItsProgramText) {
  const std::string host = dir_ + "/مجلد عربي";
  const std::string text = dir_ + "/" + std::string("مجلد عربي"_cp1256);
  std::filesystem::create_directory(host);
  QX_SVSL("2");
  QX_SVSP(text);
  // The folder is there but still has no table, so the first call fails and shows which spelling
  // of the path the error carries. Once the table is copied in, the same call succeeds.
  platform::Error e = tables_test::errorOf([] { QX_OVFILE("QX2.DBF"); });
  EXPECT_EQ(e.genCode, platform::EG_OPEN);
  EXPECT_EQ(e.osCode, 2);
  EXPECT_EQ(e.fileName, Value(text + "/QX2.DBF"));
  std::filesystem::copy_file(dir_ + "/QX2.DBF", host + "/QX2.DBF");
  QX_OVFILE("QX2.DBF");
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(true));
  EXPECT_EQ(tables::alias(), "QX2");
}

// Folder and file name are joined with a slash, so without a folder the path starts at the root.
TEST_F(Transport, EmptyFolderMeansTheRoot) {
  QX_SVSL("2");
  platform::Error e = tables_test::errorOf([] { QX_OVFILE("NO_SUCH_TABLE.DBF"); });
  EXPECT_EQ(e.fileName, Value("/NO_SUCH_TABLE.DBF"));
}

TEST_F(Transport, CallByAddressReselectsTheHostAreaWhilePolling) {
  tables::selectFreeArea();
  ASSERT_TRUE(tables::useShared(dir_ + "/QX2.DBF"));
  tables::fileLock();
  // With three records, the last append leaves the position on 3; finding it on 2 after the call
  // shows that HOST_RECNO was applied.
  for (int i = 0; i < 3; ++i) tables::append();
  tables::commitAll();
  tables::unlock();
  QX_NEWSERVER("S", "Slave", "0");
  QX_NEWR("LOG(1)", "H");
  sys(Sys::POLLING) = true;
  sys(Sys::HOST_ALIAS) = "QX2";
  sys(Sys::HOST_RECNO) = 2;
  // The call starts from an area without a table, so only the reselection can bring QX2 back.
  tables::selectFreeArea();
  QX_CALLR("H");
  EXPECT_EQ(tables::alias(), "QX2");
  EXPECT_EQ(tables::recno(), 2);
  EXPECT_EQ(callLog().size(), 1u);

  sys(Sys::POLLING) = false;  // outside the poll nothing is reselected
  tables::selectFreeArea();
  QX_CALLR("H");
  EXPECT_EQ(tables::alias(), "");
}
