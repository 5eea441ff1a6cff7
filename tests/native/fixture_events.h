// How often each fixture library was loaded and unloaded in this process,
// as the libraries themselves report it.
#pragma once

#include <string_view>

namespace native_test {

inline constexpr const char* kFixtureA = FIXTURE_A_FILE;
inline constexpr const char* kFixtureB = FIXTURE_B_FILE;

struct LoadCounts {
  int loads = 0;
  int unloads = 0;
};
// For "native_fixture" or "native_fixture_b".
LoadCounts loadCounts(std::string_view library);

}  // namespace native_test
