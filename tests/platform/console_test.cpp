#include "platform/console.h"

#include <gtest/gtest.h>

#include "support/recording_terminal.h"

using namespace platform;
using testing_support::RecordingTerminal;

TEST(Console, LinesConvertedToUtf8) {
  RecordingTerminal t;
  consoleLine("Lock Process Failed");
  consoleLine("\xC8\xD3\xE3");
  EXPECT_EQ(t.out, "Lock Process Failed\n\xD8\xA8\xD8\xB3\xD9\x85\n");
}

TEST(Console, Colours) {
  struct Case {
    const char* colours;
    const char* seq;
  } cases[] = {{"BG+/RB", "\x1b[0;96;45m"}, {"W/N", "\x1b[0;37;40m"}, {"gr+/b", "\x1b[0;93;44m"}, {"N", "\x1b[0;30m"}};
  for (const auto& c : cases) {
    RecordingTerminal t;
    consoleColour(c.colours);
    EXPECT_EQ(t.out, c.seq) << c.colours;
  }
}

TEST(Console, TraceScreen) {
  RecordingTerminal t;
  std::vector<std::string> lines = {" Creating New Server...", "", "", " SERVER NAME : x"};
  traceScreen(lines);
  EXPECT_TRUE(t.out.starts_with("\x1b[0;96;45m\x1b[2J\x1b[H"));
  EXPECT_EQ(t.lines(), lines);
  EXPECT_EQ(t.discards, 1);
  EXPECT_EQ(t.waits, 1);
}
