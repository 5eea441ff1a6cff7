// telmo: the remembrance window. It takes no command-line options.
#include "app/program.h"

int main() { app::runProgram(); }
