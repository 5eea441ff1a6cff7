#include "runtime/firing.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "platform/whole.h"
#include "runtime/circuits.h"
#include "runtime/memory.h"
#include "runtime/networks.h"
#include "runtime/servers.h"
#include "runtime/tables/workareas.h"
#include "runtime/transport.h"

namespace runtime {

using platform::adapt;
using platform::arg;
using platform::Args;
using platform::Frame;

namespace {

using platform::Trimmed;
using platform::Upper;

// The switch, trimmed and upper-cased, begins with "ON". Trimming the end
// cannot change how a text begins, so only the start is skipped.
bool switchedOn(const Value& s) {
  if (!s.isText()) return false;
  const std::string& t = s.text();
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
  return i + 1 < t.size() && platform::upper(t[i]) == 'O' && platform::upper(t[i + 1]) == 'N';
}

bool forwardOrder(int order) { return order == ORDER_DOWN || order == ORDER_DOWN_UP; }
bool backwardOrder(int order) { return order == ORDER_UP || order == ORDER_DOWN_UP || order == ORDER_UP_DOWN; }

// A firing order; 0 for any value that is none of them.
int fireOrder(const Value& order) {
  if (!order.isNumber()) return 0;
  double o = order.number();
  for (int known : {ORDER_DOWN, ORDER_UP, ORDER_DOWN_UP, ORDER_UP_DOWN}) {
    if (o == known) return known;
  }
  return 0;
}

// Equal bytes, compared in line: the names compared on every fired position
// are short, and a call of memcmp costs more than the comparison.
bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

const Value kNoBranch("No branch");
const Value kNoResistance("No resistance");

// An address field as the loop notes it: called only when it is not empty
// after trimming. NIL is none; a value that is no text raises an argument
// error, and is none then.
struct NotedAddress {
  std::string text;
  bool set = false;

  void note(const Value& v) {
    text = v.isNil() ? std::string() : v.text();
    set = !platform::trimmed(text).empty();
  }
};

bool hasCircuit() {
  List& circuits = table(Pub::CIRCUITS);
  for (size_t i = 1; i <= circuits.size(); ++i) {
    if (ownedByActive(*recordAt(circuits, i))) return true;
  }
  return false;
}

void endPoll() {
  sys(Sys::POLLING) = false;
  sys(Sys::HOST_ALIAS) = "";
  sys(Sys::HOST_RECNO) = 0;
}

// The message poll runs with the host's work area and record noted, so that
// bound code it runs finds them selected (see QX_CALLR); they are current
// again afterwards. Below level 2 QX_CVSER reads nothing and runs nothing,
// so the host's area stays current without being noted.
void pollMessages() {
  if (!atLevel2()) return endPoll();
  std::string alias = tables::alias();
  double recno = tables::recno();
  sys(Sys::POLLING) = true;
  sys(Sys::HOST_ALIAS) = alias;
  sys(Sys::HOST_RECNO) = recno;
  QX_CVSER();
  endPoll();
  if (alias.empty()) return;
  tables::selectAlias(alias);
  tables::go(recno);
}

// One run of QX_FIREON. Bound code may append to any table, so records are
// found afresh by position after every call, and what the walk needs of a
// record is noted before the calls it makes. Each fire step returns true
// when the server has been shut down and the loop must end.
class FiringLoop {
 public:
  FiringLoop() : sites_(sitesAt(running_++)) {}
  ~FiringLoop() { --running_; }
  FiringLoop(const FiringLoop&) = delete;
  FiringLoop& operator=(const FiringLoop&) = delete;
  void run();

 private:
  struct Site {
    BindingIndex::CallSite call;
    uint64_t prefix = 0;  // the stamp of the prefix its address was last checked against
  };

  bool scanCircuits();
  bool fireCircuit(const List& circuit);
  bool fireBranches();
  bool noteBranch(size_t b);
  bool fireBranch(int order);
  bool forwardPass();
  bool backwardPass();
  bool notePosition(size_t r);
  void preparePrefix();
  void noteAddress(Site& site, const std::string& name) const;

