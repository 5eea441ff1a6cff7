// telmo: the remembrance window. It takes no command-line options.
#include <cstdio>

#include "app/program.h"
#include "kit/application.h"

int main() {
  if (!kit::displayFound()) {
    std::fputs("telmo: no display found (DISPLAY and WAYLAND_DISPLAY are unset); ./run.sh starts a virtual one\n",
               stderr);
    return 1;
  }
  app::runProgram();
}
