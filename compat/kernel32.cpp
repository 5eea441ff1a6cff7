#include "compat/kernel32.h"

#include <cstddef>
#include <vector>

#include "native/loader.h"

namespace {

// Every address handed out keeps its number; a program has few of them.
struct Entry {
  void* address;
  int loads;  // references taken by LoadLibraryA and not yet freed
};
std::vector<Entry>& entries() {
  static std::vector<Entry> table;
  return table;
}

int32_t handleFor(void* address) {
  if (address == nullptr) return 0;
  auto& table = entries();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].address == address) return static_cast<int32_t>(i + 1);
  }
  table.push_back({address, 0});
  return static_cast<int32_t>(table.size());
}

Entry* entryOf(int32_t handle) {
  auto& table = entries();
  return handle >= 1 && static_cast<size_t>(handle) <= table.size() ? &table[handle - 1] : nullptr;
}

}  // namespace

extern "C" int32_t GetModuleHandleA(const char* name) { return handleFor(native::GetModuleHandleA(name)); }

extern "C" int32_t LoadLibraryA(const char* name) {
  int32_t handle = handleFor(native::LoadLibraryA(name));
  if (Entry* e = entryOf(handle)) ++e->loads;
  return handle;
}

extern "C" int32_t GetProcAddress(int32_t module, const char* name) {
  Entry* e = entryOf(module);
  return e == nullptr ? 0 : handleFor(native::GetProcAddress(e->address, name));
}

// Only references this stand-in took are given back, so freeing a handle
// once too often cannot unload a library under someone else.
extern "C" int32_t FreeLibrary(int32_t module) {
  Entry* e = entryOf(module);
  if (e == nullptr || e->loads == 0 || !native::FreeLibrary(e->address)) return 0;
  --e->loads;
  return 1;
}
