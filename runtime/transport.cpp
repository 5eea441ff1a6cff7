#include "runtime/transport.h"

#include "platform/console.h"
#include "platform/files.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/datatree.h"
#include "runtime/level3.h"
#include "runtime/links.h"
#include "runtime/memory.h"
#include "runtime/servers.h"
#include "runtime/tables/workareas.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

double levelOf(const Value& text) {
  if (text.isNumber()) return text.number();
  return platform::leadingNumber(text.text());
}

}  // namespace

Value QX_SVSL(const Value& levelText) {
  Frame f("QX_SVSL");
  double level = levelOf(levelText);
  if (level == 3) {
    sys(Sys::TRANSPORT_LEVEL) = 2;
    sys(Sys::LEVEL3_ON) = true;
    QX_L3STARTUP();
  } else {
    sys(Sys::TRANSPORT_LEVEL) = level;
  }
  return Value();
}

Value QX_GVSL() { return readSlot("QX_GVSL", Sys::TRANSPORT_LEVEL); }

Value QX_SVSP(const Value& path) { return writeSlot("QX_SVSP", Sys::SHARED_FOLDER, path); }

Value QX_GVSP(const Value&) {
  Frame f("QX_GVSP");
  return sys(Sys::SHARED_FOLDER);
}

// Read directly, not through QX_GVSL: the firing loop's poll asks on every cycle.
bool atLevel2() {
  const Value& level = sys(Sys::TRANSPORT_LEVEL);
  return level.isNumber() && level.number() == 2;
}

Value QX_OVFILE(const Value& fileName) {
  Frame f("QX_OVFILE");
  if (sys(Sys::TABLE_OPEN).isTrue()) {
    tables::selectAlias(sys(Sys::TABLE_ALIAS).text());
    return Value();
  }
  tables::selectFreeArea();
  std::string path = sys(Sys::SHARED_FOLDER).text() + "\\" + fileName.text();
  // Only an open that succeeded counts as open: after a failure that took
  // its default, the next call tries again instead of selecting nothing.
  if (tables::useShared(platform::hostPath(path))) {
    sys(Sys::TABLE_OPEN) = true;
    sys(Sys::TABLE_ALIAS) = tables::alias();
  }
  return Value();
}

Value QX_CVFILE() {
  Frame f("QX_CVFILE");
  if (!sys(Sys::TABLE_OPEN).isTrue()) return Value();
  tables::selectAlias(sys(Sys::TABLE_ALIAS).text());
  sys(Sys::TABLE_OPEN) = false;
  sys(Sys::TABLE_ALIAS) = "";
  tables::closeArea();
  return Value();
}

bool appendLocked(std::initializer_list<FieldValue> fields) {
  // A value the table cannot take fails here, before the append: an error
  // raised halfway would leave a half-written record for the next commit.
  for (const FieldValue& fv : fields) {
    if (!tables::accepts(fv.field, fv.value)) return false;
  }
  if (!tables::fileLock()) {
    platform::consoleLine("Lock Process Failed");
    return false;
  }
  // An append that fails leaves the current record as it was: its fields
  // and the commit are skipped, so nothing lands on another record.
  bool appended = tables::append();
  if (appended) {
    for (const FieldValue& fv : fields) tables::assign(fv.field, fv.value);
    tables::commitAll();
  }
  tables::unlock();
  return appended;
}

std::optional<Value> addressIn(const char* field, const Value& name) {
  if (!name.isText()) return name;  // the append's type check refuses it
  std::string trimmed(platform::trimmed(name.text()));
  if (!tables::fits(field, trimmed)) return std::nullopt;
  return Value(std::move(trimmed));
}

namespace {

// The first {peer name, number} entry of the active server's list in that
// field whose name equals the peer's, both trimmed and upper-cased, and,
// when a number is given, whose number is that.
ListRef peerEntry(size_t listField, const Value& peer, const Value* number = nullptr) {
  List& entries = listIn(serverField(listField));
  for (size_t i = 1; i <= entries.size(); ++i) {
    ListRef entry = recordAt(entries, i);
    if (number && entry->at(PeerConnection::CONNECTION) != *number) continue;
    if (platform::matches(entry->at(PeerConnection::PEER_NAME), peer, platform::Trimmed | platform::Upper)) {
      return entry;
    }
  }
  return {};
}

ListRef numberEntry(const Value& peer) { return peerEntry(Server::CONNECTION_NUMBERS, peer); }

// Makes the connection of that number the one the active server sends to
// the peer on: CONNECTION_NUMBER, and the peer's own number, which every
// later record to the peer carries.
void useConnection(const Value& peer, double number) {
  serverField(Server::CONNECTION_NUMBER) = number;
  if (ListRef entry = numberEntry(peer)) {
    entry->set(PeerConnection::CONNECTION, number);
  } else {
    listIn(serverField(Server::CONNECTION_NUMBERS)).append(Value::listOf({peer, number}));
  }
}

}  // namespace

