#include "runtime/servers.h"

#include <chrono>
#include <string>

#include "platform/error.h"
#include "platform/eval.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/memory.h"
#include "runtime/tables/workareas.h"
#include "runtime/trace.h"
#include "runtime/transport.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

ListRef newServerRecord(const Value& name, const Value& type, const Value& eigenvalue) {
  ListRef rec = List::make({name, type, eigenvalue});
  for (size_t f = Server::ATOMS_NUMBER; f <= Server::CONNECTIONS_NUMBER; ++f) rec->append(0);
  for (Value v : {Value(false), Value(false), Value(1), Value(0), Value(0), Value(""), Value(false), Value(""),
                  Value(""), Value(0), Value(""), Value(0), Value(0), Value::listOf(), Value(0), Value(true),
                  Value(""), Value(0), Value(0), Value(""), Value(0), Value(false), Value(""), Value(false),
                  Value::listOf(), Value::listOf()}) {
    rec->append(std::move(v));
  }
  return rec;
}

constexpr std::string_view kServerLabels[] = {
    " SERVER NAME                : ", " SERVER TYPE                : ", " SERVER EIGENVALUE          : ",
    " ATOMS NUMBER               : ", " SHELLS NUMBER              : ", " SUBSHELLS NUMBER           : ",
    " ELECTRONS NUMBER           : ", " VESSELS NUMBER             : ", " REACTIONS NUMBER           : ",
    " CIRCUITS NUMBER            : ", " BRANCHES NUMBER            : ", " RESISTANCES NUMBER         : ",
    " VETOS NUMBER               : ", " CHANNELS NUMBER            : ", " CONNECTIONS NUMBER         : ",
};

void traceServer(const List& rec) {
  if (!traceVisible()) return;
  std::vector<std::string> lines = {" Creating New Server...", "", ""};
  for (size_t f = Server::SERVER_NAME; f <= Server::CONNECTIONS_NUMBER; ++f) {
    lines.push_back(std::string(kServerLabels[f - 1]) + platform::fieldText(rec.at(f)));
  }
  showTraceLines(lines);
}

// The address text with its argument list: everything from the first "(".
struct SplitAddress {
  std::string_view address;
  std::string_view arguments;
};

SplitAddress split(std::string_view text) {
  size_t paren = text.find('(');
  if (paren == std::string_view::npos) return {text, {}};
  return {text.substr(0, paren), text.substr(paren)};
}

// A row in the shared server registry, for the servers of other processes.
void registerShared(const Value& name, const Value& type, const Value& eigenvalue) {
  QX_OVFILE("QX1.DBF");
  if (std::optional<Value> f1 = addressIn("QX_F1", name)) {
    appendLocked({{"QX_F1", *f1}, {"QX_F2", type}, {"QX_F3", eigenvalue}});
  }
  QX_CVFILE();
}

// While the firing loop polls the message table, the work area and record
// that were current when the poll began are the host's: bound code runs with
// them selected again.
void reselectHostArea() {
  if (!sys(Sys::POLLING).isTrue()) return;
  const Value& alias = sys(Sys::HOST_ALIAS);
  if (!alias.isText() || alias.text().empty()) return;
  tables::selectAlias(alias.text());
  tables::go(sys(Sys::HOST_RECNO).number());
}

BindingIndex index;
BindingIndex& bindings() { return index; }

// The shutdown flag of the server that is active now. With no active server
// (QX_AS 0, after an idle entry that was registered before any server) there
// is no flag to read: no server is taken as not shut down.
bool activeShutDown() {
  if (activeIndex() == Value(0)) return false;
  return serverField(Server::SHUTDOWN).isTrue();
}

}  // namespace

Value QX_NEWSERVER(const Value& name, const Value& type, const Value& eigenvalue) {
  Frame f("QX_NEWSERVER");
  List& servers = table(Pub::SERVERS);
  ListRef rec = newServerRecord(name, type, eigenvalue);
  servers.append(rec);
  activeIndex() = servers.size();
  if (atLevel2()) registerShared(name, type, eigenvalue);
  traceServer(*rec);
  return Value();
}

