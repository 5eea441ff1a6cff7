#include "runtime/procedures.h"

#include "runtime/circuits.h"
#include "runtime/datatree.h"
#include "runtime/domain.h"
#include "runtime/firing.h"
#include "runtime/client.h"
#include "runtime/level3.h"
#include "runtime/links.h"
#include "runtime/objects.h"
#include "runtime/memory.h"
#include "runtime/networks.h"
#include "runtime/servers.h"
#include "runtime/transfers.h"
#include "runtime/transport.h"
#include "runtime/vdf.h"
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
  registerClientProcedures();
  registerObjectProcedures();
  registerLevel3Procedures();
  registerVdfProcedures();
  registerNetworkProcedures();
  registerFiringProcedures();
}

}  // namespace runtime