void openConnection(const Value& peer, double number) {
  listIn(serverField(Server::ACCEPTED_LIST)).append(number);
  listIn(serverField(Server::CONNECTION_PEERS)).append(Value::listOf({peer, number}));
  useConnection(peer, number);
}

Value connectionNumberFor(const Value& target) {
  ListRef entry = numberEntry(target);
  if (!entry) entry = peerEntry(Server::CONNECTION_PEERS, target);
  return entry ? entry->at(PeerConnection::CONNECTION) : Value();
}

namespace {

constexpr const char* kMessageTable = "QX2.DBF";

Value field(const char* name) { return tables::read(name); }

// A record is addressed to the active server by a field when the field
// equals the server's name, both trimmed and upper-cased. Equal, not begins
// with: else Server1 would serve Server10's records, a client its own
// requests, and a blank-named server every record.
bool addressedBy(const char* name) {
  return platform::textMatch(field(name).text(), serverField(Server::SERVER_NAME).text(),
                             platform::Trimmed | platform::Upper);
}

double numberIn(const char* name) { return platform::leadingNumber(field(name).text()); }

// Calls a veto's handler with the message table closed, as every handler
// runs; when `reopen`, the table is opened again at the record it was at.
void callVeto(const List& veto, bool reopen) {
  double saved = reopen ? tables::recno() : 0;
  QX_CVFILE();
  callAddress(vetoHandler(veto));
  if (reopen) {
    QX_OVFILE(kMessageTable);
    tables::go(saved);
  }
}

// Every veto of the active server whose name equals its receive veto, in
// table order; the table and the wanted name are read afresh before each.
void callReceiveVetos(double requestType, bool reopen) {
  for (size_t i = 1; i <= table(Pub::VETOS).size(); ++i) {
    ListRef veto = recordAt(table(Pub::VETOS), i);
    Value wanted = serverField(Server::RECEIVE_VETO);
    if (!ownedByActive(*veto) ||
        !platform::matches(veto->at(Veto::VETO_NAME), wanted, platform::Trimmed | platform::Upper)) {
      continue;
    }
    serverField(Server::REQUEST_TYPE) = requestType;
    callVeto(*veto, reopen);
  }
}

// Marks the current record deleted under its own lock.
void deleteCurrent() {
  if (tables::recordLock()) {
    tables::deleteMark();
    tables::unlock();
  } else {
    platform::consoleLine("Lock Process Failed");
  }
}

// The sender of a veto or data record: later sends go back to it under the
// record's connection number.
void answerTheSender() {
  useConnection(field("QX_R1"), numberIn("QX_R4"));
  sys(Sys::TARGET_SERVERS) = Value::listOf({field("QX_R1")});
}

void serveConnect() {
  sys(Sys::SENDER_NAME) = field("QX_R1");
  sys(Sys::SENDER_TYPE) = field("QX_R2");
  sys(Sys::SENDER_EIGENVALUE) = field("QX_R3");
  serverField(Server::PENDING_CONNECTION) = tables::recno();
  callReceiveVetos(1, false);
}

void serveVetoName() {
  Value vetoName = std::string(platform::trimmed(field("QX_R3").text()));
  answerTheSender();
  callReceiveVetos(3, true);
  // The named veto: the last of the active server whose name begins with it.
  List& vetos = table(Pub::VETOS);
  for (size_t i = vetos.size(); i >= 1; --i) {
    ListRef veto = recordAt(vetos, i);
    if (ownedByActive(*veto) && platform::matches(veto->at(Veto::VETO_NAME), vetoName, platform::Prefix | platform::Upper)) {
      callVeto(*veto, true);
      break;
    }
  }
  deleteCurrent();
}

void serveData() {
  Value data = std::string(platform::trimmed(field("QX_R3").text()));
  answerTheSender();
  callReceiveVetos(2, true);
  deliverToInputChannel(data);
  deleteCurrent();
}

void serveDisconnect() {
  QX_VSL2DFCA(numberIn("QX_R4"));
  deleteCurrent();
}

// The requests of the message table, by op code: the field that addresses
// the record, whether it must carry an accepted connection number, and how
// it is served.
struct Request {
  const char* opCode;
  const char* addressField;
  bool needsConnection;
  void (*serve)();
};
constexpr Request kRequests[] = {
    {"1", "QX_R4", false, serveConnect},
    {"2", "QX_R2", true, serveVetoName},
    {"3", "QX_R2", true, serveData},
    {"4", "QX_R2", true, serveDisconnect},
};

// A record on a connection is served only when the connection is accepted
// and its sender is the connection's peer: anyone else could otherwise
// write data, vetos or a disconnect on it, and redirect the answers.
bool onConnectionFromItsPeer() {
  Value number = numberIn("QX_R4");
  return QX_VSL2ICA(number).isTrue() && peerEntry(Server::CONNECTION_PEERS, field("QX_R1"), &number);
}

const Request* classify() {
  Value op = field("OP_CODE");
  for (const Request& r : kRequests) {
    if (!platform::textMatch(op.text(), r.opCode, platform::Prefix)) continue;
    if (!addressedBy(r.addressField)) return nullptr;
    if (r.needsConnection && !onConnectionFromItsPeer()) return nullptr;
    return &r;
  }
  return nullptr;
}

// Accepting or refusing the pending connect request marks its QX_R5.
bool answerPending(const char* answer) {
  QX_OVFILE(kMessageTable);
  tables::go(serverField(Server::PENDING_CONNECTION).number());
  if (tables::recordLock()) {
    tables::assign("QX_R5", answer);
    return true;
  }
  platform::consoleLine("Lock Process Failed");
  return false;
}

// At the other levels the answer is the flag of the first server whose
// name equals the sender's, both trimmed and upper-cased: a server whose
// name merely begins with it is another server.
void markSender(bool accepted) {
  Value sender = sys(Sys::SENDER_NAME);
  List& servers = table(Pub::SERVERS);
  for (size_t i = 1; i <= servers.size(); ++i) {
    ListRef s = recordAt(servers, i);
    if (platform::matches(s->at(Server::SERVER_NAME), sender, platform::Trimmed | platform::Upper)) {
      s->at(Server::CONNECTION_ACCEPTED) = accepted;
      return;
    }
  }
}

// With no connect request served yet there is no record to answer.
bool nothingPending() { return serverField(Server::PENDING_CONNECTION) == Value(0); }

bool requestTypeIs(double t) { return serverField(Server::REQUEST_TYPE) == Value(t); }

}  // namespace

