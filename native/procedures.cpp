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

intptr_t addressOf(const std::string& text) { return reinterpret_cast<intptr_t>(text.c_str()); }

intptr_t nativeValue(const Value& v, bool isAddress) {
  switch (v.type()) {
    case Value::Type::Number:
      return isAddress ? static_cast<intptr_t>(v.number()) : lowest32Bits(v.number());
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

int32_t lowest32Bits(double n) {
  if (!std::isfinite(n)) return 0;
  constexpr double kTwo32 = 4294967296.0;
  double low = std::fmod(std::trunc(n), kTwo32);  // exact
  if (low < 0) low += kTwo32;
  return static_cast<int32_t>(static_cast<uint32_t>(low));
}

Value STRPTR(const Value& text) {
  platform::Frame f("STRPTR");
  if (!text.isText()) return 0;
  return static_cast<double>(addressOf(text.text()));
}

Value NV_DYNACALL1(Args args, AddressMask addresses) {
  platform::Frame f("NV_DYNACALL1");
  const Value& count = platform::arg(args, kNames);
  NativeArgs native;
  for (size_t i = 0; i < kMaxCallArgs; ++i) {
    const Value& a = platform::arg(args, kNames + 1 + i);
    native.addresses[i] = addresses[i] || a.isText();
    native.values[i] = nativeValue(a, native.addresses[i]);
  }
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
  AddressMask addresses;
  for (size_t i = 0; i < count; ++i) {
    const Value& a = args[kNames + i];
    call[kNames + 1 + i] = a.isText() ? STRPTR(a) : a;
    addresses[i] = a.isText();
  }
  return NV_DYNACALL1(call, addresses);
}

void registerNativeProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"CALLDLL32", [](Args a) { return CALLDLL32(a); }},
      {"STRPTR", [](Args a) { return STRPTR(platform::arg(a, 0)); }},
      {"NV_DYNACALL1", [](Args a) { return NV_DYNACALL1(a); }},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace native
