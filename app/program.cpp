#include "app/program.h"

#include "app/procedures.h"
#include "app/startup.h"
#include "errors/handler.h"
#include "errors/procedures.h"
#include "kit/application.h"
#include "kit/windows.h"
#include "native/procedures.h"
#include "platform/error.h"
#include "runtime/procedures.h"
#include "runtime/tables/workareas.h"

namespace app {

void registerProgramProcedures() {
  runtime::registerRuntimeProcedures();
  native::registerNativeProcedures();
  errors::registerErrorProcedures();
  registerAppProcedures();
}

void runProgram() {
  registerProgramProcedures();
  // Releasing the main window closes the runtime's tables as well.
  kit::setReleaseHook(tables::closeAll);
  try {
    errors::ERRORSYS();
    INIT_TELMO();
    MAIN();
  } catch (const platform::ProgramStop&) {
    // The stop has printed its message; nothing on the way may catch it.
  }
  kit::endProcess();
}

}  // namespace app
