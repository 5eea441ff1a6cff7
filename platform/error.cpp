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

Value raiseArgument(std::string_view operation) {
  Error e;
  e.genCode = EG_ARG;
  e.subCode = kSubArgument;
  e.description = "Argument error";
  e.operation = operation;
  return raise(e);
}

Value raiseBound(std::string_view operation) {
  Error e;
  e.genCode = EG_BOUND;
  e.subCode = kSubBound;
  e.description = "Bound error";
  e.operation = operation;
  return raise(e);
}

bool& networkError() {
  static bool flag = false;
  return flag;
}

}  // namespace platform
