#include "native/internal/ring.h"

#include <gtest/gtest.h>

#include "native/fixture_events.h"

namespace native {
namespace {

using native_test::kFixtureA;
using native_test::kFixtureB;
using native_test::loadCounts;

// A registrar that fails a set number of times, then succeeds.
int failuresLeft = 0;
int registrations = 0;
int flakyRegistrar(void (*)()) {
  ++registrations;
  return failuresLeft-- > 0 ? -1 : 0;
}
void noExitHandler() {}

class RingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    failuresLeft = 0;
    registrations = 0;
  }
  void TearDown() override { ring.freeAll(); }
  LibraryRing ring{flakyRegistrar, noExitHandler};
};

TEST_F(RingTest, ExitRegistrationIsTriedAgainUntilItSucceeds) {
  failuresLeft = 1;
  ring.load(kFixtureA);
  EXPECT_FALSE(ring.exitRegistered());
  ring.load(kFixtureA);
  EXPECT_TRUE(ring.exitRegistered());
  ring.load(kFixtureA);
  EXPECT_EQ(registrations, 2);
}

TEST_F(RingTest, The257thLoadFreesSlotOne) {
  const auto before = loadCounts("native_fixture_b");
  Module b = ring.load(kFixtureB);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ring.index(), 1u);
  EXPECT_EQ(ring.slot(1), b);

  // Slots 2 to 255, then the ring wraps to slot 0.
  for (size_t i = 2; i <= LibraryRing::kSlots; ++i) ring.load(kFixtureA);
  EXPECT_EQ(ring.index(), 0u);
  EXPECT_NE(ring.slot(0), nullptr);
  EXPECT_EQ(loadCounts("native_fixture_b").unloads, before.unloads);

  Module a = ring.load(kFixtureA);
  EXPECT_EQ(ring.index(), 1u);
  EXPECT_EQ(ring.slot(1), a);
  EXPECT_EQ(loadCounts("native_fixture_b").unloads, before.unloads + 1);

  // A failed load still takes its slot, freeing what was there.
  EXPECT_EQ(ring.load("no-such-library.so"), nullptr);
  EXPECT_EQ(ring.index(), 2u);
  EXPECT_EQ(ring.slot(2), nullptr);
}

TEST_F(RingTest, SameLibraryTwiceTakesTwoSlotsAndFreeAllEmptiesThem) {
  const auto before = loadCounts("native_fixture_b");
  ring.load(kFixtureB);
  ring.load(kFixtureB);
  EXPECT_EQ(ring.slot(1), ring.slot(2));
  EXPECT_EQ(loadCounts("native_fixture_b").loads, before.loads + 1);

  ring.freeAll();
  EXPECT_EQ(loadCounts("native_fixture_b").unloads, before.unloads + 1);
  for (size_t i = 0; i < LibraryRing::kSlots; ++i) ASSERT_EQ(ring.slot(i), nullptr) << i;
  // Nothing is freed twice by a second call.
  ring.freeAll();
}

}  // namespace
}  // namespace native
