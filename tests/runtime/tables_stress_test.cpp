// Four processes append to the message table at once while a fifth reads it
// without a lock, as a polling server does.
#include <sched.h>

#include <array>
#include <chrono>

#include "platform/text.h"
#include "runtime/tables/shared_tables.h"
#include "tables_fixture.h"

namespace tables_test {
namespace {

using Clock = std::chrono::steady_clock;

// Must stay a single digit, since the checker takes the writer's number from the first character
// of OP_CODE.
constexpr int kWriters = 4;
constexpr int kAppends = 500;
constexpr auto kPatience = std::chrono::seconds(30);

// Fills the whole field, so a record written in part shows blanks.
std::string payload(int writer, int seq) {
  // Writer 2 at seq 37 gives "20037|", repeated 43 times to 258 characters and cut to 254. Units
  // stay distinct between writers while seq is below 10000.
  std::string unit = std::to_string(writer * 10000 + seq) + "|";
  std::string p;
  while (p.size() < 254) p += unit;
  return p.substr(0, 254);
}

std::string writerName(int writer) { return "WRITER" + std::to_string(writer); }

// Follows the records in number order and checks each one is complete and
// the next of its writer.
class Checker {
 public:
  // 0 when the current record is right, else what is wrong.
  int check() {
    std::string op = tables::read("OP_CODE").text();
    int writer = op[0] - '0';
    // Also guards the index into last_: a blank OP_CODE gives ' ' - '0' = -16 and ends here.
    if (writer < 1 || writer > kWriters) return 10;
    int seq = static_cast<int>(platform::leadingNumber(tables::read("QX_R4").text()));
    // Catches a lost, repeated or reordered append: after seq 7 of a writer only its 8 passes,
    // whatever the others wrote in between.
    if (seq != last_[writer] + 1) return 11;
    // A read returns the field at full width, so the 7 characters of "WRITER1" need 57 blanks
    // after them.
    if (tables::read("QX_R1").text() != writerName(writer) + std::string(64 - writerName(writer).size(), ' ')) {
      return 12;
    }
    if (tables::read("QX_R3").text() != payload(writer, seq)) return 13;
    if (tables::read("QX_R5").text() != "DONE!") return 14;
    last_[writer] = seq;
    return 0;
  }
  bool complete() const {
    for (int w = 1; w <= kWriters; ++w) {
      if (last_[w] != kAppends) return false;
    }
    return true;
  }

 private:
  // Indexed by writer number, so slot 0 stays unused; starting at zero makes 1 the first seq
  // expected.
  std::array<int, kWriters + 1> last_ = {};
};

// Runs in a child, where the result becomes the exit status. The deadline spans all the appends,
// but is looked at only when a lock is refused.
int write(const std::string& table, int writer) {
  tables::selectFreeArea();
  if (!tables::useShared(table)) return 1;
  auto deadline = Clock::now() + kPatience;
  for (int seq = 1; seq <= kAppends; ++seq) {
    while (!tables::fileLock()) {
      if (Clock::now() > deadline) return 2;
      sched_yield();
    }
    if (!tables::append()) return 3;
    tables::assign("OP_CODE", std::to_string(writer));
    tables::assign("QX_R1", writerName(writer));
    tables::assign("QX_R3", payload(writer, seq));
    tables::assign("QX_R4", platform::numberText(seq));
    tables::assign("QX_R5", "DONE!");
    // Committed while the lock still holds, so the record is counted by other opens before the
    // next writer can append.
    tables::commitAll();
    tables::unlock();
  }
  tables::closeArea();
  return 0;
}

int readAll(const std::string& table) {
  tables::selectFreeArea();
  if (!tables::useShared(table)) return 1;
  Checker checker;
  auto deadline = Clock::now() + kPatience;
  for (double cursor = 0; cursor < kWriters * kAppends;) {
    if (Clock::now() > deadline) return 2;
    // The reader polls without a lock and steps one record at a time, so it checks a record soon
    // after it is first counted.
    if (tables::recordCount() == cursor) continue;
    tables::go(++cursor);
    if (int fault = checker.check()) return fault;
  }
  return checker.complete() ? 0 : 3;
}

using StressTest = TablesTest;

TEST_F(StressTest, ConcurrentAppendsReachTheReaderWhole) {
  std::string table = makeTable("QX2.DBF", tables::kMessageFields);
  Pipe start;
  std::vector<pid_t> children;
  for (int w = 1; w <= kWriters; ++w) {
    children.push_back(spawn([&, w] { return start.wait() ? write(table, w) : 4; }));
  }
  children.push_back(spawn([&] { return start.wait() ? readAll(table) : 4; }));
  // Each child takes one byte, so five bytes release all five together.
  start.send(static_cast<int>(children.size()));
  for (pid_t child : children) EXPECT_EQ(join(child), 0);

  ASSERT_TRUE(tables::useShared(table));
  ASSERT_EQ(tables::recordCount(), kWriters * kAppends);
  Checker checker;
  for (int recno = 1; recno <= kWriters * kAppends; ++recno) {
    tables::go(recno);
    ASSERT_EQ(checker.check(), 0) << "record " << recno;
  }
  EXPECT_TRUE(checker.complete());
}

}  // namespace
}  // namespace tables_test
