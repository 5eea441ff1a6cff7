// The run-time errors that the table engine raises, in one place, so every
// fault carries the same subsystem and names its file the same way.
#pragma once

#include <string_view>

#include "platform/error.h"
#include "platform/value.h"

namespace tables {

inline constexpr const char* kSubsystem = "DBF";

struct TableFault {
  int genCode;                      // platform::EG_*
  std::string_view description;     // names the field too, if one is involved:
                                    // the one-line message shows the file
  std::string_view fileName = {};   // the host's path as it was given; the
                                    // error names it as a text of the system
  std::string_view operation = {};  // the field, or the operation's name
  int osCode = 0;
  bool canDefault = false;
};

// Raises the fault through platform::raise and returns the handler's value.
platform::Value raiseFault(const TableFault& fault);

// The DOS-style code that the error reporter shows for an errno value.
int osCodeOf(int err);

}  // namespace tables
