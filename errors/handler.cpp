#include "errors/handler.h"

#include <ctime>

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

[[noreturn]] void report(const Error& e) {
  int log = HTML_ERRORLOG();
  std::string t = ERRORMESSAGE(e);
  if (e.osCode != 0) t += " (DOS Error " + platform::numberTextTrimmed(e.osCode) + ")";
  HTML_LINETEXT(log, dateLine());
  HTML_LINETEXT(log, htmlEscaped(t) + "</p>");
  std::string message = t + std::string(kCrLf) + std::string(kCrLf) + "Error Details:" + std::string(kCrLf);
  HTML_LINETEXT(log, "Error Details:" + std::string(kCrLf));
  // Depth 0 is DEFERROR, 1 the platform's callback frame; the failing
  // procedure and its callers follow.
  for (size_t depth = 2; depth < platform::frameCount(); ++depth) {
    platform::FrameInfo frame = platform::frameAt(depth);
    std::string s = QX_ESMAP(std::string(frame.name), frame.line).text();
    message += s;
    HTML_LINETEXT(log, htmlEscaped(s));
  }
  HTML_LINE(log);
  HTML_END(log);
  SHOWERROR(message, &e);
}

}  // namespace

void ERRORSYS() {
  platform::Frame f("ERRORSYS");
  platform::installErrorHandler(DEFERROR, "ERRORSYS");
  kit::setErrorHooks({
      .setErrorLogFile = SETERRORLOGFILE,
      .errorLog = HTML_ERRORLOG,
      .lineText = [](int handle, std::string_view text) { HTML_LINETEXT(handle, htmlEscaped(text)); },
      .line = HTML_LINE,
      .end = HTML_END,
      .showError = [](std::string_view text) { SHOWERROR(text); },
  });
  kit::INIT();
}

Value DEFERROR(const Error& e) {
  platform::Frame f("DEFERROR");
  if (e.genCode == platform::EG_ZERODIV) return 0;
  if (takesDefault(e)) {
    platform::networkError() = true;
    return false;
  }
  // A failure while one is being reported (closing the tables, say) is shown
  // as it is, so that reporting cannot loop.
  static bool reporting = false;
  if (reporting) SHOWERROR(ERRORMESSAGE(e), &e);
  reporting = true;
  report(e);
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
  platform::Frame f("SHOWERROR");
  static bool ending = false;
  if (!ending) {
    ending = true;
    kit::releaseSystemResources();
    tables::closeAll();
  }
  kit::MSGSTOP(detailedMessages || !error ? std::string(text) : ERRORMESSAGE(*error), "Runtime Error");
  kit::endProcess();
}

bool LSHOWDETAILERROR(std::optional<bool> value) {
  bool before = detailedMessages;
  if (value) detailedMessages = *value;
  return before;
}

}  // namespace errors
