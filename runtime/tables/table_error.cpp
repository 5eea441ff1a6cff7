#include "runtime/tables/table_error.h"

#include <cerrno>

#include "platform/files.h"

namespace tables {

platform::Value raiseFault(const TableFault& fault) {
  platform::Error e;
  e.genCode = fault.genCode;
  e.osCode = fault.osCode;
  e.canDefault = fault.canDefault;
  e.subsystem = kSubsystem;
  e.subCode = 1000 + fault.genCode;
  e.description = fault.description;
  e.fileName = platform::systemName(fault.fileName);
  e.operation = fault.operation;
  return platform::raise(e);
}

int osCodeOf(int err) {
  switch (err) {
    case ENOENT:
      return 2;  // file not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;  // path not found
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return 5;  // access denied
    case EAGAIN:
      return platform::kOsSharingViolation;
    case ENOSPC:
      return 39;  // disk full
    case EEXIST:
      return 80;  // file exists
    default:
      return 31;  // general failure
  }
}

}  // namespace tables
