// The process-wide error handler: three recoverable failures take their
// default; every other one is written to the error log, shown, and ends the
// process with exit code 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/value.h"

namespace errors {

// Installs DEFERROR as the platform's handler (its calls run in the frame
// "(b)ERRORSYS"), gives the kit its hooks into this module, then calls the
// kit's INIT, which names the log.
void ERRORSYS();

// The handler. Zero divisor: 0. Open error with a sharing violation, or a
// failed append lock, with a default allowed: the network-error flag is set
// and the default false returned. Anything else is logged, shown and ends
// the process. A failure while a report is under way opens no second box:
// it is logged as a block of its own (the first ten; the rest are counted
// in one line after the box) and returns NIL, the failing operation's
// default.
platform::Value DEFERROR(const platform::Error& e);

// "Error BASE/1340  Zero divisor: X.DBF": severity word, subsystem, subcode,
// description, then the file name or else the operation.
std::string ERRORMESSAGE(const platform::Error& e);

// Frees the kit's fonts and hot keys, closes all tables, shows the text
// (or ERRORMESSAGE(*error) when the detailed-message switch is off) in a
// "Runtime Error" box, and ends the process at once with exit code 0. While
// another report is under way it shows nothing and returns.
void SHOWERROR(std::string_view text, const platform::Error* error = nullptr);

// _LSHOWDETAILERROR: the detailed-message switch before the call; a given
// value replaces it. It starts true.
bool LSHOWDETAILERROR(std::optional<bool> value = std::nullopt);
}  // namespace errors
