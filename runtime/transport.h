// Transport settings, the shared message table and the server side of
// connections between processes.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

// The firing loop's message poll: serves at most one new record of the
// message table per call; at any transport level but 2 it does nothing.
Value QX_CVSER();

void registerTransportProcedures();

}  // namespace runtime
