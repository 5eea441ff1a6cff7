#include "native/loader.h"

#include <gtest/gtest.h>

#include "native/fixture_events.h"

namespace native {
namespace {

using native_test::kFixtureB;
using native_test::loadCounts;

TEST(LoaderName, MapsTheWin32SystemLibrariesToTheStandIns) {
  struct Case {
    const char* given;
    const char* file;
  };
  const Case cases[] = {
      {"USER32.DLL", "libqx_user32.so"},  {"user32", "libqx_user32.so"},
      {"Winmm.Dll", "libqx_winmm.so"},    {"KERNEL32", "libqx_kernel32.so"},
      {"kernel32.dll", "libqx_kernel32.so"},
      // Anything else goes to the dynamic loader as it is.
      {"libc.so.6", "libc.so.6"},         {"user32.dl", "user32.dl"},
      {"USER32.DLL.DLL", "USER32.DLL.DLL"}, {"XUSER32", "XUSER32"},
      {".DLL", ".DLL"},                   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(loaderName(c.given), c.file) << c.given;
}

TEST(Loader, FindsWithoutTakingAReference) {
  const auto before = loadCounts("native_fixture_b");
  ASSERT_EQ(GetModuleHandleA(kFixtureB), nullptr);

  Module loaded = LoadLibraryA(kFixtureB);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(GetModuleHandleA(kFixtureB), loaded);
  EXPECT_NE(GetProcAddress(loaded, "Seven"), nullptr);
  EXPECT_EQ(GetProcAddress(loaded, "NoSuchFunction"), nullptr);

  // One free undoes the one load, so the lookup above kept nothing.
  EXPECT_TRUE(FreeLibrary(loaded));
  EXPECT_EQ(loadCounts("native_fixture_b").loads, before.loads + 1);
  EXPECT_EQ(loadCounts("native_fixture_b").unloads, before.unloads + 1);
  EXPECT_EQ(GetModuleHandleA(kFixtureB), nullptr);
}

TEST(Loader, NothingLoadedHasNoSymbolsAndCannotBeFreed) {
  EXPECT_EQ(LoadLibraryA("no-such-library.so"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  // Not the whole process's symbols, as dlsym would give for nullptr.
  EXPECT_EQ(GetProcAddress(nullptr, "abs"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Loader, FindsTheStandInsTheProgramIsLinkedWith) {
  for (const char* name : {"USER32.DLL", "winmm"}) EXPECT_NE(GetModuleHandleA(name), nullptr) << name;
  EXPECT_NE(GetModuleHandleA("libc.so.6"), nullptr);
}

}  // namespace
}  // namespace native
