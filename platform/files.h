// Paths at the file-system boundary.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A path of the system as Linux names it: every "\" becomes "/".
std::string hostPath(std::string_view systemPath);

// The folder of the running executable (from /proc/self/exe), as Linux
// names it, without a trailing "/". Not upper-cased: Linux paths are
// case-sensitive.
std::string exeFolder();

}  // namespace platform
