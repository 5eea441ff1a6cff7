#include "runtime/procedures.h"

#include "runtime/circuits.h"
#include "runtime/memory.h"
#include "runtime/servers.h"
#include "runtime/transport.h"

namespace runtime {

void registerRuntimeProcedures() {
  registerMemoryProcedures();
  registerServerProcedures();
  registerCircuitProcedures();
  registerTransportProcedures();
}

}  // namespace runtime
