// KERNEL32 stand-in: the loader functions for programs that call them
// through the bridge. Handles are small numbers (1, 2, ...; 0 for none), so
// they fit the bridge's 32-bit results; GetProcAddress gives such a number
// for the function's address too.
#pragma once

#include <cstdint>

extern "C" {
int32_t GetModuleHandleA(const char* name);
int32_t LoadLibraryA(const char* name);
int32_t GetProcAddress(int32_t module, const char* name);
// 1 when a library loaded through LoadLibraryA was freed, else 0.
int32_t FreeLibrary(int32_t module);
}
