// A library for the bridge to load and call. Its functions give back what
// arrived; its loading and unloading are reported to the test program.
#include <cstdint>
#include <initializer_list>

extern "C" {

// Defined by the test program; absent elsewhere.
__attribute__((weak)) void native_fixture_event(const char* library, int loaded);

__attribute__((constructor)) static void reportLoad() {
  if (native_fixture_event != nullptr) native_fixture_event(FIXTURE_NAME, 1);
}
__attribute__((destructor)) static void reportUnload() {
  if (native_fixture_event != nullptr) native_fixture_event(FIXTURE_NAME, 0);
}

int32_t Seven() { return 7; }
int32_t Echo(int32_t a) { return a; }
int32_t ByteAt(const char* s, int32_t i) { return static_cast<unsigned char>(s[i]); }
// The upper half of a 64-bit parameter, which a cut to 32 bits loses.
int32_t HighHalf(int64_t a) { return static_cast<int32_t>(a >> 32); }

// Each argument a digit: the digits in the order they arrived.
int32_t Digits8(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
  int32_t r = 0;
  for (int32_t d : {a1, a2, a3, a4, a5, a6, a7, a8}) r = r * 10 + d;
  return r;
}

// Texts of one digit and integers, alternating, so that addresses and
// integers travel both in registers and on the stack.
int32_t Spread(const char* a1, int32_t a2, const char* a3, int32_t a4, const char* a5, int32_t a6, const char* a7,
               int32_t a8) {
  return Digits8(a1[0] - '0', a2, a3[0] - '0', a4, a5[0] - '0', a6, a7[0] - '0', a8);
}

// Writes into the caller's characters: upper-cases them, gives the length.
int32_t Upcase(char* s) {
  int32_t n = 0;
  for (; s[n] != '\0'; ++n) {
    if (s[n] >= 'a' && s[n] <= 'z') s[n] = static_cast<char>(s[n] - 'a' + 'A');
  }
  return n;
}

// One name under its three forms, which tell which was found.
int32_t Pick() { return 1; }
int32_t PickA() { return 2; }
int32_t prefixedPick() __asm__("_Pick");
int32_t prefixedPick() { return 3; }
int32_t WideA() { return 2; }
int32_t prefixedWide() __asm__("_Wide");
int32_t prefixedWide() { return 3; }
int32_t prefixedLow() __asm__("_Low");
int32_t prefixedLow() { return 3; }
}
