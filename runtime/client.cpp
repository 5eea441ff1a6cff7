#include "runtime/client.h"

#include <functional>
#include <optional>
#include <vector>

#include "platform/frames.h"
#include "platform/text.h"
#include "platform/whole.h"
#include "runtime/level3.h"
#include "runtime/links.h"
#include "runtime/memory.h"
#include "runtime/servers.h"
#include "runtime/tables/workareas.h"
#include "runtime/transport.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

// The names sends go to: a list, or nothing after a disconnect off level 2.
ListRef targets() {
  const Value& t = sys(Sys::TARGET_SERVERS);
  return t.isList() && !t.list()->empty() ? t.list() : ListRef();
}

enum class Op { Connect, SendVeto, SendData, Disconnect };

// The records that a send could not write to a target, counted so that an
// operation handed to the level-3 client, whose method makes sends of its
// own, can tell whether all of them went out.
uint64_t missedRecords = 0;

// The level-3 decision: nothing when the operation did not go to the
// level-3 client, else whether every record its method wrote went out. A
// server that did not start the client never goes through it, nor clears
// the link its owner set.
std::optional<bool> throughLevel3(Op op, const Value& operand) {
  auto run = [&](Op what) {
    uint64_t missed = missedRecords;
    switch (what) {
      case Op::Connect:
        QX_L3CON();
        break;
      case Op::SendVeto:
        QX_L3SV(operand);
        break;
      case Op::SendData:
        QX_L3SD(operand);
        break;
      case Op::Disconnect:
        QX_L3DIS();
        break;
    }
    return missedRecords == missed;
  };
  if (!ownsLevel3Client()) return std::nullopt;
  bool on = sys(Sys::LEVEL3_ON).isTrue();
  if (sys(Sys::LEVEL3_LINK).isTrue()) {
    if (op == Op::Disconnect) {
      sys(Sys::LEVEL3_LINK) = false;
      return run(Op::Disconnect);
    }
    return on ? std::optional(run(op)) : std::nullopt;
  }
  if (!on) return std::nullopt;
  // The first target with an access point is served, and no other.
  ListRef names = targets();
  for (size_t i = 1; names && i <= names->size(); ++i) {
    if (!QX_SSAP(names->at(i)).isTrue()) continue;
    bool sent = run(op);
    if (op == Op::Connect) sys(Sys::LEVEL3_LINK) = true;
    return sent;
  }
  return std::nullopt;
}

// The sender's name, then each target's, as the records carry them; nothing
// when one does not fit its field (a data-width error is raised).
std::optional<std::vector<Value>> recordNames(bool connect, const List& names) {
  std::vector<Value> out;
  std::optional<Value> sender = addressIn("QX_R1", connect ? sys(Sys::SENDER_NAME) : serverField(Server::SERVER_NAME));
  if (!sender) return std::nullopt;
  out.push_back(*sender);
  for (size_t i = 1; i <= names.size(); ++i) {
    std::optional<Value> target = addressIn(connect ? "QX_R4" : "QX_R2", names.at(i));
    if (!target) return std::nullopt;
    out.push_back(*target);
  }
  return out;
}

