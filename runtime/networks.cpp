/*
 * Does the start-up work a server needs before its firing loop and dispatches events to registered
 * handlers. The active server's type name picks a row of one table, and that row decides whether
 * the server joins a network, founds one, registers handlers or does nothing. Networks, event
 * systems and the QX_SYS slots are shared tables, so data passes between calls through them rather
 * than through arguments. A network has to be founded before members join or handlers register,
 * because both use the current network name. Dispatch later compares that stored name with the
 * network that lists the active server.
 */
#include "runtime/networks.h"

#include <string>
#include <string_view>

#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "platform/whole.h"
#include "runtime/circuits.h"
#include "runtime/memory.h"
#include "runtime/servers.h"

namespace runtime {

using platform::adapt;
using platform::arg;
using platform::Args;
using platform::Frame;

namespace {

using platform::Trimmed;
using platform::Upper;

// Which event groups a handler-only server registers.
enum EventGroups : unsigned { kData = 1u << 0, kCode = 1u << 1, kVeto = 1u << 2 };

// The kind of start-up work, on which QX_SYSWORK switches. Handlers is the only kind that makes it
// return false.
enum class Work { Nothing, Member, Network, Handlers };

struct ServerType {
  std::string_view name;
  Work work;
  // Bits of EventGroups. They can be combined, as the last row of the table does with all three.
  unsigned events;  // for Work::Handlers
};

// Numbered by position from 1; a name not listed is type 0, which does
// nothing. The SUPER names hold exactly one blank.
constexpr ServerType kServerTypes[] = {
    {"PROCEDURE", Work::Member, 0},
    {"CLASS", Work::Member, 0},
    {"SLAVE", Work::Member, 0},
    {"MASTER", Work::Member, 0},
    {"NETWORK", Work::Network, 0},
    {"CONNECTION", Work::Nothing, 0},
    {"DATA", Work::Handlers, kData},
    {"CODE", Work::Handlers, kCode},
    {"VETO", Work::Handlers, kVeto},
    {"SUPER DATA", Work::Handlers, kData},
    {"SUPER CODE", Work::Handlers, kCode},
    {"SUPER VETO", Work::Handlers, kVeto},
    {"KAMBRIS", Work::Handlers, kData | kCode | kVeto},
};
// Stands in for type 0, so that an unknown name goes through QX_SYSWORK like any other and gets
// true with no work done.
constexpr ServerType kOtherType = {"", Work::Nothing, 0};

// The handler resistance of each event, by event number from 1.
struct EventHandler {
  std::string_view circuit, branch, resistance;
};
// Position is meaning here: the row at index n - 1 belongs to event n, and the ranges below count
// on it. A row inserted in the middle would shift all later event numbers.
constexpr EventHandler kEvents[] = {
    {"networks_data_events", "Atoms_Events", "atom_open"},
    {"networks_data_events", "Atoms_Events", "atom_close"},
    {"networks_data_events", "Shells_Events", "shell_open"},
    {"networks_data_events", "Shells_Events", "shell_close"},
    {"networks_data_events", "SubShells_Events", "subshell_open"},
    {"networks_data_events", "SubShells_Events", "subshell_close"},
    {"networks_data_events", "SubShells_Events", "electron_add"},
    {"networks_data_events", "SubShells_Events", "electron_delete"},
    {"networks_data_events", "SubShells_Events", "electron_read"},
    {"networks_data_events", "SubShells_Events", "electron_change"},
    {"networks_data_events", "Vessels_Events", "vessel_open"},
    {"networks_data_events", "Vessels_Events", "vessel_close"},
    {"networks_data_events", "Reactions_Events", "Reaction_open"},
    {"networks_data_events", "Reactions_Events", "Reaction_close"},
    {"networks_Code_events", "Circuit_Events", "Circuit_Start"},
    {"networks_Code_events", "Circuit_Events", "Circuit_end"},
    {"networks_Code_events", "Branch_Events", "Branch_Start"},
    {"networks_Code_events", "Branch_Events", "Branch_end"},
    {"networks_Code_events", "Resistances_Events", "Resistance_Start"},
    {"networks_Code_events", "Resistances_Events", "Resistance_end"},
    {"networks_veto_events", "Veto_Events", "Veto_request"},
    {"networks_veto_events", "Veto_Events", "Veto_accepted"},
    {"networks_veto_events", "Veto_Events", "Veto_refused"},
};
// The upper bound that eventNumber accepts. QX_QXSYS is indexed with the numbers it lets through,
// so that table needs a list for each of them.
constexpr size_t kEventCount = std::size(kEvents);

struct EventRange {
  size_t first, last;
};
// Both ends are inclusive: 14 data, 6 code and 3 veto events cover the 23 rows with no gap or
// overlap.
constexpr EventRange kDataEvents = {1, 14}, kCodeEvents = {15, 20}, kVetoEvents = {21, 23};

// The start functions of a network's data, code, veto and fourth servers, in
// the order in which they run.
constexpr size_t kStartSlots[] = {Sys::DATA_SERVER_FUNC, Sys::CODE_SERVER_FUNC, Sys::VETO_SERVER_FUNC,
                                  Sys::FOURTH_SERVER_FUNC};

// Puts QX_AS back when it goes, also when a run-time error unwinds through
// the code that ran in between.
class ActiveServerKept {
 public:
  ActiveServerKept() : saved_(activeIndex()) {}
  ~ActiveServerKept() { activeIndex() = std::move(saved_); }
  // Not copyable, since a second guard holding the same index would write it back at a time of its
  // own.
  ActiveServerKept(const ActiveServerKept&) = delete;
  ActiveServerKept& operator=(const ActiveServerKept&) = delete;

