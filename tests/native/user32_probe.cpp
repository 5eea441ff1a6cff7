// A program without the window kit: prints what the USER32 stand-in gives
// for reading and writing a window long.
#include <cstdio>

#include "compat/user32.h"

int main() {
  std::printf("%d %d\n", GetWindowLongA(1, GWL_EXSTYLE), SetWindowLongA(1, GWL_EXSTYLE, 5));
  return 0;
}
