// Circuits, branches and resistance positions: the tree that names and
// orders a server's code. In link mode 2 these procedures declare the tree;
// in link mode 3 three of them name the handler of the current veto.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

Value QX_NEWCIRCUIT(const Value& name);
Value QX_MRESIS(const Value& address);
Value QX_MSWITCH(const Value& value);
Value QX_NEWBRANCH(const Value& name);
Value QX_BPATO(const Value& value);
Value QX_BSWITCH(const Value& value);
Value QX_NRESIS(const Value& name);

void registerCircuitProcedures();

}  // namespace runtime
