// Work areas: which one is current, aliases, and what closing writes.
#include <string>
#include <vector>

#include "tables_fixture.h"

namespace tables_test {
namespace {

using platform::Value;

// Four characters wide: "area" fills the field, while "all" reads back with one blank behind it.
constexpr tables::FieldSpec kOther[] = {{"TEXT", 4}};

using WorkAreasTest = TablesTest;

// Notes gets area 1 and Other area 2. An alias is the file name in capitals without its last
// extension, so the inner dot of Other.Table.DBF stays.
TEST_F(WorkAreasTest, AreasAreFoundByNumberAndAlias) {
  std::string notes = makeTable("notes.dbf", kNotes, {"one"});
  std::string other = makeTable("Other.Table.DBF", kOther, {"x"});
  EXPECT_EQ(tables::selectFreeArea(), 1);
  ASSERT_TRUE(tables::useShared(notes));
  EXPECT_EQ(tables::selectFreeArea(), 2);
  ASSERT_TRUE(tables::useShared(other));
  EXPECT_EQ(tables::alias(), "OTHER.TABLE");

  // Zero, a negative number and the first number past the last area are all ignored: area 2 stays
  // current, and no error comes up.
  for (int ignored : {0, -1, tables::kWorkAreas + 1}) {
    tables::selectArea(ignored);
    EXPECT_EQ(tables::currentArea(), 2) << ignored;
  }
  EXPECT_FALSE(tables::selectAlias("NONE"));
  EXPECT_EQ(tables::currentArea(), 2);
  // Blanks around the alias and its letter case do not count, whereas the failed search above left
  // the current area as it was.
  EXPECT_TRUE(tables::selectAlias(" notes "));
  EXPECT_EQ(tables::currentArea(), 1);
  EXPECT_EQ(tables::read("NAME"), Value("one  "));

  tables::closeArea();
  EXPECT_EQ(tables::alias(), "");
  EXPECT_FALSE(tables::selectAlias("NOTES"));
  // The lowest free number is taken, so area 1 comes back although area 2 is still in use.
  EXPECT_EQ(tables::selectFreeArea(), 1);
  tables::selectArea(2);
  ASSERT_TRUE(tables::useShared(notes));  // takes the place of what the area held
  EXPECT_EQ(tables::alias(), "NOTES");
  EXPECT_FALSE(tables::selectAlias("OTHER.TABLE"));
}

// Both rounds work on the same two files, so what the first round wrote is still there in the
// second.
TEST_F(WorkAreasTest, ClosingWritesPendingChangesAndReleasesLocks) {
  std::string notes = makeTable("NOTES.DBF", kNotes, {"one", "two"});
  std::string other = makeTable("OTHER.DBF", kOther, {"x"});
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "close all" : "close area");
    openFree(notes);
    tables::go(1);
    ASSERT_TRUE(tables::recordLock());
    tables::assign("NOTE", all ? "by all" : "by area");
    openFree(other);
    ASSERT_TRUE(tables::fileLock());
    ASSERT_TRUE(tables::append());
    tables::assign("TEXT", all ? "all" : "area");
    // closeArea ends the current area alone, here the one of OTHER.DBF; the notes in area 1 must
    // be selected and closed by a second call.
    all ? tables::closeAll() : (tables::closeArea(), tables::selectArea(1), tables::closeArea());

    openFree(notes);
    EXPECT_TRUE(tables::fileLock());
    EXPECT_EQ(tables::read("NOTE"), Value(all ? "by all  " : "by area "));
    openFree(other);
    EXPECT_TRUE(tables::fileLock());
    // One record from makeTable and one append a round: 2 after the first round, 3 after the
    // second.
    EXPECT_EQ(tables::recordCount(), all ? 3 : 2);
    tables::go(tables::recordCount());
    EXPECT_EQ(tables::read("TEXT"), Value(all ? "all " : "area"));
    tables::closeAll();
  }
}

