// The domain: the runtime's one current list of electron store positions,
// with its cursor, shared by all servers; electron lists kept by name; and
// the domain used as a stack and a queue.
//
// The cursor is never beyond the list. An installed list is the program's
// own and can shrink under the cursor (entries removed through an electron
// list); a cursor left beyond its end reads as no position, as 0 does: no
// current entry, QX_ENUM 0, and the next move goes to the first entry. It
// is not clamped to the last entry, which would make current, and let
// QX_DAE delete, an electron that the program never moved to.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

Value QX_EID();
Value QX_ENUM();
Value QX_AEC();
Value QX_ENAME();
Value QX_EVALUE();
Value QX_SEVALUE(const Value& value);
Value QX_GTFE();
Value QX_GTLE();
Value QX_GTNE();
Value QX_GTPE();
// Deletes the current electron from the domain and the store.
Value QX_DAE();
// Deletes every electron of the domain from the store; empties the domain.
Value QX_DAAE();
Value QX_OEL(const Value& name);
Value QX_CEL(const Value& ignored);
Value QX_AETL();
Value QX_DEFL();
// Installs the program's list itself, shared, as the domain; any value that
// is no list installs a new empty list.
Value QX_SETDOMAIN(const Value& list);
Value QX_CLOSEDOMAIN(const Value& ignored);
Value QX_PUSH(const Value& value);
Value QX_POP();
Value QX_FRONT();

void registerDomainProcedures();

}  // namespace runtime
