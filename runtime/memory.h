// The runtime's state: its 33 public variables, the system memory and the
// active server. Every procedure reaches them by name as well; these
// accessors keep a reference to each variable, since variables never die.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/names.h"
#include "platform/value.h"
#include "runtime/records.h"

namespace runtime {

using platform::List;
using platform::ListRef;
using platform::Value;

// The public variables, in the order in which QX_ON creates them.
enum class Pub : size_t {
  VISIBLE,
  SERVERS,
  AS,
  FLAG,
  FLAG2,
  FLAG3,
  RESISTANCES,
  ATOMS,
  SHELLS,
  SUBSHELLS,
  VARS,
  VESSELS,
  VSATOMS,
  REACTIONS,
  RITEMS,
  CIRCUITS,
  BRANCHES,
  RES,
  VETOS,
  CHANNELS,
  CONNECTIONS,
  SYSMEM,
  QXSYS,
  NETS,
  VDFSA,
  AREAS,
  IDLE,
  CLASSES,
  OBJECTS,
  SAP,
  ESRES,
  ESGOAL,
  ESSTEP,
  kCount,
};

// The name of a public variable ("QX_SERVERS").
const char* publicName(Pub p);

namespace detail {
Value& bindPublic(Pub p);
inline constinit Value* slots[static_cast<size_t>(Pub::kCount)] = {};
inline constinit uint64_t slotsGeneration = 0;  // of the public store the slots were found in
}  // namespace detail

// The variable itself.
inline Value& pub(Pub p) {
  Value* slot = detail::slots[static_cast<size_t>(p)];
  return slot && detail::slotsGeneration == platform::publicGeneration() ? *slot : detail::bindPublic(p);
}
// The list a variable holds. Before QX_ON has run there is none: that is an
// argument error, after which an empty scratch list stands in.
List& noList();
inline List& listIn(const Value& v) { return v.isList() ? *v.list() : noList(); }
inline List& table(Pub p) { return listIn(pub(p)); }
// The records of a table hold lists; a record that is none raises as above.
ListRef recordAt(List& t, size_t pos);

// A slot of the system memory QX_SYSMEM.
inline Value& sys(size_t slot) { return listIn(pub(Pub::SYSMEM)).at(slot); }

// The active server (QX_AS) and its record. With QX_AS 0 there is no record:
// reading it is out of bounds and takes the run-time error path.
inline Value& activeIndex() { return pub(Pub::AS); }
ListRef activeServer();
Value& serverField(size_t field);
// Raises a counter of the active server by one and returns the new id.
Value raiseCounter(size_t field);

// True when the record belongs to the active server.
inline bool ownedByActive(const List& record, size_t serverField = 1) {
  return record.at(serverField) == activeIndex();
}

// The current record of a kind: the active server's record whose id equals
// the server's counter for that kind. Null while the counter is 0.
ListRef currentRecord(Pub t, size_t idField, size_t counterField);

// The procedures that only read or write one slot of the system memory or
// one field of the active server, each in its own call frame.
Value readSlot(const char* procedure, size_t slot);
Value writeSlot(const char* procedure, size_t slot, const Value& v);
Value readServer(const char* procedure, size_t field);
Value writeServer(const char* procedure, size_t field, const Value& v);

// Creates the 33 public variables with their start values; a second call
// puts new tables in place, empties the ones it replaces, and resets every
// switch, mode and slot.
Value QX_ON();

// The twelve counter getters of the active server.
Value QX_AC();
Value QX_SC();
Value QX_SSC();
Value QX_EC();
Value QX_VC();
Value QX_RC();
Value QX_CC();
Value QX_BC();
Value QX_RESC();
Value QX_VETOSC();
Value QX_CHC();
Value QX_CONC();

void registerMemoryProcedures();

}  // namespace runtime
