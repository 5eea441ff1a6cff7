/*
 * Checks the conversion of doubles and Values to whole numbers within a range, and to positions in
 * a list. A refusal is an empty optional from wholeIn and 0 from positionIn, never a rounded or
 * clamped number.
 */
#include "platform/whole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/value.h"

using namespace platform;

TEST(Whole, OnlyAWholeNumberInRangeConverts) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double n;
    int64_t lo, hi;
    std::optional<int64_t> whole;
  } cases[] = {
      {3, 1, 8, 3},
      {1, 1, 8, 1},
      {8, 1, 8, 8},
      {-5, -10, 10, -5},
      {0, 1, 8, std::nullopt},
      {9, 1, 8, std::nullopt},
      {2.5, 1, 8, std::nullopt},
      {-0.5, -1, 1, std::nullopt},
      {std::nan(""), 1, 8, std::nullopt},
      {kInf, 1, INT64_MAX, std::nullopt},
      {-kInf, INT64_MIN, 1, std::nullopt},
      {1e300, 1, INT64_MAX, std::nullopt},
      {-1e300, INT64_MIN, 0, std::nullopt},
      // Beyond 2^53 no range reaches: each double there would be whole.
      {9007199254740992.0, 0, INT64_MAX, int64_t{1} << 53},
      {18014398509481984.0, 0, INT64_MAX, std::nullopt},
      {2147483648.0, INT32_MIN, INT32_MAX, std::nullopt},
      {-2147483648.0, INT32_MIN, INT32_MAX, INT32_MIN},
  };
  // Being in range is not enough: -0.5 lies between -1 and 1 but is refused, not cut to 0. The
  // value 1e300 must be refused before any cast, since casting it to int64_t is undefined.
  for (const Case& c : cases) {
    EXPECT_EQ(wholeIn(c.n, c.lo, c.hi), c.whole) << c.n;
    EXPECT_EQ(wholeIn(Value(c.n), c.lo, c.hi), c.whole) << c.n;
  }
  EXPECT_EQ(wholeIn(Value("3"), 1, 8), std::nullopt);
  EXPECT_EQ(wholeIn(Value(), 1, 8), std::nullopt);
}

TEST(Whole, PositionAmongEntries) {
  // Positions count from 1 up to and including the size, which leaves 0 free to mean none; with no
  // entries even 1 is refused.
  EXPECT_EQ(positionIn(2, 3), 2u);
  EXPECT_EQ(positionIn(3, 3), 3u);
  for (double n : {0.0, 4.0, 1.5, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(positionIn(n, 3), 0u) << n;
  }
  EXPECT_EQ(positionIn(1, 0), 0u);
  EXPECT_EQ(positionIn(Value(2), 3), 2u);
  EXPECT_EQ(positionIn(Value("2"), 3), 0u);
}