std::string connectionText(const Value& number) { return platform::numberText(number.number()); }

// Every new record up to the first one this server serves is passed in
// the same poll, read many to a read: a server keeps up with the whole
// table's traffic however little of it is its own. The delete mark is not
// looked at: a record that its writer has just counted still carries the
// mark it was appended with, and its fields are whole.
Value QX_CVSER() {
  Frame f("QX_CVSER");
  if (!atLevel2()) return Value();
  // An open has just read the count; a table that was open already is
  // asked afresh.
  bool opening = !sys(Sys::TABLE_OPEN).isTrue();
  QX_OVFILE(kMessageTable);
  double count = opening ? tables::countSeen() : tables::recordCount();
  if (serverField(Server::FIRST_POLL).isTrue()) {
    serverField(Server::READ_CURSOR) = count;
    serverField(Server::FIRST_POLL) = false;
  }
  const Request* request = nullptr;
  serverField(Server::READ_CURSOR) = tables::scan(serverField(Server::READ_CURSOR).number(), count,
                                                  [&] { return (request = classify()) != nullptr; });
  if (request) request->serve();
  QX_CVFILE();
  return Value();
}

Value QX_VSL2ICA(const Value& number) {
  Frame f("QX_VSL2ICA");
  const List& accepted = listIn(serverField(Server::ACCEPTED_LIST));
  for (size_t i = 1; i <= accepted.size(); ++i) {
    if (accepted.at(i) == number) return true;
  }
  return false;
}