  // Every step that can run code counts a run. Only code changes the flags,
  // QX_AS and the server table, so the active server's record is found
  // again only after a run, and a flag found clear is read again only after
  // a run: the tests between two positions, or around a missing main
  // resistance, cost nothing. The record is found by its position, as the
  // loop's every reader would find it: code may have put another record
  // there, by whatever route, and no count of the table's changes sees all.
  List& server() {
    if (serverCheckedAt_ != runs_) findServer();
    return *server_;
  }
  void findServer() {
    serverCheckedAt_ = runs_;
    // Most runs leave the record in its place: holding it again costs no count.
    const Value& record = std::as_const(table(Pub::SERVERS)).at(activeIndex());
    if (record.isList() && record.list() == server_) return;
    server_ = activeServer();
  }
  bool flagSet(size_t field, uint64_t& clearAt) {
    if (clearAt == runs_) return false;
    if (std::as_const(server()).at(field).isTrue()) return true;
    clearAt = runs_;
    return false;
  }
  bool shutDown() { return flagSet(Server::SHUTDOWN, shutDownClearAt_); }
  bool restarting() { return flagSet(Server::RESTART, restartClearAt_); }

  void call(std::string_view address) {
    ++runs_;
    callAddress(address);
  }
  // Each position keeps its address and what its last call found: the loop
  // calls the same addresses cycle after cycle, and so do the loops that
  // follow it. A loop that code run by another loop starts has sites of its
  // own, so that no site changes while the call made through it runs.
  using Sites = std::vector<Site>;
  static Sites& sitesAt(int level) {
    static std::deque<Sites> levels;  // grows without moving a level
    while (levels.size() <= static_cast<size_t>(level)) levels.emplace_back();
    return levels[level];
  }
  Site& siteOf(size_t position) {
    if (sites_.size() < position) sites_.resize(position);
    return sites_[position - 1];
  }
  void callIfSet(const NotedAddress& a) {
    if (a.set) call(a.text);
  }
  void callStart() { callIfSet(start_); }
  void callMain() { callIfSet(main_); }
  void callPosition() {
    ++runs_;
    callAddress(site_->call);
  }
  void idleStep() {
    if (table(Pub::IDLE).empty()) return;  // QX_DOEVENTS would do nothing
    ++runs_;
    QX_DOEVENTS();
  }
  void poll() {
    ++runs_;
    pollMessages();
  }

