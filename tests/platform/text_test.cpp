/*
 * Checks the text helpers with literal inputs and results: trimming, upper case, comparison under
 * combinable test flags, and conversion between numbers and text. The cases share no state, and
 * the table-driven ones print the failing input.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, Trimmed) {
  // The two ends differ: tabs and line ends go on the left, but only blanks go on the right, so
  // the last blank is dropped and the tab before it stays.
  EXPECT_EQ(trimmed(" \t\r\nab c \t "), "ab c \t");
  EXPECT_EQ(trimmed("ab\n"), "ab\n");
  EXPECT_EQ(trimmed("   "), "");
  EXPECT_EQ(trimmedRight("  a  "), "  a");
}

TEST(Text, UpperFoldsOnlyAtoZ) {
  // The bytes above ASCII must come through unchanged, whatever letters a code page gives them.
  std::string s = "abz\xe1\xc7_";
  EXPECT_EQ(upper(s), "ABZ\xe1\xc7_");
}

TEST(Text, Matches) {
  struct Case {
    const char* stored;
    const char* given;
    TextTest test;
    bool expected;
  } cases[] = {
      {"Main", "Main", Exact, true},
      {"Main", "main", Exact, false},
      {"Main", "main", Upper, true},
      {"Main", "Ma", Exact, false},
      {"Main", "Ma", Prefix, true},
      {"Main", "", Prefix, true},
      {"Ma", "Main", Prefix, false},
      {" Main ", "MAIN", Trimmed | Upper, true},
      {"DATA ", "DATA", Prefix, true},
      {"DATA", "DATA ", Prefix | Upper, false},
      {"Server10", "SERVER1", Prefix | Upper, true},
      {"main\t", "main", Trimmed, false},  // a trailing tab stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textMatch(c.stored, c.given, c.test), c.expected) << c.stored << " / " << c.given;
  }
  // An empty prefix fits the text "Main" above, yet a number matches nothing, not even that.
  EXPECT_FALSE(matches(Value(0), Value(""), Prefix));
  EXPECT_TRUE(matches(Value("ab"), Value("A"), Prefix | Upper));
}

TEST(Text, NumberText) {
  // Numbers are right-aligned to ten characters; the eleven digits of 12345678901 widen the result
  // rather than being cut.
  EXPECT_EQ(numberText(0), "         0");
  EXPECT_EQ(numberText(15), "        15");
  EXPECT_EQ(numberText(-3), "        -3");
  EXPECT_EQ(numberText(2.5), "       2.5");
  EXPECT_EQ(numberText(12345678901.0), "12345678901");
  EXPECT_EQ(numberTextTrimmed(-0.0), "0");
  EXPECT_EQ(numberTextTrimmed(132), "132");
}

TEST(Text, LeadingNumber) {
  struct Case {
    const char* text;
    double n;
  } cases[] = {{"3", 3},  {"  12abc", 12}, {"1.5", 1.5}, {"-2", -2}, {"x", 0},
               {"", 0},   {"  ", 0},       {".", 0},     {"7.", 7},  {"        12", 12}};
  // Reading skips leading blanks and stops at the first character that cannot continue the number,
  // so "  12abc" gives 12; without any digit the result is 0.
  for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.n) << c.text;
}

TEST(Text, Blank) {
  EXPECT_TRUE(blank(Value()));
  EXPECT_TRUE(blank(Value("   ")));
  EXPECT_FALSE(blank(Value(" x")));
  EXPECT_FALSE(blank(Value(0)));
}
