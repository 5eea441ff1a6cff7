// Broken tables, bad calls and the two failures that take a default.
#include <functional>

#include "runtime/tables/locks.h"
#include "runtime/tables/shared_tables.h"
#include "tables_fixture.h"

namespace tables_test {
namespace {

using platform::Error;
using platform::Value;

// Every test gets a fresh table and a copy of its bytes, so a refused call can be checked for
// leaving the file exactly as it was.
class TableErrorsTest : public TablesTest {
 protected:
  // A table of two records: "one" and "two".
  void SetUp() override {
    table_ = makeTable("NOTES.DBF", kNotes, {"one", "two"});
    good_ = fileBytes(table_);
  }
  std::string table_;
  std::string good_;
};

struct BrokenFile {
  const char* what;
  std::function<void(std::string&)> breakIt;
};

// Table headers store numbers with the low byte first: 5000 is 0x1388, so 0x88 goes to the given
// position and 0x13 to the one after.
void put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Each entry breaks one rule of the file format. In the header the record count starts at byte 4,
// the header length at 8 and the record length at 10; the first field's description begins at byte
// 32, with its width 16 bytes further on. A count of 10 contradicts the two records the file
// holds.
const BrokenFile kBrokenFiles[] = {
    {"text file", [](std::string& b) { b = "This is a letter, not a table at all, and it is long enough.\n"; }},
    {"empty file", [](std::string& b) { b.clear(); }},
    {"header cut short", [](std::string& b) { b.resize(20); }},
    {"fields cut off", [](std::string& b) { b.resize(50); }},
    {"header length beyond the file", [](std::string& b) { put16(b, 8, 5000); }},
    {"header length too small", [](std::string& b) { put16(b, 8, 10); }},
    {"terminator missing", [](std::string& b) { b[kNotesHeader - 1] = 'X'; }},
    {"field of no width", [](std::string& b) { b[32 + 16] = 0; }},
    {"record length disagrees", [](std::string& b) { put16(b, 10, 20); }},
    {"count beyond the file", [](std::string& b) { b[4] = 10; }},
    {"last record cut off", [](std::string& b) { b.resize(b.size() - 8); }},
};

TEST_F(TableErrorsTest, BrokenFilesAreNotOpened) {
  for (const BrokenFile& broken : kBrokenFiles) {
    SCOPED_TRACE(broken.what);
    // Opened whole just before: what the engine knows of its structure
    // must not let the broken file through.
    writeBytes(table_, good_);
    ASSERT_TRUE(tables::useShared(table_));
    tables::closeArea();
    std::string bytes = good_;
    broken.breakIt(bytes);
    writeBytes(table_, bytes);

    Error e = errorOf([&] { tables::useShared(table_); });
    EXPECT_EQ(e.genCode, platform::EG_CORRUPTION);
    EXPECT_EQ(e.fileName, Value(table_));
    EXPECT_EQ(tables::alias(), "");
    {
      // The first attempt looked at the error itself. This one has a handler that lets the program
      // go on, and the open must then return false after a single error, with no table left in the
      // area.
      RecordingHandler handler;
      EXPECT_FALSE(tables::useShared(table_));
      EXPECT_EQ(handler.errors.size(), 1u);
    }
    EXPECT_EQ(tables::alias(), "");
    // A refused open must not repair or otherwise touch the broken file.
    EXPECT_EQ(fileBytes(table_), bytes);
  }
}

TEST_F(TableErrorsTest, MissingFileIsAnOpenErrorWithItsOsCode) {
  std::string missing = path("NONE.DBF");
  Error e = errorOf([&] { tables::useShared(missing); });
  EXPECT_EQ(e.genCode, platform::EG_OPEN);
  // Code 2 is the system's "no such file", passed on so that a handler can tell a missing file
  // from one that is in use.
  EXPECT_EQ(e.osCode, 2);
  EXPECT_EQ(e.fileName, Value(missing));
  EXPECT_EQ(e.subsystem, Value("DBF"));
  RecordingHandler handler;
  EXPECT_FALSE(tables::useShared(missing));
  EXPECT_EQ(tables::alias(), "");
}

struct BadCall {
  const char* what;
  std::function<void()> call;
  int genCode;
  // The name is expected both in the error's operation and within its description. An empty text
  // would pass the second check, since it is found in any string.
  const char* operation;  // the field named, "" for none
};

const BadCall kBadCalls[] = {
    {"read of an unknown field", [] { tables::read("NOPE"); }, platform::EG_NOVAR, "NOPE"},
    {"write of an unknown field",
     [] {
       // The lock is taken first, so the only thing wrong with the write is the field name.
       // Without it the missing lock could be the error reported.
       tables::fileLock();
       tables::assign("NOPE", "x");
     },
     platform::EG_NOVAR, "NOPE"},
    {"write without a lock", [] { tables::assign("NOTE", "x"); }, platform::EG_UNLOCKED, "NOTE"},
    {"write after unlock",
     [] {
       tables::recordLock();
       tables::unlock();
       tables::assign("NAME", "x");
     },
     platform::EG_UNLOCKED, "NAME"},
    {"delete mark without a lock", [] { tables::deleteMark(); }, platform::EG_UNLOCKED, "DELETE"},
    {"write of a number",
     [] {
       // With the record locked, the refusal can only come from the value: a number is not
       // accepted for the field NOTE.
       tables::recordLock();
       tables::assign("NOTE", 5);
     },
     platform::EG_DATATYPE, "NOTE"},
};

TEST_F(TableErrorsTest, BadCallsNameTheFileAndFieldAndWriteNothing) {
  for (const BadCall& bad : kBadCalls) {
    SCOPED_TRACE(bad.what);
    ASSERT_TRUE(tables::useShared(table_));
    Error e = errorOf(bad.call);
    EXPECT_EQ(e.genCode, bad.genCode);
    EXPECT_EQ(e.fileName, Value(table_));
    EXPECT_EQ(e.operation, Value(bad.operation));
    EXPECT_NE(e.description.text().find(bad.operation), std::string::npos) << e.description.text();
    {
      RecordingHandler handler;
      // The same call is made again, now with a handler that lets it continue, and must raise
      // exactly one error.
      bad.call();
      EXPECT_EQ(handler.errors.size(), 1u);
    }
    // Closing comes before the comparison, so a change that reaches the file only at the close
    // would be noticed too.
    tables::closeAll();
    EXPECT_EQ(fileBytes(table_), good_);
  }
}

TEST_F(TableErrorsTest, CreatingLeavesAnExistingTableAlone) {
  // The structure given differs from that of the existing table, so creating it anyway would
  // destroy the records. The file must be refused and keep its bytes.
  Error e = errorOf([&] { tables::createTable(table_, tables::kMessageFields); });
  EXPECT_EQ(e.genCode, platform::EG_CREATE);
  EXPECT_EQ(e.fileName, Value(table_));
  EXPECT_EQ(fileBytes(table_), good_);
}

TEST_F(TableErrorsTest, HandlerMayCloseEveryTableWhileAnErrorIsRaised) {
  // As the error reporter does before it ends the process.
  ASSERT_TRUE(tables::useShared(table_));
  int raised = 0;
  platform::installErrorHandler(
      [&](const Error&) {
        ++raised;
        tables::closeAll();
        return Value(false);
      },
      "TEST");
  // No lock is held, so this write raises the unlocked error and the handler closes the table in
  // the middle of the call. When the handler returns, assign must not go on using the area it
  // started with.
  tables::assign("NAME", "x");
  platform::removeErrorHandler();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(tables::alias(), "");
  EXPECT_EQ(fileBytes(table_), good_);
}

TEST_F(TableErrorsTest, AreaWithoutATable) {
  ASSERT_EQ(tables::alias(), "");
  // Reading and appending need a table and raise an error without one. Count and record number are
  // simply 0, and committing, unlocking and closing do nothing, so clean-up code may call them at
  // any time.
  EXPECT_EQ(errorOf([] { tables::read("NAME"); }).genCode, platform::EG_NOTABLE);
  EXPECT_EQ(errorOf([] { tables::append(); }).genCode, platform::EG_NOTABLE);
  EXPECT_EQ(tables::recordCount(), 0);
  EXPECT_EQ(tables::recno(), 0);
  // An area without a table reports "" as its alias, yet "" must not select such an area.
  EXPECT_FALSE(tables::selectAlias(""));
  tables::commitAll();
  tables::unlock();
  tables::closeArea();
}

TEST_F(TableErrorsTest, FileCutShortAfterTheOpenIsNotReadPastItsEnd) {
  ASSERT_TRUE(tables::useShared(table_));
  // The cut is made by path while the table stays open. Only five bytes are left after the header,
  // so not even record 1 is complete.
  ASSERT_EQ(truncate(table_.c_str(), static_cast<off_t>(kNotesHeader + 5)), 0);
  Error e = errorOf([] {
    tables::go(2);
    tables::read("NAME");
  });
  EXPECT_EQ(e.genCode, platform::EG_CORRUPTION);
  EXPECT_EQ(e.fileName, Value(table_));
  RecordingHandler handler;
  tables::go(1);
  // When the handler lets the read go on, it yields blanks in the width of the field instead of
  // whatever lies past the end of the file.
  EXPECT_EQ(tables::read("NAME"), Value("     "));
}

// Another program cuts the table from 10 records to 5 while this open has
// it, leaving the count as it was or lowering it to what the file holds. A
// record lock on a record the file no longer holds is refused with the
// corruption error, and an append never fills the gap: while the count is
// beyond the file it is refused, as an open would refuse the file, and
// otherwise it goes where the file ends.
struct Cut {
  const char* what;
  bool countLowered;
};

TEST_F(TableErrorsTest, AFileCutShortUnderAnOpenTableIsNeverFilled) {
  for (const Cut& cut : {Cut{"count left at 10", false}, Cut{"count lowered to 5", true}}) {
    SCOPED_TRACE(cut.what);
    std::string table = makeTable("TEN.DBF", kNotes, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    ASSERT_TRUE(tables::useShared(table));
    // Record 8 exists when the table is opened but lies beyond the cut, which leaves five records.
    // The lock attempted below is therefore on a record the file no longer has.
    tables::go(8);
    // The shortened file is itself well formed: header, five whole records and the end mark 0x1A.
    // Only the count in byte 4 decides whether it contradicts its length.
    std::string bytes = fileBytes(table).substr(0, kNotesHeader + 5 * kNotesRecord) + '\x1A';
    if (cut.countLowered) bytes[4] = 5;
    writeBytes(table, bytes);
    {
      RecordingHandler handler;
      EXPECT_FALSE(tables::recordLock());
      ASSERT_EQ(handler.errors.size(), 1u);
      EXPECT_EQ(handler.errors[0].genCode, platform::EG_CORRUPTION);
      EXPECT_EQ(handler.errors[0].fileName, Value(table));
    }
    tables::go(1);
    EXPECT_TRUE(tables::recordLock()) << "a record the file holds";
    tables::unlock();
    RecordingHandler handler;
    bool appended = tables::append();
    // After a refused append this write must neither land in another record nor raise a second
    // error, which the checks on the handler and the bytes confirm.
    tables::assign("NAME", "new");
    tables::closeArea();
    if (!cut.countLowered) {
      EXPECT_FALSE(appended);
      ASSERT_EQ(handler.errors.size(), 1u);
      EXPECT_EQ(handler.errors[0].genCode, platform::EG_CORRUPTION);
      EXPECT_EQ(fileBytes(table), bytes) << "nothing written";
    } else {
      EXPECT_TRUE(appended);
      EXPECT_TRUE(handler.errors.empty());
      std::string after = fileBytes(table);
      // The new record takes the place of the old end mark and a new mark follows: six records and
      // one byte after the header. The record itself begins with a blank, the sign that it is not
      // deleted, then "new" padded to five.
      EXPECT_EQ(after.size(), kNotesHeader + 6 * kNotesRecord + 1);
      EXPECT_EQ(after[4], 6);
      EXPECT_EQ(after.substr(kNotesHeader + 5 * kNotesRecord, 6), " new  ");
    }
    std::remove(table.c_str());
  }
}

TEST_F(TableErrorsTest, OpenThatMeetsAnExclusiveUseTakesItsDefault) {
  // Another program's exclusive use holds the sentinel for writing.
  int other = open(table_.c_str(), O_RDWR);
  // This lock conflicts with the open below although both are in one process, so locks here belong
  // to the open file and not to the process.
  ASSERT_EQ(tables::locks::tryLock(other, tables::locks::Kind::Write, tables::locks::kSentinel, 1), 0);
  {
    RecordingHandler handler;
    EXPECT_FALSE(tables::useShared(table_));
    ASSERT_EQ(handler.errors.size(), 1u);
    const Error& e = handler.errors[0];
    EXPECT_EQ(e.genCode, platform::EG_OPEN);
    EXPECT_EQ(e.osCode, platform::kOsSharingViolation);
    EXPECT_TRUE(e.canDefault);
    EXPECT_EQ(e.fileName, Value(table_));
    EXPECT_EQ(tables::alias(), "");
  }
  // Closing the descriptor gives up the lock, so the table can be opened next.
  close(other);
  // And while the table is open, an exclusive use cannot begin.
  ASSERT_TRUE(tables::useShared(table_));
  other = open(table_.c_str(), O_RDWR);
  EXPECT_NE(tables::locks::tryLock(other, tables::locks::Kind::Write, tables::locks::kSentinel, 1), 0);
  close(other);
}

TEST_F(TableErrorsTest, FailedAppendLockLeavesTheCurrentRecordAlone) {
  openFree(table_);
  tables::go(2);
  ASSERT_TRUE(tables::recordLock());  // keeps the appender from its file lock
  // The same table is now open in a second area, with a record pointer and locks of its own. The
  // lock on record 2 stays with the first area and blocks the append made from here.
  openFree(table_);
  tables::go(1);
  ASSERT_TRUE(tables::recordLock());
  {
    RecordingHandler handler;
    EXPECT_FALSE(tables::append());
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].genCode, platform::EG_APPENDLOCK);
    EXPECT_TRUE(handler.errors[0].canDefault);
    EXPECT_EQ(handler.errors[0].fileName, Value(table_));
  }
  // The failed append must not move to the end position or count a record that was never written.
  EXPECT_EQ(tables::recno(), 1);
  EXPECT_EQ(tables::recordCount(), 2);
  // The writes meant for the record that was not appended go nowhere, though
  // record 1 is locked.
  tables::assign("NAME", "LOST");
  tables::deleteMark();
  tables::commitAll();
  tables::unlock();
  EXPECT_EQ(tables::read("NAME"), Value("one  "));
  tables::closeAll();
  EXPECT_EQ(fileBytes(table_), good_);
}

}  // namespace
}  // namespace tables_test
