// Run-time errors: the error object, the one function that raises it and the
// one process-wide handler that receives it.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/value.h"

namespace platform {

// Generic codes. The system names three of them (zero divisor, open error,
// append lock); the rest tell the other faults apart.
enum GenCode : int {
  EG_ARG = 1,
  EG_BOUND = 2,
  EG_STROVERFLOW = 3,
  EG_NUMOVERFLOW = 4,
  EG_ZERODIV = 5,
  EG_NUMERR = 6,
  EG_SYNTAX = 7,
  EG_COMPLEXITY = 8,
  EG_MEM = 11,
  EG_NOFUNC = 12,
  EG_NOMETHOD = 13,
  EG_NOVAR = 14,
  EG_NOALIAS = 15,
  EG_NOVARMETHOD = 16,
  EG_BADALIAS = 17,
  EG_DUPALIAS = 18,
  EG_CREATE = 20,
  EG_OPEN = 21,
  EG_CLOSE = 22,
  EG_READ = 23,
  EG_WRITE = 24,
  EG_PRINT = 25,
  EG_UNSUPPORTED = 30,
  EG_LIMIT = 31,
  EG_CORRUPTION = 32,
  EG_DATATYPE = 33,
  EG_DATAWIDTH = 34,
  EG_NOTABLE = 35,
  EG_NOORDER = 36,
  EG_SHARED = 37,
  EG_UNLOCKED = 38,
  EG_READONLY = 39,
  EG_APPENDLOCK = 40,
  EG_LOCK = 41,
};

// Severities: above 1 is an error, otherwise a warning.
enum Severity : int { ES_WHOCARES = 0, ES_WARNING = 1, ES_ERROR = 2, ES_CATASTROPHIC = 3 };

// The operating system's code for a sharing violation, which an open that
// meets another process's exclusive use reports.
inline constexpr int kOsSharingViolation = 32;

// The subsystem of the errors the platform itself raises.
inline constexpr const char* kBaseSubsystem = "BASE";

struct Error {
  int genCode = 0;
  int osCode = 0;
  bool canDefault = false;
  int severity = ES_ERROR;
  Value subsystem = kBaseSubsystem;
  Value subCode = 0;
  Value description;
  Value fileName;
  Value operation;
};

// Raised when no handler is installed, so that a test can assert on the
// error object.
class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(Error e);
  const Error& error() const { return error_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Error error_;
  std::string what_;
};

// The object layer's stop of the program. It is no run-time error: it
// unwinds to the program's entry point, and nothing that catches errors may
// swallow it (it derives from nothing that such code catches).
struct ProgramStop {};

// The handler either returns the default that the failing operation then
// uses, or does not return. Its call runs in a callback frame named "(b)"
// followed by the name of the procedure that installed it.
using ErrorHandler = std::function<Value(const Error&)>;
void installErrorHandler(ErrorHandler handler, std::string installer);
void removeErrorHandler();
bool hasErrorHandler();

// Raises the error: calls the handler and returns its value, or throws a
// RuntimeError when none is installed.
Value raise(const Error& e);

// The platform's own faults, each with its generic code, subcode and
// description; the operation names what failed.
enum class Fault { Argument, Bound, ZeroDivide, Syntax, NoFunction, NoVariable, BadName, Numeric, CallDepth, Memory };
Value raiseFault(Fault f, std::string_view operation);
inline Value raiseArgument(std::string_view operation) { return raiseFault(Fault::Argument, operation); }
inline Value raiseBound(std::string_view operation) { return raiseFault(Fault::Bound, operation); }

// The network-error flag that the handler sets when it lets a sharing
// conflict or a failed append lock take its default.
bool& networkError();

}  // namespace platform
