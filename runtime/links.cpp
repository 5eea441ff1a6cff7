/*
 * Keeps vetos, channels and connections as records and moves data through the channels. The
 * declaring procedures open a call frame and hand their arguments to declare(), which runs the
 * functions of namespace effects when the current modes allow it. Creating a record raises a
 * counter of the active server, and the setters find the record again through that counter, so a
 * creating call has to come before its setters. For arriving data, the server's ICH_NAME picks a
 * channel, and the channel's three names pick the subshell that stores it.
 */
#include "runtime/links.h"

#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "platform/whole.h"
#include "runtime/datatree.h"
#include "runtime/declarations.h"
#include "runtime/domain.h"
#include "runtime/memory.h"
#include "runtime/modes.h"
#include "runtime/trace.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

// Appends a record of a kind, raising its counter for the id, and shows it:
// a name line and an id line under the header.
void declareLinked(Pub t, size_t counter, ListRef rest, const Value& name, const char* header, const char* nameLabel,
                   const char* idLabel) {
  // The counter is raised before the record is built, so it equals the newest id, which is how
  // currentRecord() finds that record. Ids count per server: a server whose counter was 2 gets id
  // 3, whatever other servers have declared.
  Value id = raiseCounter(counter);
  ListRef rec = List::make({activeIndex(), id, name});
  // The extra fields follow owner, id and name, so they begin at position 4.
  for (size_t i = 1; i <= rest->size(); ++i) rec->append(rest->at(i));
  table(t).append(rec);
  showTrace(header, {{nameLabel, rec->at(3)}, {idLabel, rec->at(2)}});
}

constexpr size_t kSettings = 8;

}  // namespace

namespace effects {

void newVeto(Args a) {
  declareLinked(Pub::VETOS, Server::VETOS_NUMBER, List::make(4, Value()), arg(a, 0), " Creating New VETO...",
                " VETO NAME       : ", " VETO ID         : ");
}

void newChannel(Args a) {
  declareLinked(Pub::CHANNELS, Server::CHANNELS_NUMBER, List::make(4, Value()), arg(a, 0),
                " Creating New CHANNEL...", " CHANNEL NAME       : ", " CHANNEL ID         : ");
}

void newConnection(Args a) {
  // Nine zeros fill positions 4 to 12 of the record and the server list takes position 13. The
  // list is made anew on each call, so connections do not share their targets.
  ListRef rest = List::make(1 + kSettings, 0);  // the type and the eight settings
  rest->append(Value::listOf());                // the target servers
  declareLinked(Pub::CONNECTIONS, Server::CONNECTIONS_NUMBER, rest, arg(a, 0), " Creating New CONNECTION...",
                " CONNECTION NAME       : ", " CONNECTION ID         : ");
}

void connectionSetting(Args a) {
  size_t k = platform::positionIn(arg(a, 1), kSettings);
  // Setting k lies k fields after the type, so without this return a k of 0 would overwrite the
  // type itself.
  if (k == 0) return;
  if (ListRef con = currentRecord(Pub::CONNECTIONS, Connection::CONNECTION_ID, Server::CONNECTIONS_NUMBER)) {
    con->at(Connection::CONNECTION_TYPE + k) = arg(a, 0);
  }
}

void connectionServer(Args a) {
  if (ListRef con = currentRecord(Pub::CONNECTIONS, Connection::CONNECTION_ID, Server::CONNECTIONS_NUMBER)) {
    // Targets are appended, never replaced: repeated calls give a connection several servers, and
    // a name given twice is kept twice.
    listIn(con->at(Connection::CON_SERVERS)).append(arg(a, 0));
  }
}

}  // namespace effects

namespace {

Value declareWith(const char* name, Decl d, std::initializer_list<Value> args) {
  Frame f(name);
  declare(d, Args(args.begin(), args.size()));
  return Value();
}

}  // namespace

