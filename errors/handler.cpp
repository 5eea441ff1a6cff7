#include "errors/handler.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "errors/error_log.h"
#include "errors/error_map.h"
#include "kit/application.h"
#include "kit/control_table.h"
#include "kit/message_box.h"
#include "kit/state.h"
#include "platform/frames.h"
#include "platform/text.h"
#include "runtime/tables/workareas.h"

namespace errors {

using platform::Error;
using platform::Value;

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Set by the static initialiser, before any start-up procedure runs.
bool detailedMessages = true;

bool takesDefault(const Error& e) {
  return e.canDefault && ((e.genCode == platform::EG_OPEN && e.osCode == platform::kOsSharingViolation) ||
                          e.genCode == platform::EG_APPENDLOCK);
}

std::string dateLine() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "<p class=\"updated\">Date: %m/%d/%y  Time: %H:%M:%S", &local);
  return buf;
}

// A block of the log: its lines (texts of the log already), a rule and the
// end. The first report's block may create the log; a later one's is
// written only to a log that exists, since creating one may show a box.
void writeBlock(const std::vector<std::string>& lines, bool mayCreate) {
  int log = mayCreate ? HTML_ERRORLOG() : openExistingLog();
  for (const std::string& line : lines) HTML_LINETEXT(log, line);
  HTML_LINE(log);
  HTML_END(log);
}

struct Block {
  std::vector<std::string> lines;
  std::string message;  // the box's text
};

// Everything is worked out before the log is opened: a failure on the way
// writes its own block, and must find no block half written.
Block blockOf(const Error& e) {
  std::string t = ERRORMESSAGE(e);
  if (e.osCode != 0) t += " (DOS Error " + platform::numberTextTrimmed(e.osCode) + ")";
  Block b;
  b.lines = {dateLine(), htmlEscaped(t) + "</p>", "Error Details:" + std::string(kCrLf)};
  b.message = t + std::string(kCrLf) + std::string(kCrLf) + "Error Details:" + std::string(kCrLf);
  // Depth 0 is DEFERROR, 1 the platform's callback frame; the failing
  // procedure and its callers follow.
  for (size_t depth = 2; depth < platform::frameCount(); ++depth) {
    platform::FrameInfo frame = platform::frameAt(depth);
    std::string s = QX_ESMAP(std::string(frame.name), frame.line).text();
    b.message += s;
    b.lines.push_back(htmlEscaped(s));
  }
  return b;
}

// One report at a time, and one box: the first failure's, which ends the
// process. A failure while it is under way (raised by an event that the
// box's loop delivers, or by the reporting itself) opens no box; its block
// is logged, for the first kFurtherBlocks of them, and the rest are counted
// in one line once the box is answered.
constexpr int kFurtherBlocks = 10;

struct Report {
  bool underWay = false;
  int further = 0;
};

Report& current() {
  static Report r;
  return r;
}

// True for the first report, which goes on to its box; a later one is
// logged by `log` while the bound allows, counted, and goes no further.
bool beginReport(const std::function<void()>& log) {
  Report& r = current();
  if (!r.underWay) return r.underWay = true;
  if (++r.further <= kFurtherBlocks && log) log();
  return false;
}

[[noreturn]] void showAndEnd(std::string_view text, const Error* error) {
  platform::Frame f("SHOWERROR");
  kit::releaseSystemResources();
  tables::closeAll();
  kit::MSGSTOP(detailedMessages || !error ? std::string(text) : ERRORMESSAGE(*error), "Runtime Error");
  if (int unlogged = current().further - kFurtherBlocks; unlogged > 0) {
    writeBlock({"And " + std::to_string(unlogged) + " more failures while the error box was shown, not logged"},
               false);
  }
  kit::endProcess();
}

// The kit's own failure: its block is its text alone.
void kitFatal(std::string_view text) {
  if (!beginReport([text] { writeBlock({htmlEscaped(text)}, false); })) return;
  writeBlock({htmlEscaped(text)}, true);
  showAndEnd(text, nullptr);
}

}  // namespace

void ERRORSYS() {
  platform::Frame f("ERRORSYS");
  platform::installErrorHandler(DEFERROR, "ERRORSYS");
  kit::setErrorHooks({.setErrorLogFile = SETERRORLOGFILE, .fatal = kitFatal});
  kit::INIT();
}

Value DEFERROR(const Error& e) {
  platform::Frame f("DEFERROR");
  if (e.genCode == platform::EG_ZERODIV) return 0;
  if (takesDefault(e)) {
    platform::networkError() = true;
    return false;
  }
  if (!beginReport([&e] { writeBlock(blockOf(e).lines, false); })) return Value();
  Block b = blockOf(e);
  writeBlock(b.lines, true);
  showAndEnd(b.message, &e);
}

std::string ERRORMESSAGE(const Error& e) {
  std::string s = e.severity > platform::ES_WARNING ? "Error " : "Warning ";
  s += e.subsystem.isText() ? e.subsystem.text() : "???";
  s += e.subCode.isNumber() ? "/" + platform::numberTextTrimmed(e.subCode.number()) : "/???";
  if (e.description.isText()) s += "  " + e.description.text();
  if (e.fileName.isText() && !platform::blank(e.fileName)) {
    s += ": " + e.fileName.text();
  } else if (e.operation.isText() && !platform::blank(e.operation)) {
    s += ": " + e.operation.text();
  }
  return s;
}

void SHOWERROR(std::string_view text, const Error* error) {
  if (beginReport({})) showAndEnd(text, error);
}

bool LSHOWDETAILERROR(std::optional<bool> value) {
  bool before = detailedMessages;
  if (value) detailedMessages = *value;
  return before;
}

}  // namespace errors