Value QX_VSL2DFCA(const Value& number) {
  Frame f("QX_VSL2DFCA");
  double saved = tables::recno();
  List& accepted = listIn(serverField(Server::ACCEPTED_LIST));
  for (size_t i = accepted.size(); i >= 1; --i) {
    if (accepted.at(i) == number) accepted.remove(i);
  }
  // The peer's entry goes too: nothing more is sent on a closed connection.
  for (size_t field : {Server::CONNECTION_PEERS, Server::CONNECTION_NUMBERS}) {
    List& entries = listIn(serverField(field));
    for (size_t i = entries.size(); i >= 1; --i) {
      if (recordAt(entries, i)->at(PeerConnection::CONNECTION) == number) entries.remove(i);
    }
  }
  tables::go(number.number());
  deleteCurrent();
  tables::go(saved);
  return Value();
}

Value QX_ACCCON() {
  Frame f("QX_ACCCON");
  if (!atLevel2()) {
    markSender(true);
    return Value();
  }
  if (nothingPending()) return Value();
  answerPending("TRUE");
  // Entered whether or not the mark could be written, so the connection's
  // later records are served all the same.
  openConnection(field("QX_R1"), tables::recno());
  sys(Sys::TARGET_SERVERS) = Value::listOf({field("QX_R1")});
  QX_CVFILE();  // writes the mark and releases the lock
  return Value();
}

Value QX_REFCON() {
  Frame f("QX_REFCON");
  if (!atLevel2()) {
    markSender(false);
    return Value();
  }
  if (nothingPending()) return Value();
  answerPending("FALSE");
  QX_CVFILE();
  return Value();
}

Value QX_CONACC() {
  Frame f("QX_CONACC");
  return atLevel2() ? Value(true) : serverField(Server::CONNECTION_ACCEPTED);
}

Value QX_RECVETO(const Value& name) { return writeServer("QX_RECVETO", Server::RECEIVE_VETO, name); }

Value QX_SENVETO(const Value& name) { return writeServer("QX_SENVETO", Server::SEND_VETO, name); }

Value QX_RTCON() {
  Frame f("QX_RTCON");
  return requestTypeIs(1);
}

Value QX_RTSD() {
  Frame f("QX_RTSD");
  return requestTypeIs(2);
}

Value QX_RTSV() {
  Frame f("QX_RTSV");
  return requestTypeIs(3);
}

Value QX_RVNAME() { return readServer("QX_RVNAME", Server::RECEIVED_VETO); }

Value QX_GSSNAME() { return readSlot("QX_GSSNAME", Sys::SENDER_NAME); }

Value QX_GSSTYPE() { return readSlot("QX_GSSTYPE", Sys::SENDER_TYPE); }

Value QX_GSSEV() { return readSlot("QX_GSSEV", Sys::SENDER_EIGENVALUE); }

Value QX_GVDEC() {
  Frame f("QX_GVDEC");
  return Value();
}

void registerTransportProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_SVSL", adapt<QX_SVSL>},
      {"QX_GVSL", adapt<QX_GVSL>},
      {"QX_SVSP", adapt<QX_SVSP>},
      {"QX_GVSP", adapt<QX_GVSP>},
      {"QX_OVFILE", adapt<QX_OVFILE>},
      {"QX_CVFILE", adapt<QX_CVFILE>},
      {"QX_CVSER", adapt<QX_CVSER>},
      {"QX_VSL2ICA", adapt<QX_VSL2ICA>},
      {"QX_VSL2DFCA", adapt<QX_VSL2DFCA>},
      {"QX_ACCCON", adapt<QX_ACCCON>},
      {"QX_REFCON", adapt<QX_REFCON>},
      {"QX_CONACC", adapt<QX_CONACC>},
      {"QX_RECVETO", adapt<QX_RECVETO>},
      {"QX_SENVETO", adapt<QX_SENVETO>},
      {"QX_RTCON", adapt<QX_RTCON>},
      {"QX_RTSD", adapt<QX_RTSD>},
      {"QX_RTSV", adapt<QX_RTSV>},
      {"QX_RVNAME", adapt<QX_RVNAME>},
      {"QX_GSSNAME", adapt<QX_GSSNAME>},
      {"QX_GSSTYPE", adapt<QX_GSSTYPE>},
      {"QX_GSSEV", adapt<QX_GSSEV>},
      {"QX_GVDEC", adapt<QX_GVDEC>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
