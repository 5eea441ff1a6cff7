#include "native/loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace native {

namespace {

struct StandIn {
  std::string_view win32;  // upper-case, without ".DLL"
  const char* file;        // built by compat/, found through the run path
};
constexpr std::array<StandIn, 3> kStandIns{{
    {"USER32", "libqx_user32.so"},
    {"WINMM", "libqx_winmm.so"},
    {"KERNEL32", "libqx_kernel32.so"},
}};

// Equal once the letters a to z of `given` are upper-cased.
bool sameUpper(std::string_view given, std::string_view upperName) {
  return std::ranges::equal(given, upperName, [](char g, char u) { return platform::upper(g) == u; });
}

}  // namespace

std::string loaderName(std::string_view libraryName) {
  constexpr std::string_view kExtension = ".DLL";
  std::string_view stem = libraryName;
  if (stem.size() >= kExtension.size() && sameUpper(stem.substr(stem.size() - kExtension.size()), kExtension)) {
    stem.remove_suffix(kExtension.size());
  }
  for (const auto& s : kStandIns) {
    if (sameUpper(stem, s.win32)) return s.file;
  }
  return std::string(libraryName);
}

Module GetModuleHandleA(const char* name) {
  // The loader would take an empty name for the program itself.
  if (name != nullptr && *name == '\0') return nullptr;
  Module m = dlopen(name == nullptr ? nullptr : loaderName(name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  // RTLD_NOLOAD still counts a reference; give it back at once, the library
  // stays loaded by whoever loaded it.
  if (m != nullptr) dlclose(m);
  return m;
}

Module LoadLibraryA(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  return dlopen(loaderName(name).c_str(), RTLD_LAZY);
}

void* GetProcAddress(Module module, const char* name) {
  // dlsym(nullptr) would search the whole process (RTLD_DEFAULT).
  if (module == nullptr || name == nullptr) return nullptr;
  return dlsym(module, name);
}

bool FreeLibrary(Module module) { return module != nullptr && dlclose(module) == 0; }

}  // namespace native
