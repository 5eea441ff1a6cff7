// Server types, networks and event systems.
//
// A server's type name decides what its firing loop does before the first
// cycle (QX_SYSWORK): types 1 to 4 join the current network, a NETWORK
// server makes a network of its own and runs the start functions of its
// servers, and the handler-only types register their event handlers and end
// their loop at once. The 23 event systems are lists of handler addresses
// that QX_SYSRUN runs, each in the server that registered it.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

// Type number of the active server, 0 to 13: its type name, trimmed and
// upper-cased, looked up in the server type table.
Value QX_SERTYPE();
// The active server's name, trimmed and upper-cased.
Value QX_SERNAME();
Value QX_SEREIGEN();

// A new network named after the active server, with it as member type 5;
// it becomes the current network.
Value QX_SNEWNET();
// Adds the member to every network named as the current one; nothing while
// there is no current network.
Value QX_SASER(const Value& name, const Value& typeNo, const Value& eigenvalue);
// Name and type of the first network that lists the active server; "" and
// NIL when none does.
Value QX_GETNETNAME();
Value QX_GETNETTYPE();

// Names of the start functions that the next network server runs.
Value QX_SETDS(const Value& name);
Value QX_SETCS(const Value& name);
Value QX_SETVS(const Value& name);
Value QX_SETQX(const Value& name);

// The start-up work of the active server's type; false for the
// handler-only types, whose firing loop then ends.
Value QX_SYSWORK();

// The event-system switch.
Value QX_SYSON();
Value QX_SYSOFF();
Value QX_SYSSTATUS();

// Event numbers are 1 to 23. Another number names no event system:
// QX_SYSADD and QX_SYSDEL do nothing with it and QX_SYSRUN returns true.
Value QX_SYSADD(const Value& n, const Value& address, const Value& typeNo, const Value& network);
// Removes the entries whose address and network begin with the ones given
// (exact bytes) and whose type number is typeNo, of any server.
Value QX_SYSDEL(const Value& n, const Value& address, const Value& typeNo, const Value& network);
// While the switch is on, runs every handler of event system n that serves
// the active server's network, each as the server that registered it.
// False when any of them refused (QX_SFOFF). The handler result flag is
// set before each handler and restored on return, so that neither a
// refusal made before the run nor a nested run changes what a handler
// reports.
Value QX_SYSRUN(const Value& n);
// The handler result flag: QX_SFOFF refuses, QX_SFON takes it back.
Value QX_SFON();
Value QX_SFOFF();

// Register the active server's handlers in the current network: data
// events 1 to 14, code events 15 to 20, veto events 21 to 23.
Value QX_SRDATA();
Value QX_SRCODE();
Value QX_SRVETO();

void registerNetworkProcedures();

}  // namespace runtime