// One record per target in the message table, each under the file lock.
// Every name is checked before any record is written, since a name cut to
// its field would address another server: one that does not fit refuses
// the whole operation. A target with no connection open gets no veto, data
// or disconnect record. False when a target got no record for either
// reason, or because its file lock was not had; the other targets' records
// are written all the same.
bool throughTable(Op op, const Value& operand) {
  static constexpr const char* kOpCodes[] = {"1", "2", "3", "4"};
  const char* opCode = kOpCodes[static_cast<int>(op)];
  const bool connect = op == Op::Connect;
  QX_OVFILE("QX2.DBF");
  ListRef names = targets();
  std::optional<std::vector<Value>> written = names ? recordNames(connect, *names) : std::vector<Value>{};
  bool sent = written.has_value();
  for (size_t i = 1; written && i < written->size(); ++i) {
    const Value& sender = (*written)[0];
    const Value& target = (*written)[i];
    if (connect) {
      if (appendLocked({{"OP_CODE", opCode},
                        {"QX_R1", sender},
                        {"QX_R2", sys(Sys::SENDER_TYPE)},
                        {"QX_R3", sys(Sys::SENDER_EIGENVALUE)},
                        {"QX_R4", target},
                        {"QX_R5", "FALSE"}})) {
        openConnection(names->at(i), tables::recno());
      }
      continue;
    }
    Value number = connectionNumberFor(names->at(i));
    if (number.isNil()) {
      sent = false;
      continue;
    }
    Value numberText = connectionText(number);
    const bool appended =
        op == Op::Disconnect
            ? appendLocked({{"OP_CODE", opCode}, {"QX_R1", sender}, {"QX_R2", target}, {"QX_R4", numberText}})
            : appendLocked({{"OP_CODE", opCode},
                            {"QX_R1", sender},
                            {"QX_R2", target},
                            {"QX_R3", operand},
                            {"QX_R4", numberText},
                            {"QX_R5", "FALSE"}});
    sent = appended && sent;
  }
  QX_CVFILE();
  if (!sent) ++missedRecords;
  return sent;
}

// At level 2: an empty target list only closes the table; otherwise the
// level-3 client or the message table carries the operation. False when a
// record of it could not be written, by this send or by the client's.
bool atLevel2Route(Op op, const Value& operand) {
  if (!targets()) {
    QX_CVFILE();
    return true;
  }
  if (std::optional<bool> sent = throughLevel3(op, operand)) return *sent;
  return throughTable(op, operand);
}

// The first server whose name passes the test against the target name.
ListRef findServer(const Value& name, platform::TextTest test, Value* index) {
  List& servers = table(Pub::SERVERS);
  for (size_t i = 1; i <= servers.size(); ++i) {
    ListRef s = recordAt(servers, i);
    if (platform::matches(s->at(Server::SERVER_NAME), name, test)) {
      *index = i;
      return s;
    }
  }
  return {};
}

// The last veto of a server whose name begins with the given one.
ListRef lastVeto(const Value& server, const Value& name) {
  List& vetos = table(Pub::VETOS);
  for (size_t i = vetos.size(); i >= 1; --i) {
    ListRef v = recordAt(vetos, i);
    if (v->at(Veto::SERVER_INDEX) == server &&
        platform::matches(v->at(Veto::VETO_NAME), name, platform::Prefix | platform::Upper)) {
      return v;
    }
  }
  return {};
}

// Runs `deliver` for a target as the active server, then restores the
// sender. A name that names no server of the process is passed over.
void asTarget(const Value& name, platform::TextTest test, const std::function<void(const ListRef&)>& deliver) {
  Value index;
  ListRef server = findServer(name, test, &index);
  if (!server) return;
  Value saved = activeIndex();
  activeIndex() = index;
  deliver(server);
  activeIndex() = saved;
}

void callHandler(const ListRef& veto) {
  if (veto) callAddress(vetoHandler(*veto));
}

// Pass 1 of a direct delivery: each target's receive veto runs with the
// target's request type set.
void receiveVetos(double requestType, platform::TextTest test, const Value* vetoName) {
  ListRef names = targets();
  for (size_t i = 1; names && i <= names->size(); ++i) {
    asTarget(names->at(i), test, [&](const ListRef& server) {
      server->at(Server::REQUEST_TYPE) = requestType;
      if (vetoName) server->at(Server::RECEIVED_VETO) = *vetoName;
      callHandler(lastVeto(activeIndex(), server->at(Server::RECEIVE_VETO)));
    });
  }
}

