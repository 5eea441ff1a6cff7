// The tests run inside the program: it starts as telmo starts (without the
// error handler) and the tests run in its message loop. Listing the tests,
// and a death test's child, start no program; such a child starts its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "app/startup.h"
#include "running_program.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleMock(&argc, argv);
  // Qt does not survive a fork: each death test's child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (GTEST_FLAG_GET(list_tests) || !GTEST_FLAG_GET(internal_run_death_test).empty()) return RUN_ALL_TESTS();

  app::registerProgramProcedures();
  app::INIT_TELMO();
  testing_support::whenLoopRuns([] {
    int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    _exit(result);
  });
  app::MAIN();
  std::fprintf(stderr, "the message loop ended before the tests ran\n");
  return 1;
}
