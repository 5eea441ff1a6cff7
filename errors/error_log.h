// The HTML error log "ErrorLog.htm": it only grows, one block per fatal
// failure. Every operation does nothing while the kit's logging switch is off
// (before the kit's INIT); handles are file descriptors, -1 for none.
#pragma once

#include <string>
#include <string_view>

namespace errors {

// _SETERRORLOGFILE: names the log, a system path made the host's. An empty
// or blank name stands for "ErrorLog.htm" in the executable's folder as
// Linux names it (not upper-cased, since Linux paths are case-sensitive, and
// not converted) where this process can write there; otherwise (an
// installed program, whose folder belongs to root) for "ErrorLog.htm" in
// the user's state folder's "telmo", which the first logged failure makes.
void SETERRORLOGFILE(std::string_view fileName);

// The text with & < > and " written as character references: what the log
// shows from outside its own markup (messages, names, paths).
std::string htmlEscaped(std::string_view text);

// Opens the log at its end, or creates it with its head and a rule.
int HTML_ERRORLOG();
// Opens the log at its end when it exists; never creates it (nor shows a
// box), -1 instead.
int openExistingLog();
// Creates (or empties) the file and writes the head; when it cannot be
// created, shows "Can`t open errorlog file " + fileName (title "Error").
int HTML_INI(std::string_view fileName, std::string_view title);
// The text without its trailing blanks, then "<BR>" and CR LF.
void HTML_LINETEXT(int handle, std::string_view text);
// "<HR>" and CR LF.
void HTML_LINE(int handle);
// "</BODY></HTML>", and closes the file.
void HTML_END(int handle);

}  // namespace errors
