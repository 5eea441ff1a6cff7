// The Win32 stand-ins, reached as the application reaches them: through
// the bridge by their Win32 names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compat/user32.h"
#include "native/fake_kit.h"
#include "native/fixture_events.h"
#include "native/internal/ring.h"
#include "native/procedures.h"
#include "support/value_printer.h"

namespace native {
namespace {

using native_test::kFixtureB;
using native_test::KitCall;
using native_test::loadCounts;
using platform::Value;

Value callDll(std::vector<Value> args) { return CALLDLL32(args); }

class User32Test : public ::testing::Test {
 protected:
  void SetUp() override { native_test::clearFakeKit(); }
};

TEST_F(User32Test, SetWindowLongReachesTheKitWithItsThreeArguments) {
  const size_t index = processRing().index();
  EXPECT_EQ(callDll({"SetWindowLong", "USER32.DLL", 7, GWL_EXSTYLE, 256}), Value(0));
  EXPECT_EQ(native_test::lastKitSet(), (KitCall{7, GWL_EXSTYLE, 256}));
  EXPECT_EQ(callDll({"GetWindowLong", "USER32.DLL", 7, GWL_EXSTYLE}), Value(256));
  // Linked in before the call, so never put into the ring.
  EXPECT_EQ(processRing().index(), index);
}

TEST_F(User32Test, TheRightToLeftSwitchRoundTrips) {
  const double style = 0x80000100u;  // an unsigned style with the top bit set
  callDll({"SetWindowLong", "user32", 3, GWL_EXSTYLE, style});
  const double rtl = 0x80000100u | 0x400000u | 0x100000u;
  EXPECT_EQ(callDll({"SetWindowLong", "user32", 3, GWL_EXSTYLE, rtl}), Value(static_cast<int32_t>(0x80000100u)));
  EXPECT_EQ(callDll({"GetWindowLong", "user32", 3, GWL_EXSTYLE}), Value(static_cast<int32_t>(0x80500100u)));
}

TEST(User32WithoutKit, GivesZero) {
  FILE* probe = popen(USER32_PROBE, "r");
  ASSERT_NE(probe, nullptr);
  char line[64] = {};
  ASSERT_NE(fgets(line, sizeof line, probe), nullptr);
  EXPECT_EQ(pclose(probe), 0);
  EXPECT_STREQ(line, "0 0\n");
}

TEST(Kernel32, LoadsFindsAndFreesThroughSmallHandles) {
  const auto before = loadCounts("native_fixture_b");
  const Value handle = callDll({"LoadLibrary", "KERNEL32.DLL", kFixtureB});
  ASSERT_TRUE(handle.isNumber());
  EXPECT_GE(handle.number(), 1);
  EXPECT_LT(handle.number(), 100);
  EXPECT_EQ(loadCounts("native_fixture_b").loads, before.loads + 1);

  EXPECT_EQ(callDll({"GetModuleHandle", "KERNEL32", kFixtureB}), handle);
  EXPECT_GT(callDll({"GetProcAddress", "KERNEL32", handle, "Seven"}).number(), 0);
  EXPECT_EQ(callDll({"GetProcAddress", "KERNEL32", handle, "NoSuchFunction"}), Value(0));

  EXPECT_EQ(callDll({"FreeLibrary", "KERNEL32", handle}), Value(1));
  EXPECT_EQ(loadCounts("native_fixture_b").unloads, before.unloads + 1);
  // Once more than it was loaded: refused, nothing else is unloaded.
  EXPECT_EQ(callDll({"FreeLibrary", "KERNEL32", handle}), Value(0));
  EXPECT_EQ(callDll({"GetModuleHandle", "KERNEL32", kFixtureB}), Value(0));
}

TEST(Kernel32, KnowsTheStandInsAndRefusesWhatIsNotThere) {
  EXPECT_GT(callDll({"GetModuleHandleA", "KERNEL32", "USER32.DLL"}).number(), 0);
  EXPECT_EQ(callDll({"LoadLibraryA", "KERNEL32", "no-such-library.so"}), Value(0));
  EXPECT_EQ(callDll({"GetProcAddress", "KERNEL32", 0, "Seven"}), Value(0));
  EXPECT_EQ(callDll({"FreeLibrary", "KERNEL32", 12345}), Value(0));
}

}  // namespace
}  // namespace native