Value QX_NEWVETO(const Value& name) { return declareWith("QX_NEWVETO", Decl::NEWVETO, {name}); }
Value QX_VTYPE(const Value& type) { return declareWith("QX_VTYPE", Decl::VTYPE, {type}); }
Value QX_NEWCHANNEL(const Value& name) { return declareWith("QX_NEWCHANNEL", Decl::NEWCHANNEL, {name}); }
Value QX_CHTYPE(const Value& type) { return declareWith("QX_CHTYPE", Decl::CHTYPE, {type}); }
Value QX_NEWCONNECTION(const Value& name) { return declareWith("QX_NEWCONNECTION", Decl::NEWCONNECTION, {name}); }
Value QX_CONTYPE(const Value& type) { return declareWith("QX_CONTYPE", Decl::CONTYPE, {type}); }
Value QX_CONSET(const Value& value, const Value& k) { return declareWith("QX_CONSET", Decl::CONSET, {value, k}); }
Value QX_CONSERVER(const Value& name) { return declareWith("QX_CONSERVER", Decl::CONSERVER, {name}); }

// Stores the name alone; the channel is looked up at each delivery, so it may be declared
// afterwards.
Value QX_SICH(const Value& name) { return writeServer("QX_SICH", Server::ICH_NAME, name); }

Value QX_OPCH(const Value& name) {
  Frame f("QX_OPCH");
  List& channels = table(Pub::CHANNELS);
  for (size_t i = 1; i <= channels.size(); ++i) {
    ListRef ch = recordAt(channels, i);
    if (!ownedByActive(*ch) || !platform::matches(ch->at(Channel::CHANNEL_NAME), name, platform::Prefix | platform::Upper)) {
      continue;
    }
    // The load takes no arguments, so the channel's three names have to be selected before it.
    QX_SELECT(1, ch->at(Channel::A_NAME));
    QX_SELECT(2, ch->at(Channel::SH_NAME));
    QX_SELECT(3, ch->at(Channel::SUB_NAME));
    QX_LOADSUBSHELL();
    return true;
  }
  return false;
}

Value QX_CLOSECH() {
  Frame f("QX_CLOSECH");
  return QX_UPLOADSUBSHELL();
}

Value QX_CLEARCH() {
  Frame f("QX_CLEARCH");
  return QX_DAAE();
}

void deliverToInputChannel(const Value& data) {
  const Value& wanted = serverField(Server::ICH_NAME);
  List& channels = table(Pub::CHANNELS);
  for (size_t i = 1; i <= channels.size(); ++i) {
    ListRef ch = recordAt(channels, i);
    if (!ownedByActive(*ch) || !platform::matches(ch->at(Channel::CHANNEL_NAME), wanted, platform::Prefix | platform::Upper)) {
      continue;
    }
    SubshellIds ids = resolveSubshell(activeIndex(), ch->at(Channel::A_NAME), ch->at(Channel::SH_NAME),
                                      ch->at(Channel::SUB_NAME), platform::Prefix | platform::Upper);
    appendElectron(ids, 2, "DATA_BLOCK", data);
    // Stopping at the first match stores the data once, even when several channel names begin with
    // the wanted text.
    return;
  }
}

std::string vetoHandler(const List& veto) {
  std::string address = "Circuits";
  for (size_t field : {Veto::C_NAME, Veto::B_NAME, Veto::R_NAME}) {
    const Value& part = veto.at(field);
    // The separator is added for an unset part too, so the address keeps its shape: SYS_C1, B1 and
    // DATAARRIVAL give Circuits\SYS_C1\B1\DATAARRIVAL, and without a B_NAME it is
    // Circuits\SYS_C1\\DATAARRIVAL.
    address += "\\";
    if (part.isText()) address += part.text();
  }
  return address;
}

void registerLinkProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_NEWVETO", adapt<QX_NEWVETO>},
      {"QX_VTYPE", adapt<QX_VTYPE>},
      {"QX_NEWCHANNEL", adapt<QX_NEWCHANNEL>},
      {"QX_CHTYPE", adapt<QX_CHTYPE>},
      {"QX_NEWCONNECTION", adapt<QX_NEWCONNECTION>},
      {"QX_CONTYPE", adapt<QX_CONTYPE>},
      {"QX_CONSET", adapt<QX_CONSET>},
      {"QX_CONSERVER", adapt<QX_CONSERVER>},
      {"QX_SICH", adapt<QX_SICH>},
      {"QX_OPCH", adapt<QX_OPCH>},
      {"QX_CLOSECH", adapt<QX_CLOSECH>},
      {"QX_CLEARCH", adapt<QX_CLEARCH>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