// More records than one read of a scan takes (64 KiB of 14-byte records).
TEST_F(WorkAreasTest, AScanPassesOverRecordsInOrderUntilOneIsAskedFor) {
  // 65536 / 14 gives 4681 whole records a read, so record 6000 lies in the second read and the
  // full scan needs a third. The five digits of 10000 just fill NAME.
  constexpr int kCount = 10000;
  std::string notes = makeTable("NOTES.DBF", kNotes);
  openFree(notes);
  ASSERT_TRUE(tables::fileLock());
  for (int n = 1; n <= kCount; ++n) {
    ASSERT_TRUE(tables::append());
    tables::assign("NAME", std::to_string(n));
  }
  tables::closeArea();
  openFree(notes);
  std::vector<double> seen;  // the current record as each one is looked at, by its field
  // Builds a condition that notes the number in NAME and holds at the wanted one. No record is
  // named 0, so until(0) lets a scan run to its end.
  auto until = [&](double wanted) {
    return [&seen, wanted] {
      seen.push_back(std::stod(tables::read("NAME").text()));
      return seen.back() == wanted;
    };
  };
  // Emptying the list afterwards makes each check cover only the scans since the one before; a
  // range from 1 to 0 expects that no record was looked at.
  auto expectSeen = [&](double from, double to) {
    std::vector<double> expected;
    for (double n = from; n <= to; ++n) expected.push_back(n);
    EXPECT_EQ(seen, expected);
    seen.clear();
  };
  // The first argument is the record to start after, the second the last one to look at; the
  // result is the record where the scan stopped.
  EXPECT_EQ(tables::scan(0, kCount, until(6000)), 6000);
  EXPECT_EQ(tables::recno(), 6000);
  EXPECT_EQ(tables::read("NAME"), Value("6000 "));
  expectSeen(1, 6000);
  EXPECT_EQ(tables::scan(6000, kCount, until(0)), kCount);
  EXPECT_EQ(tables::recno(), kCount);
  expectSeen(6001, kCount);
  EXPECT_EQ(tables::scan(9998, kCount + 50, until(0)), kCount) << "the count at most";
  expectSeen(9999, kCount);
  for (double after : {double(kCount), kCount + 5.0}) {
    EXPECT_EQ(tables::scan(after, kCount + 10, until(0)), after) << "nothing after it: never back";
    expectSeen(1, 0);
  }
  EXPECT_EQ(tables::recno(), kCount);
  // A record locked after a scan is read again under its lock.
  EXPECT_EQ(tables::scan(0, 1, until(0)), 1);
  expectSeen(1, 1);
  // The same file in a second area: its change to record 1 reaches the disk on closing, while area
  // 1 still stands on that record as its scan read it.
  openFree(notes);
  tables::go(1);
  ASSERT_TRUE(tables::recordLock());
  tables::assign("NOTE", "new");
  tables::closeArea();
  tables::selectArea(1);
  ASSERT_TRUE(tables::recordLock());
  EXPECT_EQ(tables::read("NOTE"), Value("new     "));
  tables::closeAll();
  // A read that fails ends the scan before its records, at the end position.
  openFree(notes);
  // The file now ends after record 7000, though 10000 records were counted. The scan returns the
  // last record it looked at, but the current position goes to 10001, where fields read as blanks.
  ASSERT_EQ(truncate(notes.c_str(), static_cast<off_t>(kNotesHeader + 7000 * kNotesRecord)), 0);
  RecordingHandler handler;
  double reached = tables::scan(0, kCount, until(0));
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, 7000);
  expectSeen(1, reached);
  ASSERT_EQ(handler.errors.size(), 1u);
  EXPECT_EQ(handler.errors[0].genCode, platform::EG_CORRUPTION);
  EXPECT_EQ(tables::recno(), kCount + 1);
  EXPECT_EQ(tables::read("NAME"), Value("     "));
}

}  // namespace
}  // namespace tables_test
