// Six processes send at once to one server that polls, serves and deletes
// as they write. The table they leave is read afterwards by Debian's
// dbfread, a reader that shares nothing with the runtime's engine.
#include <gtest/gtest.h>

#include "flood.h"
#include "shared_folder.h"

namespace processes {
namespace {

TEST(Stress, SixSendersAndAServerThatServesAsTheyWrite) {
  SharedFolder folder;
  FloodOutcome outcome;
  runFlood({folder.path(), std::vector<std::string>(6, folder.path()), 500, folder.messages()}, &outcome);
  // A writer waits for a held lock, so only a process kept off the processor
  // for the whole wait loses a send; one single try would lose most of them.
  EXPECT_LE(outcome.dropped, outcome.sent / 100) << "contended sends are lost";
  EXPECT_EQ(outcome.served, outcome.sent - outcome.dropped);
  EXPECT_EQ(outcome.deletesFailed, 0);
}

}  // namespace
}  // namespace processes
