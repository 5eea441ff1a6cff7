// How the program ends, each in a child that runs the whole program: the
// menu item and the close box end it with exit code 0 at once, and so does
// the object layer's stop, which unwinds to the entry point untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/box_watcher.h"
#include "platform/error.h"
#include "running_program.h"

using testing::ExitedWithCode;
using testing_support::runProgramThen;

TEST(Lifecycle, TheMenuItemEndsTheProcessWithExitCodeZero) {
  EXPECT_EXIT(runProgramThen([] { testing_support::menuItem()->trigger(); }), ExitedWithCode(0), "");
}

TEST(Lifecycle, TheCloseBoxEndsTheProcessWithExitCodeZero) {
  EXPECT_EXIT(runProgramThen([] { testing_support::mainWindow()->close(); }), ExitedWithCode(0), "");
}

TEST(Lifecycle, AStopInACallbackUnwindsToTheEntryPoint) {
  // A stop that anything on the way caught would reach the error handler,
  // which shows its box before it ends the process.
  EXPECT_EXIT(
      {
        testing_support::BoxWatcher watcher(true);
        runProgramThen([] { kit::Callback("OBJECTS", [] { throw platform::ProgramStop{}; })(); });
      },
      ExitedWithCode(0), testing::Not(testing::HasSubstr("[box")));
}
