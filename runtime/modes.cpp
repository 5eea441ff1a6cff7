/*
 * Decides what a declaring procedure does, from three mode variables that act as switches. A call
 * such as QX_NEWATOM reaches declare(), which reads the modes once and walks a rule table, running
 * the effects whose declaration and mode test both fit. One procedure can therefore create a
 * record in one mode and fill a field of an earlier record in another. The modes have to be set
 * before the declarations they govern.
 */
#include "runtime/modes.h"

#include <cmath>

#include "runtime/declarations.h"
#include "runtime/links.h"
#include "runtime/memory.h"
#include "runtime/vessels.h"

namespace runtime {

using platform::Args;

Modes currentModes() {
  auto mode = [](Pub p) {
    const Value& v = pub(p);
    // A mode that is not a number becomes NaN, which compares false with everything, including the
    // "less than 4" tests, so it permits no effect that depends on it.
    return v.isNumber() ? v.number() : std::nan("");
  };
  return {mode(Pub::FLAG), mode(Pub::FLAG2), mode(Pub::FLAG3)};
}

namespace {

// Sets one field of the current record of a kind to the first argument.
template <Pub kTable, size_t kId, size_t kCounter, size_t kField>
void setCurrent(Args a) {
  // Without a current record, as before the first declaration of that kind, the value is dropped
  // silently.
  if (ListRef rec = currentRecord(kTable, kId, kCounter)) rec->at(kField) = platform::arg(a, 0);
}

template <size_t kField>
constexpr auto circuitField = setCurrent<Pub::CIRCUITS, Circuit::CIRCUIT_ID, Server::CIRCUITS_NUMBER, kField>;
template <size_t kField>
constexpr auto branchField = setCurrent<Pub::BRANCHES, Branch::BRANCH_ID, Server::BRANCHES_NUMBER, kField>;
template <size_t kField>
constexpr auto vetoField = setCurrent<Pub::VETOS, Veto::VETO_ID, Server::VETOS_NUMBER, kField>;
// Under link mode 3, QX_NEWATOM, QX_NEWSHELL and QX_NEWSUBSHELL name the subshell of the newest
// channel through this.
template <size_t kField>
constexpr auto channelField = setCurrent<Pub::CHANNELS, Channel::CHANNEL_ID, Server::CHANNELS_NUMBER, kField>;
template <size_t kField>
constexpr auto connectionField =
    setCurrent<Pub::CONNECTIONS, Connection::CONNECTION_ID, Server::CONNECTIONS_NUMBER, kField>;

// A reaction item of a type, named by the first argument.
template <int kType>
void reactionItem(Args a) {
  QX_NEWRITEM(platform::arg(a, 0), kType);
}

// Setting k of the current connection, named by the first argument.
template <int kSetting>
void keySetting(Args a) {
  // Goes back through declare() as a CONSET, which needs link mode 4 too; the rules that use this
  // already require it. In that mode QX_NEWATOM("DATA") puts "DATA" in setting 5.
  QX_CONSET(platform::arg(a, 0), kSetting);
}

bool data1(const Modes& m) { return m.data == 1; }
bool atoms(const Modes& m) { return m.data == 1 && m.vessel == 1; }
bool vesselAtoms(const Modes& m) { return m.data == 2 && m.vessel == 1; }
// Covers data modes 1 to 3 alike, whereas the atom tests above tell 1 and 2 apart. Data mode 4
// turns both vessels and reaction items off.
bool vessels(const Modes& m) { return m.data < 4 && m.vessel == 1; }
bool reactionItems(const Modes& m) { return m.data < 4 && m.vessel == 2; }
bool link2(const Modes& m) { return m.link == 2; }
bool link3(const Modes& m) { return m.link == 3; }
bool link4(const Modes& m) { return m.link == 4; }

// A rule fits when its declaration is the one called and its test accepts the modes.
struct Rule {
  Decl decl;
  bool (*allows)(const Modes&);
  void (*effect)(Args);
};

// What each declaring procedure does under each mode, in the order of its tests.
constexpr Rule kRules[] = {
    {Decl::NEWATOM, atoms, effects::newAtom},
    {Decl::NEWATOM, vesselAtoms, effects::vesselAtom},
    {Decl::NEWATOM, reactionItems, reactionItem<2>},
    {Decl::NEWATOM, link3, channelField<Channel::A_NAME>},
    {Decl::NEWATOM, link4, keySetting<5>},
    {Decl::NEWSHELL, data1, effects::newShell},
    {Decl::NEWSHELL, reactionItems, reactionItem<3>},
    {Decl::NEWSHELL, link3, channelField<Channel::SH_NAME>},
    {Decl::NEWSHELL, link4, keySetting<6>},
    {Decl::NEWSUBSHELL, data1, effects::newSubshell},
    {Decl::NEWSUBSHELL, link3, channelField<Channel::SUB_NAME>},
    {Decl::NEWSUBSHELL, link4, keySetting<7>},
    {Decl::NEWVAR, data1, effects::newElectron},
    {Decl::NEWVESSEL, vessels, effects::newVessel},
    {Decl::NEWVESSEL, reactionItems, reactionItem<1>},
    {Decl::NEWCIRCUIT, link2, effects::newCircuit},
    {Decl::NEWCIRCUIT, link3, vetoField<Veto::C_NAME>},
    {Decl::MRESIS, link2, circuitField<Circuit::MAIN_RESISTANCE>},
    {Decl::MRESIS, link3, vetoField<Veto::R_NAME>},
    {Decl::MSWITCH, link2, circuitField<Circuit::CIRCUIT_SWITCH>},
    {Decl::NEWBRANCH, link2, effects::newBranch},
    {Decl::NEWBRANCH, link3, vetoField<Veto::B_NAME>},
    {Decl::BPATO, link2, branchField<Branch::PARALLEL>},
    {Decl::BSWITCH, link2, branchField<Branch::BRANCH_SWITCH>},
    {Decl::NRESIS, link2, effects::newResistance},
    {Decl::NRESIS, link3, effects::lastVetoResistance},
    {Decl::NEWVETO, link3, effects::newVeto},
    {Decl::VTYPE, link3, vetoField<Veto::VETO_TYPE>},
    {Decl::NEWCHANNEL, link3, effects::newChannel},
    {Decl::CHTYPE, link3, channelField<Channel::CHANNEL_TYPE>},
    {Decl::NEWCONNECTION, link4, effects::newConnection},
    {Decl::CONTYPE, link4, connectionField<Connection::CONNECTION_TYPE>},
    {Decl::CONSET, link4, effects::connectionSetting},
    {Decl::CONSERVER, link4, effects::connectionServer},
};

}  // namespace

void declare(Decl d, Args args) {
  // Read once, so an effect that changes a mode does not alter which of the later rules apply to
  // this call.
  const Modes m = currentModes();
  for (const Rule& r : kRules) {
    // The walk goes on after a match, so effects can add up: with data 1, vessel 1 and link 3,
    // NEWATOM creates an atom and also sets the current channel's A_NAME. With modes 4, 3, 3 only
    // the channel is set. When no rule fits, the call does nothing.
    if (r.decl == d && r.allows(m)) r.effect(args);
  }
}

}  // namespace runtime
