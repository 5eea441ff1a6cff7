// A writer waits a bounded time for a lock that another process holds: the
// client's and the registry's file locks and the poll's record locks.
#include <algorithm>
#include <chrono>
#include <functional>

#include "messaging_fixture.h"

using namespace runtime;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LockWait : public testing_support::MessagingTest {
 protected:
  struct Write {
    std::string table;                  // whose file lock the other process holds
    std::function<void()> prepare;      // before the other process takes it
    std::function<void()> act;          // the program's write
    std::function<size_t()> written;    // how many such writes the table holds
  };

  // Once with the lock held for 100 ms, which the write outwaits, and once
  // with it held throughout, where the write gives up after the wait.
  void expectBoundedWait(const Write& w) {
    for (bool releasedSoon : {true, false}) {
      SCOPED_TRACE(releasedSoon ? "held for 100 ms" : "held throughout");
      w.prepare();
      size_t before = w.written();
      terminal.out.clear();
      testing_support::LockHolder holder(dir_ + "/" + w.table, releasedSoon ? 100ms : 0ms);
      ASSERT_TRUE(holder.held());
      Clock::time_point start = Clock::now();
      w.act();
      Clock::duration waited = Clock::now() - start;
      EXPECT_EQ(holder.release(), 0);
      if (releasedSoon) {
        EXPECT_EQ(w.written(), before + 1);
        EXPECT_TRUE(terminal.lines().empty());
      } else {
        EXPECT_EQ(w.written(), before);
        EXPECT_EQ(terminal.lines(), std::vector<std::string>{"Lock Process Failed"});
        EXPECT_GE(waited, 250ms);
      }
    }
  }

  size_t deleted() const {
    std::string marks = deleteMarks();
    return static_cast<size_t>(std::count(marks.begin(), marks.end(), '*'));
  }
};

TEST_F(LockWait, ClientSend) {
  level2();
  server("C");
  connection({"S"});
  QX_CCONNECT();
  expectBoundedWait({"QX2.DBF", [] {}, [] { QX_CSD("data"); }, [&] { return messages().size(); }});
}

TEST_F(LockWait, Registration) {
  level2();
  expectBoundedWait({"QX1.DBF", [] {}, [] { QX_NEWSERVER("S", "Slave", "0"); },
                     [&] {
                       tables::selectFreeArea();
                       tables::useShared(dir_ + "/QX1.DBF");
                       size_t count = static_cast<size_t>(tables::recordCount());
                       tables::closeArea();
                       return count;
                     }});
}

TEST_F(LockWait, PollDeletesWhatItServed) {
  level2();
  server("S");
  QX_CVSER();
  write({"1", "C", "Slave", "0", "S", "FALSE"});
  QX_CVSER();
  QX_ACCCON();
  ASSERT_EQ(QX_VSL2ICA(1), Value(true));
  expectBoundedWait({"QX2.DBF", [&] { write({"3", "C", "S", "data", connectionText(1), "FALSE"}); },
                     [] { QX_CVSER(); }, [&] { return deleted(); }});
}

// A send whose record misses a target tells its caller so, and still writes
// the other targets' records.
TEST_F(LockWait, SendsReportARecordThatWasNotWritten) {
  level2();
  server("C");
  connection({"S", "T"});
  QX_CCONNECT();
  const std::function<Value()> sends[] = {[] { return QX_CSD("data"); }, [] { return QX_CSV("V"); }};
  for (const auto& send : sends) {
    size_t before = messages().size();
    terminal.out.clear();
    {
      testing_support::LockHolder holder(dir_ + "/QX2.DBF");
      ASSERT_TRUE(holder.held());
      EXPECT_EQ(send(), Value(false));
    }
    EXPECT_EQ(terminal.lines(), std::vector<std::string>(2, "Lock Process Failed")) << "both targets were tried";
    EXPECT_EQ(messages().size(), before);
    EXPECT_TRUE(send().isNil()) << "written for both";
    EXPECT_EQ(messages().size(), before + 2);
  }
}
