#include "platform/error.h"

#include <gtest/gtest.h>

#include "platform/frames.h"

using namespace platform;

TEST(Errors, WithoutHandlerRaiseThrows) {
  Error e;
  e.genCode = EG_OPEN;
  e.osCode = 2;
  e.fileName = "X.DBF";
  try {
    raise(e);
    FAIL();
  } catch (const RuntimeError& r) {
    EXPECT_EQ(r.error().genCode, EG_OPEN);
    EXPECT_EQ(r.error().osCode, 2);
    EXPECT_NE(std::string(r.what()).find("X.DBF"), std::string::npos);
  }
}

TEST(Errors, HandlerRunsInCallbackFrameAndReturnsDefault) {
  std::string seen;
  installErrorHandler(
      [&](const Error&) {
        seen = std::string(frameAt(0).name) + "|" + std::string(frameAt(1).name);
        return Value(false);
      },
      "ERRORSYS");
  {
    Frame f("FAILING_PROC");
    f.line(12);
    Error e;
    e.genCode = EG_APPENDLOCK;
    EXPECT_EQ(raise(e), Value(false));
  }
  removeErrorHandler();
  EXPECT_EQ(seen, "(b)ERRORSYS|FAILING_PROC");
}

TEST(Frames, LinesStayWhileWaitingInACall) {
  size_t base = frameCount();
  Frame outer("OUTER");
  outer.line(182);
  {
    Frame inner("INNER");
    inner.line(3);
    EXPECT_EQ(frameCount(), base + 2);
    EXPECT_EQ(frameAt(1).name, "OUTER");
    EXPECT_EQ(frameAt(1).line, 182);
    EXPECT_EQ(frameAt(0).line, 3);
  }
  EXPECT_EQ(frameCount(), base + 1);
}

TEST(Frames, UnwoundByExceptions) {
  size_t base = frameCount();
  try {
    Frame f("THROWS");
    throw ProgramStop{};
  } catch (const ProgramStop&) {
  }
  EXPECT_EQ(frameCount(), base);
}
