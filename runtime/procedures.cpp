#include "runtime/procedures.h"

#include "runtime/circuits.h"
#include "runtime/memory.h"
#include "runtime/servers.h"

namespace runtime {

void registerRuntimeProcedures() {
  registerMemoryProcedures();
  registerServerProcedures();
  registerCircuitProcedures();
}

}  // namespace runtime
