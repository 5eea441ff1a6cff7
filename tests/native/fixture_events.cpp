#include "native/fixture_events.h"

namespace native_test {

namespace {

// Plain data: the ring frees its libraries at exit, after the program's
// static objects may be gone.
LoadCounts counts[2];

LoadCounts& countsOf(std::string_view library) { return counts[library == "native_fixture_b" ? 1 : 0]; }

}  // namespace

LoadCounts loadCounts(std::string_view library) { return countsOf(library); }

}  // namespace native_test

extern "C" void native_fixture_event(const char* library, int loaded) {
  auto& c = native_test::countsOf(library);
  ++(loaded ? c.loads : c.unloads);
}
