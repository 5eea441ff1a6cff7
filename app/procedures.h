// The application's procedures by name: MAIN reaches the window procedure
// and the idle resistance through the call texts "REYRYO1()" and
// "WIN32EVENTS()".
#pragma once

namespace app {

void registerAppProcedures();

}  // namespace app
