#include "runtime/memory.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/error.h"
#include "platform/frames.h"
#include "platform/names.h"

namespace runtime {

using platform::Args;
using platform::adapt;
using platform::Frame;

namespace {

// Indexed by the value of Pub, so both must keep the same order: swapping two names here would
// silently bind each enumerator to the other's variable.
constexpr std::array<const char*, static_cast<size_t>(Pub::kCount)> kNames = {
    "QX_VISIBLE",  "QX_SERVERS",  "QX_AS",       "QX_FLAG",    "QX_FLAG2",    "QX_FLAG3",  "QX_RESISTANCES",
    "QX_ATOMS",    "QX_SHELLS",   "QX_SUBSHELLS", "QX_VARS",   "QX_VESSELS",  "QX_VSATOMS", "QX_REACTIONS",
    "QX_RITEMS",   "QX_CIRCUITS", "QX_BRANCHES", "QX_RES",     "QX_VETOS",    "QX_CHANNELS", "QX_CONNECTIONS",
    "QX_SYSMEM",   "QX_QXSYS",    "QX_NETS",     "QX_VDFSA",   "QX_AREAS",    "QX_IDLE",   "QX_CLASSES",
    "QX_OBJECTS",  "QX_SAP",      "QX_ESRES",    "QX_ESGOAL",  "QX_ESSTEP",
};

constexpr size_t kEventSystems = 23;

// Start values of the system memory, slot by slot.
enum class Start { Zero, One, EmptyText, EmptyList, False, True };
// Slots count from 1 and this array from 0, so slot 8 is element 7, which starts at One. An
// element left out at the end would start as Zero, the enumerator with value 0.
constexpr std::array<Start, Sys::kSlots> kSysStart = {
    Start::Zero,      Start::Zero,      Start::Zero,      Start::EmptyList, Start::Zero,      // 1-5
    Start::Zero,      Start::EmptyText, Start::One,       Start::EmptyList, Start::Zero,      // 6-10
    Start::Zero,      Start::Zero,      Start::Zero,      Start::Zero,      Start::Zero,      // 11-15
    Start::Zero,      Start::Zero,      Start::Zero,      Start::Zero,      Start::Zero,      // 16-20
    Start::Zero,      Start::Zero,      Start::Zero,      Start::EmptyList, Start::EmptyText, // 21-25
    Start::EmptyText, Start::EmptyText, Start::One,       Start::EmptyText, Start::False,     // 26-30
    Start::Zero,      Start::EmptyText, Start::True,      Start::EmptyText, Start::EmptyText, // 31-35
    Start::EmptyText, Start::EmptyText, Start::EmptyText, Start::Zero,      Start::False,     // 36-40
    Start::EmptyText, Start::False,     Start::False,     Start::False,     Start::EmptyList, // 41-45
    Start::Zero,      Start::EmptyList, Start::EmptyList, Start::EmptyList, Start::EmptyList, // 46-50
    Start::Zero,      Start::Zero,      Start::Zero,      Start::Zero,                        // 51-54
};

Value startValue(Start s) {
  switch (s) {
    case Start::Zero:
      return 0;
    case Start::One:
      return 1;
    case Start::EmptyText:
      return "";
    case Start::EmptyList:
      return Value::listOf();
    case Start::False:
      return false;
    case Start::True:
      return true;
  }
  return Value();
}

Value systemMemory() {
  ListRef m = List::make();
  // Start values are built afresh on each call, so two slots that start as lists do not share one,
  // nor does a later QX_ON reuse the old ones.
  for (Start s : kSysStart) m->append(startValue(s));
  return m;
}

Value eventSystems() {
  ListRef l = List::make();
  for (size_t i = 0; i < kEventSystems; ++i) l->append(Value::listOf());
  return l;
}

Value startOf(Pub p) {
  switch (p) {
    case Pub::VISIBLE:
      return false;
    // Index 0 means that no server is active yet.
    case Pub::AS:
    case Pub::FLAG:
    case Pub::FLAG2:
    case Pub::FLAG3:
      return 0;
    case Pub::SYSMEM:
      return systemMemory();
    case Pub::QXSYS:
      return eventSystems();
    // All the remaining variables are tables and start empty.
    default:
      return Value::listOf();
  }
}

List& scratchList() {
  static ListRef l = List::make();
  // The one scratch list is shared by all failed accesses. Clearing it on each request keeps what
  // an earlier failed caller wrote from showing up in a later one.
  l->clear();
  return *l;
}

}  // namespace

const char* publicName(Pub p) { return kNames[static_cast<size_t>(p)]; }

Value& detail::bindPublic(Pub p) {
  // The store was cleared since the slots were found: every one is void.
  if (slotsGeneration != platform::publicGeneration()) {
    // All slots are dropped, not just the one asked for: pub() accepts a non-null slot once the
    // generation matches, so an old pointer left here would pass as current after the next line.
    std::fill(std::begin(slots), std::end(slots), nullptr);
    slotsGeneration = platform::publicGeneration();
  }
  Value*& slot = slots[static_cast<size_t>(p)];
  slot = &platform::publicVariable(kNames[static_cast<size_t>(p)]);
  return *slot;
}

List& noList() {
  // The error call may come back, so a list still has to be returned.
  platform::raiseArgument("table access");
  return scratchList();
}

ListRef recordAt(List& t, size_t pos) {
  const Value& v = t.at(pos);
  // The returned ListRef shares the record with the table, so writes through it change the table's
  // record and it stays alive while held.
  if (v.isList()) return v.list();
  platform::raiseArgument("record access");
  return List::make();
}

ListRef activeServer() {
  const Value& rec = table(Pub::SERVERS).at(activeIndex());
  if (rec.isList()) return rec.list();
  // Out of bounds has been raised already; a default stands in for it.
  return List::make(Server::THIS_OBJECT, Value());
}

Value& serverField(size_t field) {
  static ListRef held;  // keeps the record alive while the caller uses the field
  // The next call replaces the held record, so take a copy of a field that is needed across
  // another serverField() call. When no server is active, the reference points into a default
  // record, and what is written there is lost.
  held = activeServer();
  return held->at(field);
}

Value raiseCounter(size_t field) {
  Value& counter = serverField(field);
  counter = counter.number() + 1;
  // Returns a copy, so the id in a record does not change when the counter rises again.
  return counter;
}

ListRef currentRecord(Pub t, size_t idField, size_t counterField) {
  // A copy, because the search below must not depend on the record serverField() holds.
  Value counter = serverField(counterField);
  if (counter == Value(0)) return {};
  List& records = table(t);
  // The current record is normally the last one declared, so look from the end.
  for (size_t i = records.size(); i >= 1; --i) {
    ListRef rec = recordAt(records, i);
    // Both tests are needed: servers share the table and number their records separately, so two
    // servers can each own a record with id 3.
    if (ownedByActive(*rec) && rec->at(idField) == counter) return rec;
  }
  return {};
}

Value readSlot(const char* procedure, size_t slot) {
  Frame f(procedure);
  return sys(slot);
}

Value writeSlot(const char* procedure, size_t slot, const Value& v) {
  Frame f(procedure);
  sys(slot) = v;
  return Value();
}

Value readServer(const char* procedure, size_t field) {
  Frame f(procedure);
  return serverField(field);
}

Value writeServer(const char* procedure, size_t field, const Value& v) {
  Frame f(procedure);
  serverField(field) = v;
  return Value();
}

Value QX_ON() {
  Frame f("QX_ON");
  std::vector<ListRef> replaced;
  for (size_t i = 0; i < kNames.size(); ++i) {
    Value& v = pub(static_cast<Pub>(i));
    // The old list is kept here before the assignment below drops the variable's reference to it;
    // otherwise it could no longer be reached for emptying.
    if (v.isList()) replaced.push_back(v.list());
    v = startOf(static_cast<Pub>(i));
  }
  // Emptied, not only let go, with what only they reach: a table that one
  // of its own records holds (an electron whose value is QX_VARS), or a
  // record that holds a list holding it, would never be freed.
  platform::emptyLists(std::move(replaced));
  return Value();
}

// These getters read the active server's own record, so the result changes with QX_AS.
Value QX_AC() { return readServer("QX_AC", Server::ATOMS_NUMBER); }
Value QX_SC() { return readServer("QX_SC", Server::SHELLS_NUMBER); }
Value QX_SSC() { return readServer("QX_SSC", Server::SUBSHELLS_NUMBER); }
Value QX_EC() { return readServer("QX_EC", Server::ELECTRONS_NUMBER); }
Value QX_VC() { return readServer("QX_VC", Server::VESSELS_NUMBER); }
Value QX_RC() { return readServer("QX_RC", Server::REACTIONS_NUMBER); }
Value QX_CC() { return readServer("QX_CC", Server::CIRCUITS_NUMBER); }
Value QX_BC() { return readServer("QX_BC", Server::BRANCHES_NUMBER); }
Value QX_RESC() { return readServer("QX_RESC", Server::RESISTANCES_NUMBER); }
Value QX_VETOSC() { return readServer("QX_VETOSC", Server::VETOS_NUMBER); }
Value QX_CHC() { return readServer("QX_CHC", Server::CHANNELS_NUMBER); }
Value QX_CONC() { return readServer("QX_CONC", Server::CONNECTIONS_NUMBER); }

void registerMemoryProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_ON", adapt<QX_ON>},
      {"QX_AC", adapt<QX_AC>},
      {"QX_SC", adapt<QX_SC>},
      {"QX_SSC", adapt<QX_SSC>},
      {"QX_EC", adapt<QX_EC>},
      {"QX_VC", adapt<QX_VC>},
      {"QX_RC", adapt<QX_RC>},
      {"QX_CC", adapt<QX_CC>},
      {"QX_BC", adapt<QX_BC>},
      {"QX_RESC", adapt<QX_RESC>},
      {"QX_VETOSC", adapt<QX_VETOSC>},
      {"QX_CHC", adapt<QX_CHC>},
      {"QX_CONC", adapt<QX_CONC>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
