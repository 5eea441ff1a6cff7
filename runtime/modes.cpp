#include "runtime/modes.h"

#include <cmath>

#include "runtime/declarations.h"
#include "runtime/memory.h"

namespace runtime {

using platform::Args;

Modes currentModes() {
  auto mode = [](Pub p) {
    const Value& v = pub(p);
    return v.isNumber() ? v.number() : std::nan("");
  };
  return {mode(Pub::FLAG), mode(Pub::FLAG2), mode(Pub::FLAG3)};
}

namespace {

// Sets one field of the current record of a kind to the first argument.
template <Pub kTable, size_t kId, size_t kCounter, size_t kField>
void setCurrent(Args a) {
  if (ListRef rec = currentRecord(kTable, kId, kCounter)) rec->at(kField) = platform::arg(a, 0);
}

template <size_t kField>
constexpr auto circuitField = setCurrent<Pub::CIRCUITS, Circuit::CIRCUIT_ID, Server::CIRCUITS_NUMBER, kField>;
template <size_t kField>
constexpr auto branchField = setCurrent<Pub::BRANCHES, Branch::BRANCH_ID, Server::BRANCHES_NUMBER, kField>;
template <size_t kField>
constexpr auto vetoField = setCurrent<Pub::VETOS, Veto::VETO_ID, Server::VETOS_NUMBER, kField>;

bool link2(const Modes& m) { return m.link == 2; }
bool link3(const Modes& m) { return m.link == 3; }

struct Rule {
  Decl decl;
  bool (*allows)(const Modes&);
  void (*effect)(Args);
};

// What each declaring procedure does under each mode, in the order of its tests.
constexpr Rule kRules[] = {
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
};

}  // namespace

void declare(Decl d, Args args) {
  const Modes m = currentModes();
  for (const Rule& r : kRules) {
    if (r.decl == d && r.allows(m)) r.effect(args);
  }
}

}  // namespace runtime
