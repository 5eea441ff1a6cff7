// The names that the loads into variables (subshells and virtual data file
// records) must take or skip: the runtime's own state and the program's
// flags, letter case aside, and what is no identifier, are skipped.
#pragma once

#include "platform/value.h"

namespace testing_support {

struct LoadedName {
  platform::Value name;
  bool loads;
};

inline const LoadedName kLoadedNames[] = {
    {"QX_VARS", false},  // the electron store itself, walked by the load
    {"QX_AS", false},
    {"qx_resistances", false},
    {"QX_SYSMEM", false},
    {"QX_", false},
    {"TRUE", false},
    {"False", false},
    {"2ND", false},
    {"A-B", false},
    {"X ", false},
    {"", false},
    {7, false},
    {"TRUEX", true},
    {"qx", true},
    {"LN_X", true},
};

}  // namespace testing_support
