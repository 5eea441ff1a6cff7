/*
 * Makes the module's functions callable by name from call texts. Wrappers take arguments by
 * position and turn a missing or wrongly typed one into a neutral value; functions without a
 * result yield NIL.
 */
#include "errors/procedures.h"

#include <climits>
#include <optional>
#include <string>

#include "errors/error_log.h"
#include "errors/error_map.h"
#include "errors/handler.h"
#include "platform/names.h"
#include "platform/whole.h"

namespace errors {

namespace {

using platform::adapt;
using platform::arg;
using platform::Args;

// NIL or a number gives "", not an error.
std::string text(const Value& v) { return v.isText() ? v.text() : std::string(); }
// A handle is a file descriptor; any other value is none.
int handle(const Value& v) { return static_cast<int>(platform::wholeIn(v, 0, INT_MAX).value_or(-1)); }
// Without a logical argument the result is nullopt, so _LSHOWDETAILERROR reports the switch and
// leaves it unchanged.
std::optional<bool> logical(const Value& v) { return v.isLogical() ? std::optional<bool>(v.logical()) : std::nullopt; }

// F is a template argument, so each instance is a plain function that needs no captured state.
template <void (*F)(int)>
Value onHandle(Args a) {
  F(handle(arg(a, 0)));
  return {};
}

}  // namespace

void registerErrorProcedures() {
  // SHOWERROR is given no Error here, so its text is shown even when the detailed-message switch
  // is off.
  static const platform::ProcedureDef kProcs[] = {
      {"ERRORSYS", [](Args) { return ERRORSYS(), Value(); }},
      {"SHOWERROR", [](Args a) { return SHOWERROR(text(arg(a, 0))), Value(); }},
      {"_LSHOWDETAILERROR", [](Args a) { return Value(LSHOWDETAILERROR(logical(arg(a, 0)))); }},
      {"_SETERRORLOGFILE", [](Args a) { return SETERRORLOGFILE(text(arg(a, 0))), Value(); }},
      {"HTML_ERRORLOG", [](Args) { return Value(HTML_ERRORLOG()); }},
      {"HTML_INI", [](Args a) { return Value(HTML_INI(text(arg(a, 0)), text(arg(a, 1)))); }},
      {"HTML_LINETEXT", [](Args a) { return HTML_LINETEXT(handle(arg(a, 0)), text(arg(a, 1))), Value(); }},
      {"HTML_LINE", onHandle<HTML_LINE>},
      {"HTML_END", onHandle<HTML_END>},
      {"QX_ESARES", adapt<QX_ESARES>},
      {"QX_ESAGOAL", adapt<QX_ESAGOAL>},
      {"QX_ESASTEP", adapt<QX_ESASTEP>},
      {"QX_ESMAP", adapt<QX_ESMAP>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace errors
