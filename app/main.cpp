// telmo: the remembrance window. It takes no command-line options.
#include <cstdio>
#include <string>

#include "app/program.h"
#include "kit/display.h"

// Exit code 1, with one line that says why, when no display can be reached:
// tools/start.sh then starts the program under a virtual one.
int main() {
  if (std::string problem = kit::displayProblem(); !problem.empty()) {
    std::fprintf(stderr, "telmo: %s; ./run.sh starts a virtual one\n", problem.c_str());
    return 1;
  }
  app::runProgram();
}
