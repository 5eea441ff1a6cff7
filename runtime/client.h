// The client side of connections: the active server selects a connection by
// its key, connects to the servers it names, sends them veto names and data,
// and disconnects. At transport level 2 every request is a record of the
// message table (or goes through the level-3 client); at any other level it
// is delivered directly inside the process.
#pragma once

#include "platform/names.h"
#include "platform/value.h"

namespace runtime {

using platform::Value;

// Selects the first connection of any server whose key begins with the four
// names (letter case aside); false, and nothing changes, when none does.
Value QX_SCC(const Value& atom, const Value& shell, const Value& subshell, const Value& electron);
Value QX_CCONNECT();
// False when the connection has not been accepted; at level 2, also when a
// target got no record: its name does not fit the message table (a
// data-width error), no connection with it is open any more, or the file
// lock was not had ("Lock Process Failed"; the other targets' records are
// written). Otherwise nothing.
Value QX_CSV(const Value& vetoName);
Value QX_CSD(const Value& data);
Value QX_CDISCONNECT();

void registerClientProcedures();

}  // namespace runtime
