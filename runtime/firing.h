// The firing loop and its controls.
//
// QX_FIREON runs the active server: its start resistance once, the start-up
// work of its type, then without end the idle resistances, one message poll
// and a walk over its circuits, branches and positions in declaration order,
// calling the code bound to each by address, until its shutdown flag is set.
// Switches, main resistances and the firing order are read as the walk
// reaches them, so code that the loop runs can change them.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

// FIRE_ORDER of a server: how the positions of a branch are passed. Any
// other value fires no positions.
enum FireOrder : int {
  ORDER_DOWN = 1,     // forward
  ORDER_UP = 2,       // backward
  ORDER_DOWN_UP = 3,  // forward, then backward
  ORDER_UP_DOWN = 4,  // backward only, as ORDER_UP
};

// Returns only when the active server has been shut down, a handler-only
// server type ends it, or the server has no circuits.
Value QX_FIREON();

// The shutdown flag: nothing clears it.
Value QX_SHUTDOWN();
// The restart flag: the loop clears it when it starts the circuit scan again.
Value QX_RESTART();
// Firing order 1, 2, 3 and 4.
Value QX_SDDOWN();
Value QX_SDUP();
Value QX_SDDU();
Value QX_SDUD();
// The start resistance's address, read when the loop starts.
Value QX_SMSR(const Value& address);

// The with-circuit: the first circuit of the active server of that name
// (trimmed, letter case ignored); unchanged when there is none.
Value QX_WCIRCUIT(const Value& name);
Value QX_EWCIRCUIT();
// Its main resistance and switch; nothing without a with-circuit.
Value QX_SMRES(const Value& address);
Value QX_SMSON();
Value QX_SMSOFF();

// The with-branch: the first branch of the active server in the
// with-circuit of that name; nothing without a with-circuit.
Value QX_WBRANCH(const Value& name);
Value QX_EWBRANCH();
// Its switch and parallel value; the getters give NIL without a with-branch.
Value QX_SSON();
Value QX_SSOFF();
Value QX_SPARALLEL(const Value& value);
Value QX_GBSS();
Value QX_GPARALLEL();

// Names of the circuit, branch ("No branch" at a circuit's start) and
// resistance ("No resistance") being fired; the last ones after the loop.
Value QX_GACIRCUIT();
Value QX_GABRANCH();
Value QX_GARES();

// Kept for programs that call them; they do nothing.
Value QX_MEFIREON();
Value QX_REPSTART();
Value QX_REPEND();

void registerFiringProcedures();

}  // namespace runtime
