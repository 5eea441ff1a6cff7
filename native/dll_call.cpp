#include "native/dll_call.h"

#include <ffi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "native/internal/ring.h"

namespace native {

namespace {

// The decorated forms of an entry-point name, in the order they are tried:
// the plain name, "A" appended (the Win32 text functions), "_" in front.
struct Decoration {
  std::string_view prefix, suffix;
};
constexpr std::array<Decoration, 3> kDecorations{{{"", ""}, {"", "A"}, {"_", ""}}};

constexpr size_t kDecorationBuffer = 256;
// The longest name whose decorated forms, terminator included, fit.
constexpr size_t kLongestName = kDecorationBuffer - 2;

void* findEntry(Module module, std::string_view name) {
  std::array<char, kDecorationBuffer> buffer{};
  for (const auto& d : kDecorations) {
    char* out = buffer.data();
    out = std::copy(d.prefix.begin(), d.prefix.end(), out);
    out = std::copy(name.begin(), name.end(), out);
    out = std::copy(d.suffix.begin(), d.suffix.end(), out);
    *out = '\0';
    if (void* entry = GetProcAddress(module, buffer.data())) return entry;
  }
  return nullptr;
}

// x86-64 has one calling convention: the caller owns the stack and resets
// it after the call, whether the function is of the kind that removes its
// own arguments on 32-bit Windows or not, so both kinds work by themselves.
int32_t callEntry(void* entry, int count, const NativeArgs& args) {
  std::array<ffi_type*, kMaxCallArgs> types{};
  std::array<void*, kMaxCallArgs> slots{};
  NativeArgs values = args;
  for (int i = 0; i < count; ++i) {
    types[i] = &ffi_type_sint64;
    slots[i] = &values[i];
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), &ffi_type_sint32, types.data()) != FFI_OK) {
    return kNotFound;
  }
  ffi_arg result = 0;  // libffi widens a small integral result to ffi_arg
  ffi_call(&cif, reinterpret_cast<void (*)()>(entry), &result, slots.data());
  return static_cast<int32_t>(result);
}

}  // namespace

int32_t DllCallInvoke(const char* functionName, const char* libraryName, int count, const NativeArgs& args) {
  if (count < 0 || count > kMaxCallArgs) return 0;
  if (functionName == nullptr || libraryName == nullptr) return kNotFound;
  if (std::strlen(functionName) > kLongestName) return kNotFound;
  Module module = GetModuleHandleA(libraryName);
  if (module == nullptr) module = DllRingLoad(libraryName);
  void* entry = findEntry(module, functionName);
  return entry == nullptr ? kNotFound : callEntry(entry, count, args);
}

Module DllRingLoad(const char* libraryName) { return processRing().load(libraryName); }

void DllRingFreeAll() { processRing().freeAll(); }

}  // namespace native