// Pass 2 of a direct delivery, over the targets as they are after pass 1.
void eachTarget(const std::function<void(const ListRef&)>& deliver) {
  ListRef names = targets();
  for (size_t i = 1; names && i <= names->size(); ++i) {
    asTarget(names->at(i), platform::Prefix | platform::Upper, deliver);
  }
}

}  // namespace

Value QX_SCC(const Value& atom, const Value& shell, const Value& subshell, const Value& electron) {
  Frame f("QX_SCC");
  List& connections = table(Pub::CONNECTIONS);
  for (size_t i = 1; i <= connections.size(); ++i) {
    ListRef c = recordAt(connections, i);
    auto begins = [&](size_t field, const Value& name) {
      return platform::matches(c->at(field), name, platform::Prefix | platform::Upper);
    };
    if (begins(Connection::CON_ATOM, atom) && begins(Connection::CON_SHELL, shell) &&
        begins(Connection::CON_SUBSHELL, subshell) && begins(Connection::CON_ELECTRON, electron)) {
      sys(Sys::SEL_CONNECTION) = i;
      return true;
    }
  }
  return false;
}

Value QX_CCONNECT() {
  Frame f("QX_CCONNECT");
  // With no connection selected there are no targets to connect to.
  List& connections = table(Pub::CONNECTIONS);
  size_t selected = platform::positionIn(sys(Sys::SEL_CONNECTION), connections.size());
  if (selected == 0) return Value();
  sys(Sys::TARGET_SERVERS) = recordAt(connections, selected)->at(Connection::CON_SERVERS);
  sys(Sys::SENDER_NAME) = serverField(Server::SERVER_NAME);
  sys(Sys::SENDER_TYPE) = serverField(Server::SERVER_TYPE);
  sys(Sys::SENDER_EIGENVALUE) = serverField(Server::SERVER_EIGENVALUE);
  if (atLevel2()) {
    atLevel2Route(Op::Connect, Value());
    return Value();
  }
  receiveVetos(1, platform::Trimmed | platform::Upper, nullptr);
  return Value();
}

Value QX_CSV(const Value& vetoName) {
  Frame f("QX_CSV");
  if (!QX_CONACC().isTrue()) return false;
  if (atLevel2()) return atLevel2Route(Op::SendVeto, vetoName) ? Value() : Value(false);
  receiveVetos(3, platform::Prefix | platform::Upper, &vetoName);
  eachTarget([&](const ListRef&) { callHandler(lastVeto(activeIndex(), vetoName)); });
  return Value();
}

Value QX_CSD(const Value& data) {
  Frame f("QX_CSD");
  if (!QX_CONACC().isTrue()) return false;
  if (atLevel2()) return atLevel2Route(Op::SendData, data) ? Value() : Value(false);
  // Every receive veto runs before any data is stored; none can stop it.
  receiveVetos(2, platform::Prefix | platform::Upper, nullptr);
  eachTarget([&](const ListRef&) { deliverToInputChannel(data); });
  return Value();
}

Value QX_CDISCONNECT() {
  Frame f("QX_CDISCONNECT");
  if (atLevel2()) {
    atLevel2Route(Op::Disconnect, Value());
    return Value();
  }
  sys(Sys::SEL_CONNECTION) = 0;
  sys(Sys::TARGET_SERVERS) = 0;
  return Value();
}

namespace {

Value doNothing(Args) { return Value(); }

}  // namespace

void registerClientProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_SCC", adapt<QX_SCC>},
      {"QX_CCONNECT", adapt<QX_CCONNECT>},
      {"QX_CSV", adapt<QX_CSV>},
      {"QX_CSD", adapt<QX_CSD>},
      {"QX_CDISCONNECT", adapt<QX_CDISCONNECT>},
      // Offered by name, and doing nothing.
      {"QX_SIC", doNothing},
      {"QX_CBT", doNothing},
      {"QX_CET", doNothing},
      {"QX_CSIC", doNothing},
      {"QX_CSOC", doNothing},
      {"QX_CCPF", doNothing},
      {"QX_CCGF", doNothing},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
