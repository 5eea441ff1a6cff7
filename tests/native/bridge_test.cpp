#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/dll_call.h"
#include "native/fixture_events.h"
#include "native/internal/ring.h"
#include "native/procedures.h"
#include "platform/eval.h"
#include "platform/names.h"
#include "support/value_printer.h"

namespace native {
namespace {

using native_test::kFixtureA;
using native_test::kFixtureB;
using native_test::loadCounts;
using platform::Value;

Value callDll(std::vector<Value> args) { return CALLDLL32(args); }

// The ring's position, to tell whether a call loaded anything.
size_t ringIndex() { return processRing().index(); }

TEST(CallDll32, TriesThePlainNameThenAppendsAThenPrefixesUnderscore) {
  struct Case {
    const char* name;
    int found;  // 1 plain, 2 "A" appended, 3 "_" in front
  };
  const Case cases[] = {{"Pick", 1}, {"PickA", 2}, {"_Pick", 3}, {"Wide", 2}, {"Low", 3}, {"Nowhere", kNotFound}};
  for (const auto& c : cases) EXPECT_EQ(callDll({c.name, kFixtureA}), Value(c.found)) << c.name;
}

TEST(CallDll32, PassesUpToEightArgumentsInOrder) {
  EXPECT_EQ(callDll({"Seven", kFixtureA}), Value(7));
  EXPECT_EQ(callDll({"Digits8", kFixtureA, 1, 2, 3, 4, 5, 6, 7, 8}), Value(12345678));
  EXPECT_EQ(callDll({"Spread", kFixtureA, "1", 2, "3", 4, "5", 6, "7", 8}), Value(12345678));
}

TEST(CallDll32, NineCallArgumentsResolveAndCallNothing) {
  const size_t index = ringIndex();
  const auto before = loadCounts("native_fixture_b");
  EXPECT_EQ(callDll({"Digits8", kFixtureB, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Value(0));
  EXPECT_EQ(ringIndex(), index);
  EXPECT_EQ(loadCounts("native_fixture_b").loads, before.loads);
}

TEST(CallDll32, ConvertsEachNumberToA64BitIntegerThatA32BitParameterReadsTheLowHalfOf) {
  struct Case {
    Value given;
    int32_t arrived;
  };
  const Case cases[] = {
      {true, 1},
      {false, 0},
      {Value(), 0},
      {2.9, 2},
      {-2.9, -2},
      {-5, -5},
      {platform::Date{2460000}, 2460000},
      {4294967296.0 + 5, 5},                 // bits above the lowest 32 go
      {2147483648.0, -2147483647 - 1},       // the lowest 32 read as signed
      {4294967295.0, -1},
      {1e20, 1661992960},                    // beyond 64 bits as well
      {-4294967297.0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(callDll({"Echo", kFixtureA, c.given}), Value(c.arrived)) << c.arrived;
  const Case whole[] = {
      {4294967296.0 * 3 + 5, 3},
      {-1, -1},
      {-4294967296.0 * 7, -7},
      {9223372036854775807.0, -2147483647 - 1},  // 2^63: the lowest 64 bits read as signed
      {1e20, 1808227885},
  };
  for (const auto& c : whole) EXPECT_EQ(callDll({"HighHalf", kFixtureA, c.given}), Value(c.arrived)) << c.arrived;
}

TEST(CallDll32, AnAddressFromStrptrSurvivesTheTrip) {
  // The text lives in a variable, the address that STRPTR gave in another,
  // as a program keeps them between the two calls. The text is longer than
  // a string keeps inline, so a copy's characters would be freed memory.
  registerNativeProcedures();
  const Value& text = platform::publicVariable("BRIDGE_TEXT") = "salam: a text too long to stand inline";
  platform::assignPublic("BRIDGE_ADDRESS", platform::evaluate("STRPTR(BRIDGE_TEXT)"));
  EXPECT_EQ(platform::readPublic("BRIDGE_ADDRESS"), Value(static_cast<double>(reinterpret_cast<intptr_t>(text.text().c_str()))));
  const std::string lib = std::string("'") + kFixtureA + "'";
  EXPECT_EQ(platform::evaluate("CALLDLL32('ByteAt', " + lib + ", BRIDGE_ADDRESS, 4)"), Value('m'));
}

TEST(CallDll32, PassesATextAsTheAddressOfItsOwnCharacters) {
  EXPECT_EQ(callDll({"ByteAt", kFixtureA, "xyz", 2}), Value('z'));
  std::vector<Value> args{"Upcase", kFixtureA, "salam"};
  EXPECT_EQ(CALLDLL32(args), Value(5));
  EXPECT_EQ(args[2], Value("SALAM"));
}

TEST(CallDll32, UnknownLibraryGivesMinus2000AndLeavesAnEmptySlot) {
  // An empty name is no library either, not the program with what it links.
  for (const char* library : {"no-such-library.so", ""}) {
    const size_t index = ringIndex();
    EXPECT_EQ(callDll({"abs", library, -5}), Value(kNotFound)) << library;
    EXPECT_EQ(ringIndex(), (index + 1) % LibraryRing::kSlots);
    EXPECT_EQ(processRing().slot(ringIndex()), nullptr);
  }
}

TEST(CallDll32, ALibraryAlreadyLoadedStaysOutOfTheRing) {
  callDll({"Seven", kFixtureA});  // in the ring now, if it was not loaded yet
  const size_t index = ringIndex();
  EXPECT_EQ(callDll({"Seven", kFixtureA}), Value(7));
  EXPECT_EQ(callDll({"abs", "libc.so.6", -5}), Value(5));
  EXPECT_EQ(ringIndex(), index);
  EXPECT_TRUE(processRing().exitRegistered());
}

TEST(CallDll32, RefusesANameWhoseDecoratedFormsDoNotFit) {
  const size_t index = ringIndex();
  EXPECT_EQ(callDll({std::string(255, 'x'), kFixtureB}), Value(kNotFound));
  EXPECT_EQ(ringIndex(), index);
}

TEST(CallDll32, WithoutNamesFindsNothing) {
  EXPECT_EQ(callDll({}), Value(kNotFound));
  EXPECT_EQ(callDll({"Seven", Value()}), Value(kNotFound));
}

TEST(NvDynacall1, CallsWithExactlyCountArguments) {
  EXPECT_EQ(NV_DYNACALL1(std::vector<Value>{"Echo", kFixtureA, 1, -2.9}), Value(-2));
  EXPECT_EQ(NV_DYNACALL1(std::vector<Value>{"Seven", kFixtureA, 0}), Value(7));
  for (double count : {-1.0, 9.0}) {
    EXPECT_EQ(NV_DYNACALL1(std::vector<Value>{"Seven", kFixtureA, count}), Value(0)) << count;
  }
}

TEST(StrPtr, GivesTheWholeAddressOfTheCharacters) {
  const Value text = "Besm.wav";
  EXPECT_EQ(STRPTR(text), Value(static_cast<double>(reinterpret_cast<uintptr_t>(text.text().c_str()))));
  EXPECT_EQ(STRPTR(Value(3)), Value(0));
}

TEST(NativeProcedures, AreCalledByName) {
  registerNativeProcedures();
  const std::string lib = std::string("'") + kFixtureA + "'";
  EXPECT_EQ(platform::evaluate("CALLDLL32('Digits8', " + lib + ", 1, 2, 3, 4, 5, 6, 7, 8)"), Value(12345678));
  EXPECT_EQ(platform::evaluate("CALLDLL32('ByteAt', " + lib + ", 'xyz', 1)"), Value('y'));
  EXPECT_EQ(platform::evaluate("NV_DYNACALL1('Echo', " + lib + ", 1, 2.9)"), Value(2));
  EXPECT_NE(platform::evaluate("STRPTR('x')"), Value(0));
}

}  // namespace
}  // namespace native
