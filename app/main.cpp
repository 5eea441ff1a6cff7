// telmo: the remembrance window.
#include <cstdio>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/program.h"
#include "kit/display.h"

// Exit code 1, with one line that says why, when no display can be reached:
// tools/start.sh then starts the program under a virtual one.
int main(int argc, char** argv) {
  if (std::optional<int> code = app::answerCommandLine(argc, argv)) return *code;
  if (std::string problem = kit::displayProblem(); !problem.empty()) {
    std::fprintf(stderr,
                 "telmo: %s; name a running display in DISPLAY or WAYLAND_DISPLAY, or start it on a virtual one: "
                 "xvfb-run telmo\n",
                 problem.c_str());
    return 1;
  }
  app::runProgram();
}
