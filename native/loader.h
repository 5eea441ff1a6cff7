// The four Win32 loader functions over the dynamic loader, for the bridge
// and the KERNEL32 stand-in. Library names of the Win32 system libraries
// ("USER32.DLL", "winmm", ...) map to this project's stand-ins; any other
// name goes to the dynamic loader as it is.
#pragma once

#include <string>
#include <string_view>

namespace native {

using Module = void*;

// A library already loaded in the process, or nullptr. Like its Win32
// namesake it takes no reference, so the bridge never frees what it found.
// A null name gives the program itself; an empty one is no library.
Module GetModuleHandleA(const char* name);
// Loads the library (one more reference); nullptr when it cannot be loaded,
// as an empty name cannot.
Module LoadLibraryA(const char* name);
// The exported symbol, or nullptr; a null module has no symbols.
void* GetProcAddress(Module module, const char* name);
// Drops one reference; freeing nullptr does nothing and fails.
bool FreeLibrary(Module module);

// The file name the dynamic loader is given for a library name.
std::string loaderName(std::string_view libraryName);

}  // namespace native
