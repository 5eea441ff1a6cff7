// The program's entry: the start order of the whole system.
#pragma once

namespace app {

// Every module's procedures by name, for call texts.
void registerProgramProcedures();

// The error handler first (which initialises the window kit and names the
// error log), then INIT_TELMO, then MAIN. The process ends with exit code 0:
// by the window's release or the error handler, inside MAIN, or here after
// the object layer's stop has unwound to this point.
[[noreturn]] void runProgram();

}  // namespace app
