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
  // Writes the text (plain text) to the error log and shows it; ends the
  // process, or returns when another report is under way.
  void (*fatal)(std::string_view text) = nullptr;
};
void setErrorHooks(const ErrorHooks& hooks);

// Switches logging on and names the error log through the reporter's
// _SETERRORLOGFILE(""). Qt itself starts later, when first needed.
void INIT();

// The kit's own fatal-error routine: writes the text to the error log and
// shows it through the reporter, which ends the process (or returns while
// another report is under way). Without a reporter it raises a run-time
// error instead (subsystem "KIT"), and returns when the installed handler
// does. A caller that gets control back takes its default.
void fatal(std::string_view text);

}  // namespace kit
