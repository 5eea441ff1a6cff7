// Registers every procedure of the runtime under its name, so that call
// texts and settings reach them.
#pragma once

namespace runtime {

void registerRuntimeProcedures();

}  // namespace runtime
