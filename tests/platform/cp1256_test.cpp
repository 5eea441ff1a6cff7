#include "platform/cp1256.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp1256, LiteralConvertedAtCompileTime) {
  constexpr std::string_view s = "بسم الله"_cp1256;
  static_assert(s.size() == 8);
  EXPECT_EQ(s, "\xC8\xD3\xE3\x20\xC7\xE1\xE1\xE5");
}

TEST(Cp1256, RoundTripOfEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(fromUtf8(toUtf8(all)), all);
}

TEST(Cp1256, UnmappableBecomesQuestionMark) {
  EXPECT_EQ(fromUtf8("a\xE4\xB8\xAD" "b"), "a?b");  // a CJK character
  EXPECT_EQ(fromUtf8("\xFF"), "?");
}
