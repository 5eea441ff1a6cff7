// Work areas: which one is current, aliases, and what closing writes.
#include "tables_fixture.h"

namespace tables_test {
namespace {

using platform::Value;

constexpr tables::FieldSpec kOther[] = {{"TEXT", 4}};

using WorkAreasTest = TablesTest;

TEST_F(WorkAreasTest, AreasAreFoundByNumberAndAlias) {
  std::string notes = makeTable("notes.dbf", kNotes, {"one"});
  std::string other = makeTable("Other.Table.DBF", kOther, {"x"});
  EXPECT_EQ(tables::selectFreeArea(), 1);
  ASSERT_TRUE(tables::useShared(notes));
  EXPECT_EQ(tables::selectFreeArea(), 2);
  ASSERT_TRUE(tables::useShared(other));
  EXPECT_EQ(tables::alias(), "OTHER.TABLE");

  for (int ignored : {0, -1, tables::kWorkAreas + 1}) {
    tables::selectArea(ignored);
    EXPECT_EQ(tables::currentArea(), 2) << ignored;
  }
  EXPECT_FALSE(tables::selectAlias("NONE"));
  EXPECT_EQ(tables::currentArea(), 2);
  EXPECT_TRUE(tables::selectAlias(" notes "));
  EXPECT_EQ(tables::currentArea(), 1);
  EXPECT_EQ(tables::read("NAME"), Value("one  "));

  tables::closeArea();
  EXPECT_EQ(tables::alias(), "");
  EXPECT_FALSE(tables::selectAlias("NOTES"));
  EXPECT_EQ(tables::selectFreeArea(), 1);
  tables::selectArea(2);
  ASSERT_TRUE(tables::useShared(notes));  // takes the place of what the area held
  EXPECT_EQ(tables::alias(), "NOTES");
  EXPECT_FALSE(tables::selectAlias("OTHER.TABLE"));
}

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
    all ? tables::closeAll() : (tables::closeArea(), tables::selectArea(1), tables::closeArea());

    openFree(notes);
    EXPECT_TRUE(tables::fileLock());
    EXPECT_EQ(tables::read("NOTE"), Value(all ? "by all  " : "by area "));
    openFree(other);
    EXPECT_TRUE(tables::fileLock());
    EXPECT_EQ(tables::recordCount(), all ? 3 : 2);
    tables::go(tables::recordCount());
    EXPECT_EQ(tables::read("TEXT"), Value(all ? "all " : "area"));
    tables::closeAll();
  }
}

}  // namespace
}  // namespace tables_test
