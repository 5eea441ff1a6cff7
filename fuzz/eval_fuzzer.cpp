// The evaluator on arbitrary texts: whatever the text, evaluating it returns
// a value or raises through the handler, and never ends the process.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "platform/eval.h"
#include "platform/names.h"

using namespace platform;

namespace {

// Its first argument, or NIL.
Value first(Args a) { return arg(a, 0); }
Value argc(Args a) { return static_cast<double>(a.size()); }
Value today(Args) { return Date{2460000}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerProcedure("FIRST", first);
  registerProcedure("ARGC", argc);
  registerProcedure("TODAY", today);
  assignPublic("FZ_N", 7);
  assignPublic("FZ_S", "abc");
  assignPublic("FZ_L", Value::listOf({10, Value::listOf({20, "x"})}));
  assignPublic("FZ_D", Date{2450000});
  assignPublic("FZ_T", true);
  installErrorHandler([](const Error&) { return Value(); }, "FUZZ");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  evaluate(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
