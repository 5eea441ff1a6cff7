#include "runtime/procedures.h"

#include "runtime/circuits.h"
#include "runtime/datatree.h"
#include "runtime/domain.h"
#include "runtime/links.h"
#include "runtime/memory.h"
#include "runtime/servers.h"
#include "runtime/transfers.h"
#include "runtime/transport.h"
#include "runtime/vessels.h"

namespace runtime {

void registerRuntimeProcedures() {
  registerMemoryProcedures();
  registerServerProcedures();
  registerCircuitProcedures();
  registerDataTreeProcedures();
  registerDomainProcedures();
  registerTransferProcedures();
  registerVesselProcedures();
  registerLinkProcedures();
  registerTransportProcedures();
}

}  // namespace runtime
