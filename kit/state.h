// The kit state that error reporting reads, the kit's INIT, and the hooks
// through which the error reporter (a later module) serves the kit.
#pragma once

#include <string>
#include <string_view>

namespace kit {

struct State {
  std::string errorLogFile;  // the host's path; set through the hook by INIT
  bool logging = false;      // switched on by INIT, never off
};
State& state();

// The operations of the error reporter that the kit calls. The reporter
// fills them when it starts, before it calls INIT.
struct ErrorHooks {
  void (*setErrorLogFile)(std::string_view fileName) = nullptr;
  int (*errorLog)() = nullptr;
  void (*lineText)(int handle, std::string_view text) = nullptr;  // plain text
  void (*line)(int handle) = nullptr;
  void (*end)(int handle) = nullptr;
  void (*showError)(std::string_view text) = nullptr;  // does not return
};
void setErrorHooks(const ErrorHooks& hooks);

// Switches logging on and names the error log through the reporter's
// _SETERRORLOGFILE(""). Qt itself starts later, when first needed.
void INIT();

// The kit's own fatal-error routine: writes the text to the error log and
// shows it through the reporter, which ends the process. Without a reporter
// it raises a run-time error instead (subsystem "KIT"), and returns when the
// installed handler does.
void fatal(std::string_view text);

}  // namespace kit
