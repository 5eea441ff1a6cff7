/*
 * Holds the kit's shared state and the reporter's hooks in function statics, made on first use so
 * that they are ready whenever they are asked for.
 */
#include "kit/state.h"

#include "platform/error.h"

namespace kit {

namespace {

ErrorHooks& hooks() {
  static ErrorHooks h;
  return h;
}

}  // namespace

State& state() {
  static State s;
  return s;
}

void setErrorHooks(const ErrorHooks& h) { hooks() = h; }

void INIT() {
  state().logging = true;
  if (hooks().setErrorLogFile) hooks().setErrorLogFile("");
}

void fatal(std::string_view text) {
  if (hooks().fatal) {
    hooks().fatal(text);
    // The hook may come back, and then no run-time error may follow the report.
    return;
  }
  platform::Error e;
  e.genCode = platform::EG_ARG;
  e.subsystem = "KIT";
  e.subCode = 1;
  e.description = text;
  platform::raise(e);
}

}  // namespace kit
