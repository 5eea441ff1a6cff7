#include "platform/error.h"

#include <utility>

#include "platform/frames.h"

namespace platform {

namespace {

struct HandlerState {
  ErrorHandler handler;
  std::string frameName;  // "(b)" + installer
};

HandlerState& state() {
  static HandlerState s;
  return s;
}

std::string describe(const Error& e) {
  std::string s = "error " + std::to_string(e.genCode);
  if (e.description.isText()) s += " " + e.description.text();
  if (e.fileName.isText() && !e.fileName.text().empty()) {
    s += ": " + e.fileName.text();
  } else if (e.operation.isText() && !e.operation.text().empty()) {
    s += ": " + e.operation.text();
  }
  return s;
}

}  // namespace

RuntimeError::RuntimeError(Error e) : error_(std::move(e)), what_(describe(error_)) {}

void installErrorHandler(ErrorHandler handler, std::string installer) {
  state().handler = std::move(handler);
  state().frameName = "(b)" + installer;
}

void removeErrorHandler() { state().handler = nullptr; }

bool hasErrorHandler() { return static_cast<bool>(state().handler); }

Value raise(const Error& e) {
  auto& s = state();
  if (!s.handler) throw RuntimeError(e);
  // Copies, so that a handler that installs another one keeps running.
  ErrorHandler handler = s.handler;
  std::string name = s.frameName;
  Frame callback(name);
  return handler(e);
}

namespace {

struct FaultInfo {
  int genCode;
  int subCode;
  const char* description;
  bool canDefault;
};

// In the order of Fault.
constexpr FaultInfo kFaults[] = {
    {EG_ARG, 1070, "Argument error", false},
    {EG_BOUND, 1132, "Bound error", false},
    {EG_ZERODIV, 1340, "Zero divisor", true},  // the handler's default, 0, becomes the result
    {EG_SYNTAX, 1449, "Syntax error", false},
    {EG_NOFUNC, 1001, "Undefined function", false},
    {EG_NOVAR, 1003, "Variable does not exist", false},
    {EG_ARG, 1004, "Invalid variable name", false},
    {EG_NUMERR, 1081, "Numeric error", false},
    {EG_LIMIT, 1300, "Call depth exceeded", false},
    {EG_MEM, 1301, "Memory exhausted", false},
};

}  // namespace

Value raiseFault(Fault f, std::string_view operation) {
  const FaultInfo& info = kFaults[static_cast<int>(f)];
  Error e;
  e.genCode = info.genCode;
  e.subCode = info.subCode;
  e.canDefault = info.canDefault;
  e.description = info.description;
  e.operation = operation;
  return raise(e);
}

bool& networkError() {
  static bool flag = false;
  return flag;
}

}  // namespace platform
