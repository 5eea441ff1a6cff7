// Circuits, branches and resistance positions: the tree that names and
// orders a server's code. In link mode 2 these procedures declare the tree;
// in link mode 3 three of them name the handler of the current veto.
#pragma once

#include <string>
#include <string_view>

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

// The address of a branch's positions up to their name:
// "Circuits\" + circuit + "\" + branch + "\". A position's resistance
// address is that followed by its name.
void branchAddress(std::string& out, std::string_view circuit, std::string_view branch);

void registerCircuitProcedures();

}  // namespace runtime