 private:
  Value saved_;
};

// Takes the first row that matches and returns its position plus one: " network " matches the row
// at index 4 and gives 5. A type field that is not text gives 0.
size_t serverTypeNumber() {
  const Value& type = serverField(Server::SERVER_TYPE);
  for (size_t i = 0; i < std::size(kServerTypes); ++i) {
    if (type.isText() && platform::textMatch(type.text(), kServerTypes[i].name, Trimmed | Upper)) return i + 1;
  }
  return 0;
}

// The number must come from serverTypeNumber, as nothing here checks the upper bound. Zero is
// handled apart because number - 1 would wrap around.
const ServerType& serverType(size_t number) { return number ? kServerTypes[number - 1] : kOtherType; }

// 1 to 23, or 0 for a value that names no event system.
size_t eventNumber(const Value& n) {
  return platform::positionIn(n, kEventCount);
}

// Found afresh on each use: bound code may replace QX_QXSYS.
List& eventSystem(size_t n) { return listIn(table(Pub::QXSYS).at(n)); }

// Needs n from 1 to 23. For n = 15 it reads row 14 and builds the address of Circuit_Start in
// branch Circuit_Events of networks_Code_events.
std::string handlerAddress(size_t n) {
  const EventHandler& h = kEvents[n - 1];
  std::string address;
  branchAddress(address, h.circuit, h.branch);
  address += h.resistance;
  return address;
}

// Type and network are read once, so all entries of one call carry the same pair. The network is
// the current one, not the one that lists the active server. Nothing looks for earlier entries, so
// a second call registers the handlers a second time.
void registerHandlers(EventRange events) {
  Value type = QX_SERTYPE();
  Value network = sys(Sys::CURRENT_NET);
  for (size_t n = events.first; n <= events.last; ++n) QX_SYSADD(n, handlerAddress(n), type, network);
}

// The network record that lists the active server first, or none.
ListRef networkOfActive() {
  // Members are compared by name alone, not by server index. When several networks list the name,
  // the one earliest in QX_NETS wins.
  Value name = QX_SERNAME();
  List& nets = table(Pub::NETS);
  for (size_t i = 1; i <= nets.size(); ++i) {
    ListRef net = recordAt(nets, i);
    List& members = listIn(net->at(Network::NET_MEMBERS));
    for (size_t j = 1; j <= members.size(); ++j) {
      if (platform::matches(recordAt(members, j)->at(Member::MEMBER_NAME), name, Trimmed | Upper)) return net;
    }
  }
  return {};
}

// Each start function runs once, for the network server that starts next.
// Its slot is emptied before it runs, so that a start function that starts
// another network server does not meet its own name there and recurse.
void runStartFunctions() {
  for (size_t slot : kStartSlots) {
    // A copy, not a reference: the slot is cleared two lines down and the name is still needed for
    // the call.
    Value name = sys(slot);
    if (platform::blank(name)) continue;
    sys(slot) = "";
    // Lives for one round of the loop, so each start function begins with the network server
    // active, whatever the one before it left behind.
    ActiveServerKept kept;
    platform::callByName(platform::fieldText(name));
  }
}

// The common body of QX_SRDATA, QX_SRCODE and QX_SRVETO; the frame carries the name of the
// procedure that was called.
Value registerEvents(const char* procedure, EventRange events) {
  Frame f(procedure);
  registerHandlers(events);
  return Value();
}

}  // namespace

Value QX_SERTYPE() {
  Frame f("QX_SERTYPE");
  return serverTypeNumber();
}

// Networks store this normalised form for their members, and networkOfActive looks for the same
// form.
Value QX_SERNAME() {
  Frame f("QX_SERNAME");
  return platform::upper(platform::trimmed(serverField(Server::SERVER_NAME).text()));
}

Value QX_SEREIGEN() { return readServer("QX_SEREIGEN", Server::SERVER_EIGENVALUE); }

Value QX_SNEWNET() {
  Frame f("QX_SNEWNET");
  Value name = QX_SERNAME();
  // The 5 is the position of NETWORK in kServerTypes and has to stay in step with that table.
  Value self = Value::listOf({name, 5, QX_SEREIGEN()});
  table(Pub::NETS).append(Value::listOf({name, sys(Sys::NET_TYPE), Value::listOf({self})}));
  // Set after the record is appended, and before QX_SYSWORK runs the start functions, so that
  // servers they start find this network to join.
  sys(Sys::CURRENT_NET) = name;
  return Value();
}

Value QX_SASER(const Value& name, const Value& typeNo, const Value& eigenvalue) {
  Frame f("QX_SASER");
  Value current = sys(Sys::CURRENT_NET);
  // Without this return, a blank current name could match a network whose own name is blank.
  if (platform::blank(current)) return Value();
  List& nets = table(Pub::NETS);
  for (size_t i = 1; i <= nets.size(); ++i) {
    ListRef net = recordAt(nets, i);
    if (!platform::matches(net->at(Network::NET_NAME), current, Trimmed | Upper)) continue;
    listIn(net->at(Network::NET_MEMBERS)).append(Value::listOf({name, typeNo, eigenvalue}));
  }
  return Value();
}

Value QX_GETNETNAME() {
  Frame f("QX_GETNETNAME");
  ListRef net = networkOfActive();
  return net ? net->at(Network::NET_NAME) : Value("");
}

Value QX_GETNETTYPE() {
  Frame f("QX_GETNETTYPE");
  ListRef net = networkOfActive();
  return net ? net->at(Network::NET_TYPE) : Value();
}

// Each setter only fills a slot, and a later call replaces the earlier name. Because
// runStartFunctions empties the slots, the names have to be set again for each further network
// server.
Value QX_SETDS(const Value& name) { return writeSlot("QX_SETDS", Sys::DATA_SERVER_FUNC, name); }
Value QX_SETCS(const Value& name) { return writeSlot("QX_SETCS", Sys::CODE_SERVER_FUNC, name); }
Value QX_SETVS(const Value& name) { return writeSlot("QX_SETVS", Sys::VETO_SERVER_FUNC, name); }
Value QX_SETQX(const Value& name) { return writeSlot("QX_SETQX", Sys::FOURTH_SERVER_FUNC, name); }

Value QX_SYSWORK() {
  Frame f("QX_SYSWORK");
  size_t number = serverTypeNumber();
  const ServerType& type = serverType(number);
  switch (type.work) {
    case Work::Nothing:
      return true;
    case Work::Member:
      // The type number, here 1 to 4, is stored with the member.
      QX_SASER(QX_SERNAME(), number, QX_SEREIGEN());
      return true;
    case Work::Network:
      QX_SNEWNET();
      // Has to follow QX_SNEWNET: started servers would otherwise join the network that was
      // current before.
      runStartFunctions();
      return true;
    case Work::Handlers:
      // The bits are tested one by one, not as alternatives: KAMBRIS passes all three tests and
      // adds 14 + 6 + 3 = 23 entries, while VETO adds 3.
      if (type.events & kData) QX_SRDATA();
      if (type.events & kCode) QX_SRCODE();
      if (type.events & kVeto) QX_SRVETO();
      return false;
  }
  return true;
}

Value QX_SYSON() { return writeSlot("QX_SYSON", Sys::EVENT_SWITCH, true); }
Value QX_SYSOFF() { return writeSlot("QX_SYSOFF", Sys::EVENT_SWITCH, false); }

Value QX_SYSSTATUS() { return readSlot("QX_SYSSTATUS", Sys::EVENT_SWITCH); }

// The active index stored last is what QX_SYSRUN later makes active, so the handler runs as the
// server that was active at this call. Equal entries are not merged; each one runs.
Value QX_SYSADD(const Value& n, const Value& address, const Value& typeNo, const Value& network) {
  Frame f("QX_SYSADD");
  if (size_t event = eventNumber(n)) {
    eventSystem(event).append(Value::listOf({address, typeNo, network, activeIndex()}));
  }
  return Value();
}

// Prefix matching makes the network "NET" also remove entries of "NET2". Letter case counts here,
// unlike in QX_SYSRUN, while the type number has to be equal.
Value QX_SYSDEL(const Value& n, const Value& address, const Value& typeNo, const Value& network) {
  Frame f("QX_SYSDEL");
  size_t event = eventNumber(n);
  if (!event) return Value();
  List& handlers = eventSystem(event);
  for (size_t i = 1; i <= handlers.size();) {
    ListRef e = recordAt(handlers, i);
    bool match = platform::matches(e->at(Handler::HANDLER_ADDRESS), address, platform::Prefix) &&
                 e->at(Handler::HANDLER_SERVER_TYPE) == typeNo &&
                 platform::matches(e->at(Handler::HANDLER_NETWORK), network, platform::Prefix);
    if (match) {
      handlers.remove(i);  // the next entry moves into position i
    } else {
      ++i;
    }
  }
  return Value();
}

Value QX_SYSRUN(const Value& n) {
  Frame f("QX_SYSRUN");
  // Tested once on entry: a handler that calls QX_SYSOFF does not cut this run short, but events
  // raised after that run nothing.
  if (!sys(Sys::EVENT_SWITCH).isTrue()) return true;
  size_t event = eventNumber(n);
  if (!event) return true;
  // Taken before any handler runs, so the whole run serves one network even if a handler changes
  // the network tables. A server in no network gets "" and so is not served by entries that carry
  // a network name.
  Value net = QX_GETNETNAME();
  // Makes nesting work: if a handler refuses and then raises another event, the inner run saves
  // false, sets the flag for its own handlers and puts false back, so the outer run still sees the
  // refusal.
  Value flagOnEntry = sys(Sys::HANDLER_RESULT);
  bool refused = false;
  // Handlers may add or remove handlers: the list is found and its length
  // read afresh before each entry.
  for (size_t i = 1; i <= eventSystem(event).size(); ++i) {
    ListRef entry = recordAt(eventSystem(event), i);
    if (!platform::matches(entry->at(Handler::HANDLER_NETWORK), net, Trimmed | Upper)) continue;
    Value address = entry->at(Handler::HANDLER_ADDRESS);
    // Starts each handler as accepting; one that never touches the flag therefore counts as
    // agreement, even after a refusal by the one before.
    sys(Sys::HANDLER_RESULT) = true;
    {
      // The block ends right after the call, so the server that raised the event is active again
      // before the next entry is looked at.
      ActiveServerKept kept;
      activeIndex() = entry->at(Handler::SERVER_INDEX);
      QX_CALLR(address);
    }
    // A refusal is remembered but does not end the loop. With results true, false, true all three
    // handlers run and the event is still refused.
    refused = refused || !sys(Sys::HANDLER_RESULT).isTrue();
  }
  sys(Sys::HANDLER_RESULT) = flagOnEntry;
  return !refused;
}

Value QX_SFON() { return writeSlot("QX_SFON", Sys::HANDLER_RESULT, true); }
Value QX_SFOFF() { return writeSlot("QX_SFOFF", Sys::HANDLER_RESULT, false); }

// These record the type number of whatever server is active, so calling one directly from a server
// of another type stores that type, and QX_SYSDEL then needs the same number to remove the
// entries.
Value QX_SRDATA() { return registerEvents("QX_SRDATA", kDataEvents); }
Value QX_SRCODE() { return registerEvents("QX_SRCODE", kCodeEvents); }
Value QX_SRVETO() { return registerEvents("QX_SRVETO", kVetoEvents); }

// Pairs each procedure with the name it is registered under; a new procedure needs a row here
// besides its declaration. The table is static and so outlives the call.
void registerNetworkProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_SERTYPE", adapt<QX_SERTYPE>},
      {"QX_SERNAME", adapt<QX_SERNAME>},
      {"QX_SEREIGEN", adapt<QX_SEREIGEN>},
      {"QX_SNEWNET", adapt<QX_SNEWNET>},
      {"QX_SASER", adapt<QX_SASER>},
      {"QX_GETNETNAME", adapt<QX_GETNETNAME>},
      {"QX_GETNETTYPE", adapt<QX_GETNETTYPE>},
      {"QX_SETDS", adapt<QX_SETDS>},
      {"QX_SETCS", adapt<QX_SETCS>},
      {"QX_SETVS", adapt<QX_SETVS>},
      {"QX_SETQX", adapt<QX_SETQX>},
      {"QX_SYSWORK", adapt<QX_SYSWORK>},
      {"QX_SYSON", adapt<QX_SYSON>},
      {"QX_SYSOFF", adapt<QX_SYSOFF>},
      {"QX_SYSSTATUS", adapt<QX_SYSSTATUS>},
      {"QX_SYSADD", adapt<QX_SYSADD>},
      {"QX_SYSDEL", adapt<QX_SYSDEL>},
      {"QX_SYSRUN", adapt<QX_SYSRUN>},
      {"QX_SFON", adapt<QX_SFON>},
      {"QX_SFOFF", adapt<QX_SFOFF>},
      {"QX_SRDATA", adapt<QX_SRDATA>},
      {"QX_SRCODE", adapt<QX_SRCODE>},
      {"QX_SRVETO", adapt<QX_SRVETO>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
