#include "native/procedures.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/frames.h"

namespace native {

using platform::Args;
using platform::Value;

namespace {

// Two names, then the call arguments.
constexpr size_t kNames = 2;

int64_t addressOf(const std::string& text) { return reinterpret_cast<intptr_t>(text.c_str()); }

int64_t nativeValue(const Value& v) {
  switch (v.type()) {
    case Value::Type::Number:
      return lowest64Bits(v.number());
    case Value::Type::Logical:
      return v.logical() ? 1 : 0;
    case Value::Type::Date:
      return v.date().day;
    case Value::Type::Text:
      return addressOf(v.text());
    default:
      return 0;
  }
}

const char* nameOf(const Value& v) { return v.isText() ? v.text().c_str() : nullptr; }

}  // namespace

int64_t lowest64Bits(double n) {
  if (!std::isfinite(n)) return 0;
  constexpr double kTwo63 = 9223372036854775808.0;
  constexpr double kTwo64 = 2 * kTwo63;
  double low = std::fmod(std::trunc(n), kTwo64);  // exact
  // Into the signed range, where it converts; each step is exact too.
  if (low >= kTwo63) low -= kTwo64;
  if (low < -kTwo63) low += kTwo64;
  return static_cast<int64_t>(low);
}

int32_t lowest32Bits(double n) { return static_cast<int32_t>(static_cast<uint32_t>(lowest64Bits(n))); }

Value STRPTR(const Value& text) {
  platform::Frame f("STRPTR");
  if (!text.isText()) return 0;
  return static_cast<double>(addressOf(text.text()));
}

Value NV_DYNACALL1(Args args) {
  platform::Frame f("NV_DYNACALL1");
  const Value& count = platform::arg(args, kNames);
  NativeArgs native;
  for (size_t i = 0; i < kMaxCallArgs; ++i) native[i] = nativeValue(platform::arg(args, kNames + 1 + i));
  return DllCallInvoke(nameOf(platform::arg(args, 0)), nameOf(platform::arg(args, 1)),
                       count.isNumber() ? lowest32Bits(count.number()) : 0, native);
}

Value CALLDLL32(Args args) {
  platform::Frame f("CALLDLL32");
  if (args.size() > kNames + kMaxCallArgs) return 0;
  const size_t count = args.size() > kNames ? args.size() - kNames : 0;
  // The texts stay in `args` for the whole call, so their addresses hold.
  std::array<Value, kNames + 1 + kMaxCallArgs> call;
  call[0] = platform::arg(args, 0);
  call[1] = platform::arg(args, 1);
  call[2] = static_cast<double>(count);
  for (size_t i = 0; i < count; ++i) {
    const Value& a = args[kNames + i];
    call[kNames + 1 + i] = a.isText() ? STRPTR(a) : a;
  }
  return NV_DYNACALL1(call);
}

void registerNativeProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"CALLDLL32", [](Args a) { return CALLDLL32(a); }},
      {"STRPTR", [](Args a) { return STRPTR(platform::arg(a, 0)); }, platform::Passing::InPlace},
      {"NV_DYNACALL1", [](Args a) { return NV_DYNACALL1(a); }},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace native