  static inline int running_ = 0;  // loops running, this one included
  Sites& sites_;
  uint64_t runs_ = 1;
  ListRef server_;
  uint64_t serverCheckedAt_ = 0;  // the run after which server_ was last found
  uint64_t shutDownClearAt_ = 0;
  uint64_t restartClearAt_ = 0;
  NotedAddress start_;
  NotedAddress main_;
  Value circuitId_;
  Value circuitName_;
  Value branchId_;
  Value branchName_;
  // "Circuits\circuit\branch\" of the branch being fired, and a stamp that
  // no other prefix built in the process has.
  std::string prefix_;
  uint64_t prefixStamp_ = 0;
  static inline uint64_t lastPrefixStamp_ = 0;
  bool prefixChecked_ = false;  // for the branch being fired
  std::string prefixCircuit_, prefixBranch_;
  Site* site_ = nullptr;  // of the position being fired
};

void FiringLoop::run() {
  start_.note(serverField(Server::START_RESISTANCE));
  callStart();
  if (!QX_SYSWORK().isTrue()) return;
  ++runs_;  // QX_SYSWORK runs start functions
  if (!hasCircuit()) return;
  for (;;) {
    idleStep();
    poll();
    if (scanCircuits()) return;
  }
}

bool FiringLoop::scanCircuits() {
  for (size_t c = 1; c <= table(Pub::CIRCUITS).size(); ++c) {
    ListRef circuit = recordAt(table(Pub::CIRCUITS), c);
    if (ownedByActive(*circuit) && fireCircuit(*circuit)) return true;
    if (restarting()) {
      server().at(Server::RESTART) = false;
      c = 0;  // from the first circuit again, with no idle step and no poll
    }
  }
  return false;
}

bool FiringLoop::fireCircuit(const List& circuit) {
  circuitId_ = circuit.at(Circuit::CIRCUIT_ID);
  circuitName_ = circuit.at(Circuit::CIRCUIT_NAME);
  main_.note(circuit.at(Circuit::MAIN_RESISTANCE));
  bool on = switchedOn(circuit.at(Circuit::CIRCUIT_SWITCH));
  sys(Sys::FIRE_CIRCUIT) = circuitName_;
  sys(Sys::FIRE_BRANCH) = kNoBranch;
  sys(Sys::FIRE_RESISTANCE) = kNoResistance;
  callMain();  // on every cycle, whatever the switch
  if (shutDown()) return true;
  return on && !table(Pub::BRANCHES).empty() && fireBranches();
}

bool FiringLoop::fireBranches() {
  for (size_t b = 1; b <= table(Pub::BRANCHES).size(); ++b) {
    int order = fireOrder(std::as_const(server()).at(Server::FIRE_ORDER));
    if (noteBranch(b) && fireBranch(order)) return true;
    if (restarting()) break;
  }
  return false;
}

// True when branch record b is the circuit's and its positions are to fire.
bool FiringLoop::noteBranch(size_t b) {
  ListRef branch = recordAt(table(Pub::BRANCHES), b);
  if (!ownedByActive(*branch) || branch->at(Branch::CIRCUIT_ID) != circuitId_) return false;
  const Value& name = branch->at(Branch::BRANCH_NAME);
  sys(Sys::FIRE_BRANCH) = name;
  if (table(Pub::RES).empty() || !switchedOn(branch->at(Branch::BRANCH_SWITCH))) return false;
  branchId_ = branch->at(Branch::BRANCH_ID);
  branchName_ = name;
  prefixChecked_ = false;
  return true;
}

// Made ready at the branch's first position fired, so that a circuit or
// branch name that is no text raises only when a position is to be fired.
// The prefix stands from cycle to cycle unless a name has changed.
void FiringLoop::preparePrefix() {
  prefixChecked_ = true;
  const std::string& circuit = std::as_const(circuitName_).text();
  const std::string& branch = std::as_const(branchName_).text();
  if (!prefix_.empty() && sameBytes(circuit, prefixCircuit_) && sameBytes(branch, prefixBranch_)) return;
  prefixCircuit_ = circuit;
  prefixBranch_ = branch;
  branchAddress(prefix_, prefixCircuit_, prefixBranch_);
  prefixStamp_ = ++lastPrefixStamp_;
}

bool FiringLoop::fireBranch(int order) {
  bool forward = forwardOrder(order);
  if (forward && forwardPass()) return true;
  // A restart set during the forward pass leaves out the backward pass.
  if (backwardOrder(order) && !(forward && restarting()) && backwardPass()) return true;
  return false;
}

bool FiringLoop::forwardPass() {
  for (size_t r = 1; r <= table(Pub::RES).size(); ++r) {
    if (notePosition(r)) {
      if (shutDown()) return true;
      callMain();
      if (shutDown()) return true;
      callPosition();
      if (shutDown()) return true;
      callMain();
      if (shutDown()) return true;
      idleStep();
      if (shutDown()) return true;
    }
    if (restarting()) break;
  }
  return false;
}

bool FiringLoop::backwardPass() {
  for (size_t r = table(Pub::RES).size(); r >= 1; --r) {
    if (notePosition(r)) {
      callStart();
      callPosition();
      callMain();
      idleStep();
      if (shutDown()) return true;
    }
    if (restarting()) break;
  }
  return false;
}

// True when position record r is the branch's; it becomes the one fired.
bool FiringLoop::notePosition(size_t r) {
  // Read through a const reference: no write to watch for.
  const List& positions = table(Pub::RES);
  const Value& record = positions.at(r);
  if (!record.isList()) {
    recordAt(table(Pub::RES), r);  // raises
    ++runs_;  // the handler may have run code
    return false;
  }
  // Read in place: no code runs until the address is built.
  const List& position = *record.list();
  if (!ownedByActive(position) || position.at(Res::CIRCUIT_ID) != circuitId_ ||
      position.at(Res::BRANCH_ID) != branchId_) {
    return false;
  }
  if (!prefixChecked_) {
    // It may raise, and the handler run code: the record is found again.
    preparePrefix();
    ++runs_;
    return notePosition(r);
  }
  const Value& name = position.at(Res::RESISTANCE_NAME);
  sys(Sys::FIRE_RESISTANCE) = name;
  Site& site = siteOf(r);
  noteAddress(site, name.text());
  site_ = &site;
  return true;
}

// The prefix and the name, written over the site's address only when it
// spells something else: most cycles leave every address as it was. A site
// checked against the prefix built last needs only its name compared.
void FiringLoop::noteAddress(Site& site, const std::string& name) const {
  std::string& address = site.call.address;
  bool same = address.size() == prefix_.size() + name.size() &&
              (site.prefix == prefixStamp_ || address.starts_with(prefix_)) &&
              sameBytes(std::string_view(address).substr(prefix_.size()), name);
  site.prefix = prefixStamp_;
  if (same) return;
  address.assign(prefix_);
  address += name;
  site.call.forget();
}

// --- Controls ------------------------------------------------------------

// A with-selection: a field of the active server holding an index in a
// table, 0 for none.
struct With {
  size_t selection;
  Pub table;
};
constexpr With kWithCircuit = {Server::WITH_CIRCUIT, Pub::CIRCUITS};
constexpr With kWithBranch = {Server::WITH_BRANCH, Pub::BRANCHES};

ListRef withRecord(With w) {
  const Value& index = serverField(w.selection);
  if (index == Value(0)) return {};
  // An index that names no record is out of bounds, as one beyond the table is.
  List& records = table(w.table);
  return recordAt(records, platform::positionIn(index.number(), records.size()));
}

Value setWith(const char* procedure, With w, size_t field, const Value& v) {
  Frame f(procedure);
  if (ListRef rec = withRecord(w)) rec->at(field) = v;
  return Value();
}

Value getWith(const char* procedure, With w, size_t field) {
  Frame f(procedure);
  ListRef rec = withRecord(w);
  return rec ? rec->at(field) : Value();
}

// Selects the first record of the active server whose name, trimmed and
// upper-cased, is the given one and that `also` accepts; no such record
// leaves the selection as it was.
template <class Also>
void selectNamed(With w, size_t nameField, const Value& name, Also also) {
  List& records = table(w.table);
  for (size_t i = 1; i <= records.size(); ++i) {
    ListRef rec = recordAt(records, i);
    if (ownedByActive(*rec) && platform::matches(rec->at(nameField), name, Trimmed | Upper) && also(*rec)) {
      serverField(w.selection) = i;
      return;
    }
  }
}

Value getSlot(const char* procedure, size_t slot) {
  Frame f(procedure);
  return sys(slot);
}

Value nothing(const char* procedure) {
  Frame f(procedure);
  return Value();
}

}  // namespace

Value QX_FIREON() {
  Frame f("QX_FIREON");
  FiringLoop().run();
  return Value();
}

Value QX_SHUTDOWN() { return writeServer("QX_SHUTDOWN", Server::SHUTDOWN, true); }
Value QX_RESTART() { return writeServer("QX_RESTART", Server::RESTART, true); }
Value QX_SDDOWN() { return writeServer("QX_SDDOWN", Server::FIRE_ORDER, ORDER_DOWN); }
Value QX_SDUP() { return writeServer("QX_SDUP", Server::FIRE_ORDER, ORDER_UP); }
Value QX_SDDU() { return writeServer("QX_SDDU", Server::FIRE_ORDER, ORDER_DOWN_UP); }
Value QX_SDUD() { return writeServer("QX_SDUD", Server::FIRE_ORDER, ORDER_UP_DOWN); }
Value QX_SMSR(const Value& address) { return writeServer("QX_SMSR", Server::START_RESISTANCE, address); }

Value QX_WCIRCUIT(const Value& name) {
  Frame f("QX_WCIRCUIT");
  selectNamed(kWithCircuit, Circuit::CIRCUIT_NAME, name, [](const List&) { return true; });
  return Value();
}

Value QX_EWCIRCUIT() { return writeServer("QX_EWCIRCUIT", Server::WITH_CIRCUIT, 0); }
Value QX_SMRES(const Value& address) { return setWith("QX_SMRES", kWithCircuit, Circuit::MAIN_RESISTANCE, address); }
Value QX_SMSON() { return setWith("QX_SMSON", kWithCircuit, Circuit::CIRCUIT_SWITCH, "ON"); }
Value QX_SMSOFF() { return setWith("QX_SMSOFF", kWithCircuit, Circuit::CIRCUIT_SWITCH, "OFF"); }

Value QX_WBRANCH(const Value& name) {
  Frame f("QX_WBRANCH");
  ListRef circuit = withRecord(kWithCircuit);
  if (!circuit) return Value();
  Value circuitId = circuit->at(Circuit::CIRCUIT_ID);
  selectNamed(kWithBranch, Branch::BRANCH_NAME, name,
              [&](const List& branch) { return branch.at(Branch::CIRCUIT_ID) == circuitId; });
  return Value();
}

Value QX_EWBRANCH() { return writeServer("QX_EWBRANCH", Server::WITH_BRANCH, 0); }
Value QX_SSON() { return setWith("QX_SSON", kWithBranch, Branch::BRANCH_SWITCH, "ON"); }
Value QX_SSOFF() { return setWith("QX_SSOFF", kWithBranch, Branch::BRANCH_SWITCH, "OFF"); }
Value QX_SPARALLEL(const Value& value) { return setWith("QX_SPARALLEL", kWithBranch, Branch::PARALLEL, value); }
Value QX_GBSS() { return getWith("QX_GBSS", kWithBranch, Branch::BRANCH_SWITCH); }
Value QX_GPARALLEL() { return getWith("QX_GPARALLEL", kWithBranch, Branch::PARALLEL); }

Value QX_GACIRCUIT() { return getSlot("QX_GACIRCUIT", Sys::FIRE_CIRCUIT); }
Value QX_GABRANCH() { return getSlot("QX_GABRANCH", Sys::FIRE_BRANCH); }
Value QX_GARES() { return getSlot("QX_GARES", Sys::FIRE_RESISTANCE); }

Value QX_MEFIREON() { return nothing("QX_MEFIREON"); }
Value QX_REPSTART() { return nothing("QX_REPSTART"); }
Value QX_REPEND() { return nothing("QX_REPEND"); }

void registerFiringProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_FIREON", adapt<QX_FIREON>},
      {"QX_SHUTDOWN", adapt<QX_SHUTDOWN>},
      {"QX_RESTART", adapt<QX_RESTART>},
      {"QX_SDDOWN", adapt<QX_SDDOWN>},
      {"QX_SDUP", adapt<QX_SDUP>},
      {"QX_SDDU", adapt<QX_SDDU>},
      {"QX_SDUD", adapt<QX_SDUD>},
      {"QX_SMSR", adapt<QX_SMSR>},
      {"QX_WCIRCUIT", adapt<QX_WCIRCUIT>},
      {"QX_EWCIRCUIT", adapt<QX_EWCIRCUIT>},
      {"QX_SMRES", adapt<QX_SMRES>},
      {"QX_SMSON", adapt<QX_SMSON>},
      {"QX_SMSOFF", adapt<QX_SMSOFF>},
      {"QX_WBRANCH", adapt<QX_WBRANCH>},
      {"QX_EWBRANCH", adapt<QX_EWBRANCH>},
      {"QX_SSON", adapt<QX_SSON>},
      {"QX_SSOFF", adapt<QX_SSOFF>},
      {"QX_SPARALLEL", adapt<QX_SPARALLEL>},
      {"QX_GBSS", adapt<QX_GBSS>},
      {"QX_GPARALLEL", adapt<QX_GPARALLEL>},
      {"QX_GACIRCUIT", adapt<QX_GACIRCUIT>},
      {"QX_GABRANCH", adapt<QX_GABRANCH>},
      {"QX_GARES", adapt<QX_GARES>},
      {"QX_MEFIREON", adapt<QX_MEFIREON>},
      {"QX_REPSTART", adapt<QX_REPSTART>},
      {"QX_REPEND", adapt<QX_REPEND>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