Value QX_NEWR(const Value& callText, const Value& address) {
  Frame f("QX_NEWR");
  table(Pub::RESISTANCES).append(Value::listOf({activeIndex(), callText, address}));
  showTrace(" Creating New RESISTANCE...",
            {{" FUNCTION NAME                : ", callText}, {" RESISTANCE ADDRESS           : ", address}});
  return Value();
}

Value QX_CALLR(const Value& address) { return callAddress(address.text()); }

namespace {

// The hit is held by the caller for the whole call: the code it runs may
// rebind, and the index then lets go of what it had found.
Value evaluateHit(const BindingIndex::Hit& hit, std::string_view arguments) {
  if (!hit.record) return Value();
  // Read, not written: the record is watched by the index.
  const List& record = *hit.record;
  if (arguments.empty()) {
    if (hit.plain) return platform::invoke(*hit.plain, {});
    if (hit.callText) return platform::evaluate(*hit.callText);
    return platform::evaluate(record.at(Binding::FUNCTION_NAME).text());
  }
  std::string call = record.at(Binding::FUNCTION_NAME).text();
  call.resize(call.size() >= 2 ? call.size() - 2 : 0);  // its "()"
  call += platform::trimmed(arguments);
  return platform::evaluate(call);
}

}  // namespace

Value callAddress(std::string_view address) {
  Frame f("QX_CALLR");
  reselectHostArea();
  SplitAddress parts = split(address);
  return evaluateHit(bindings().find(activeIndex(), parts.address), parts.arguments);
}

Value callAddress(BindingIndex::CallSite& site) {
  Frame f("QX_CALLR");
  reselectHostArea();
  if (bindings().holds(site, activeIndex())) return evaluateHit(site.hit, {});
  SplitAddress parts = split(site.address);
  // Only a binding found for an address with no argument list is remembered.
  if (!parts.arguments.empty()) return evaluateHit(bindings().find(activeIndex(), parts.address), parts.arguments);
  return evaluateHit(bindings().find(activeIndex(), site), {});
}

Value QX_GRFUNC(const Value& address) {
  Frame f("QX_GRFUNC");
  reselectHostArea();
  List& t = table(Pub::RESISTANCES);
  for (size_t i = 1; i <= t.size(); ++i) {
    ListRef rec = recordAt(t, i);
    if (ownedByActive(*rec) && platform::matches(rec->at(Binding::RESISTANCE_ADDRESS), address, platform::Upper)) {
      return rec->at(Binding::FUNCTION_NAME);
    }
  }
  return Value();
}

Value QX_ADDRES(const Value& address) {
  Frame f("QX_ADDRES");
  table(Pub::IDLE).append(Value::listOf({activeIndex(), address}));
  return Value();
}

Value QX_DOEVENTS() {
  Frame f("QX_DOEVENTS");
  if (table(Pub::IDLE).empty()) return Value();
  Value saved = activeIndex();
  // The idle table may grow while its entries run: its length is read again
  // before each entry, and no reference into it is held across a call.
  for (size_t i = 1; i <= table(Pub::IDLE).size(); ++i) {
    ListRef entry = recordAt(table(Pub::IDLE), i);
    if (activeShutDown()) continue;
    activeIndex() = entry->at(Idle::SERVER_INDEX);
    QX_CALLR(entry->at(Idle::RESISTANCE_ADDRESS));
  }
  activeIndex() = saved;
  return Value();
}

Value QX_SLEEPT(const Value& seconds) {
  Frame f("QX_SLEEPT");
  double wait = seconds.isNumber() ? seconds.number() : platform::leadingNumber(seconds.text());
  // A steady clock: the wait lasts as long across midnight as at any other time.
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while (elapsed() < wait) QX_DOEVENTS();
  return Value();
}

void registerServerProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_NEWSERVER", adapt<QX_NEWSERVER>},
      {"QX_NEWR", adapt<QX_NEWR>},
      {"QX_CALLR", adapt<QX_CALLR>},
      {"QX_GRFUNC", adapt<QX_GRFUNC>},
      {"QX_ADDRES", adapt<QX_ADDRES>},
      {"QX_DOEVENTS", adapt<QX_DOEVENTS>},
      {"QX_SLEEPT", adapt<QX_SLEEPT>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
