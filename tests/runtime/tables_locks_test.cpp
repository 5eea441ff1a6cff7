// File and record locks between two opens, in two processes or in one, and
// what another open sees of an append.
#include "platform/text.h"
#include "tables_fixture.h"

namespace tables_test {
namespace {

using platform::Value;

constexpr tables::FieldSpec kItems[] = {{"ITEM", 10}};

enum class Lock { File, Record1, Record2 };

bool take(Lock lock) {
  if (lock == Lock::File) return tables::fileLock();
  tables::go(lock == Lock::Record1 ? 1 : 2);
  return tables::recordLock();
}

const char* name(Lock lock) { return lock == Lock::File ? "file" : lock == Lock::Record1 ? "record 1" : "record 2"; }

struct LockCase {
  Lock held;
  Lock tried;
  bool granted;
};

constexpr LockCase kLockCases[] = {
    {Lock::File, Lock::File, false},       {Lock::File, Lock::Record1, false},
    {Lock::Record1, Lock::File, false},    {Lock::Record1, Lock::Record1, false},
    {Lock::Record1, Lock::Record2, true},
};

class LocksTest : public TablesTest {
 protected:
  void SetUp() override { table_ = makeTable("ITEMS.DBF", kItems, {"one", "two"}); }
  std::string table_;
};

// The holder takes its lock in another area of this process, or in a child.
class Holder {
 public:
  Holder(const std::string& table, Lock lock, bool inChild) : inChild_(inChild) {
    if (!inChild) {
      area_ = tables::selectFreeArea();
      held_ = tables::useShared(table) && take(lock);
      return;
    }
    pid_ = spawn([&] {
      tables::selectFreeArea();
      if (!tables::useShared(table) || !take(lock)) return 1;
      held_ = true;
      toParent_.send();
      toChild_.wait();
      tables::unlock();
      toParent_.send();
      toChild_.wait();
      return 0;
    });
    held_ = toParent_.wait();
  }
  bool held() const { return held_; }
  void release() {
    if (!inChild_) {
      int here = tables::currentArea();
      tables::selectArea(area_);
      tables::unlock();
      tables::selectArea(here);
      return;
    }
    toChild_.send();
    toParent_.wait();
  }
  int end() {
    if (!inChild_) return 0;
    toChild_.send();
    return join(pid_);
  }

 private:
  bool inChild_;
  bool held_ = false;
  int area_ = 0;
  pid_t pid_ = -1;
  Pipe toChild_, toParent_;
};

TEST_F(LocksTest, FileAndRecordLocksExcludeEachOther) {
  for (bool inChild : {false, true}) {
    for (const LockCase& c : kLockCases) {
      SCOPED_TRACE(std::string(inChild ? "other process, " : "same process, ") + name(c.held) + " held, " +
                   name(c.tried) + " tried");
      Holder holder(table_, c.held, inChild);
      ASSERT_TRUE(holder.held());
      openFree(table_);
      EXPECT_EQ(take(c.tried), c.granted);
      tables::unlock();
      holder.release();
      EXPECT_TRUE(take(c.tried));
      EXPECT_EQ(holder.end(), 0);
      tables::closeAll();
    }
  }
}

TEST_F(LocksTest, ClosingAnotherOpenKeepsTheLocks) {
  // Classic fcntl locks would vanish here: they belong to the process, and
  // any close of the file drops them.
  openFree(table_);
  ASSERT_TRUE(tables::fileLock());
  openFree(table_);
  tables::closeArea();
  pid_t child = spawn([&] {
    tables::selectFreeArea();
    if (!tables::useShared(table_)) return 1;
    tables::go(1);
    return tables::fileLock() || tables::recordLock() ? 2 : 0;
  });
  EXPECT_EQ(join(child), 0);
}

TEST_F(LocksTest, WritesNeedALockAndUnlockReleasesEveryOne) {
  openFree(table_);
  tables::go(1);
  ASSERT_TRUE(tables::recordLock());
  tables::go(2);
  ASSERT_TRUE(tables::recordLock());
  tables::assign("ITEM", "TWO");
  tables::go(1);
  tables::assign("ITEM", "ONE");  // still locked: locks stay until unlock
  tables::unlock();
  EXPECT_NE(errorOf([] { tables::assign("ITEM", "x"); }).genCode, 0);

  openFree(table_);
  EXPECT_TRUE(tables::fileLock());
  for (double recno : {1, 2}) {
    tables::go(recno);
    EXPECT_EQ(tables::read("ITEM"), Value(recno == 1 ? "ONE       " : "TWO       "));
  }
}

// A record is read while the lock that guards it holds, also when the lock
// was taken and released with no read in between: a read put off until
// after the unlock would show what another open wrote since.
TEST_F(LocksTest, ARecordIsReadWhileItsLockHolds) {
  for (Lock lock : {Lock::Record2, Lock::File}) {
    SCOPED_TRACE(name(lock));
    std::string table = makeTable(std::string(name(lock)) + ".DBF", kItems, {"one", "two"});
    openFree(table);
    int reader = tables::currentArea();
    tables::go(2);
    ASSERT_TRUE(lock == Lock::File ? tables::fileLock() : tables::recordLock());
    tables::unlock();

    openFree(table);
    ASSERT_TRUE(take(Lock::Record2));
    tables::assign("ITEM", "changed");
    tables::closeArea();

    tables::selectArea(reader);
    EXPECT_EQ(tables::read("ITEM"), Value("two       "));
    tables::closeArea();
  }
}

TEST_F(LocksTest, OthersCountAnAppendOnlyOnceItIsCommitted) {
  openFree(table_);
  int writer = tables::currentArea();
  openFree(table_);
  int reader = tables::currentArea();

  tables::selectArea(writer);
  ASSERT_TRUE(tables::fileLock());
  ASSERT_TRUE(tables::append());
  tables::assign("ITEM", "three");
  EXPECT_EQ(tables::recordCount(), 3);  // its own append counts at once
  EXPECT_EQ(tables::recno(), 3);
  tables::selectArea(reader);
  EXPECT_EQ(tables::recordCount(), 2);
  tables::commitAll();
  EXPECT_EQ(tables::recordCount(), 3);
  tables::go(3);
  EXPECT_EQ(tables::read("ITEM"), Value("three     "));
}

TEST_F(LocksTest, RecordCountIsReadAfreshAfterAnotherProcessAppends) {
  Pipe go, done;
  pid_t child = spawn([&] {
    go.wait();
    tables::selectFreeArea();
    if (!tables::useShared(table_) || !tables::fileLock()) return 1;
    for (const char* item : {"three", "four", "five"}) {
      if (!tables::append()) return 2;
      tables::assign("ITEM", item);
      tables::commitAll();
    }
    tables::closeArea();
    done.send();
    return 0;
  });
  openFree(table_);
  EXPECT_EQ(tables::recordCount(), 2);
  go.send();
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(tables::recordCount(), 5);
  tables::go(5);
  EXPECT_EQ(tables::read("ITEM"), Value("five      "));
  EXPECT_EQ(join(child), 0);
}

}  // namespace
}  // namespace tables_test
