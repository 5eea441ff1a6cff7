/*
 * Builds the circuit tree as rows in three public tables, one each for circuits, branches and
 * resistances, with ids drawn from per-server counters. The QX_ procedures only open a frame and
 * hand their argument to declare; the functions in effects write the rows. A child takes its
 * parent ids from the counters as they stand, so a circuit must be declared before its branches,
 * and a branch before its resistances.
 */
#include "runtime/circuits.h"

#include "platform/frames.h"
#include "runtime/declarations.h"
#include "runtime/memory.h"
#include "runtime/modes.h"
#include "runtime/trace.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace effects {

void newCircuit(Args a) {
  Value id = raiseCounter(Server::CIRCUITS_NUMBER);
  table(Pub::CIRCUITS).append(Value::listOf({activeIndex(), id, arg(a, 0), "", "OFF"}));
  showTrace(" Creating New CIRCUIT...", {{" CIRCUIT NAME       : ", arg(a, 0)}, {" CIRCUIT ID         : ", id}});
}

void newBranch(Args a) {
  Value id = raiseCounter(Server::BRANCHES_NUMBER);
  Value circuit = serverField(Server::CIRCUITS_NUMBER);
  // The parent is the circuit counter's present value, so the branch falls under the circuit
  // declared last. With circuit counter 2 and new branch id 5 the row starts server, 2, 5.
  table(Pub::BRANCHES).append(Value::listOf({activeIndex(), circuit, id, arg(a, 0), 0, "OFF"}));
  showTrace(" Creating New BRANCH...", {{" BRANCH NAME       : ", arg(a, 0)}, {" BRANCH ID         : ", id}});
}

void newResistance(Args a) {
  Value id = raiseCounter(Server::RESISTANCES_NUMBER);
  Value circuit = serverField(Server::CIRCUITS_NUMBER);
  Value branch = serverField(Server::BRANCHES_NUMBER);
  table(Pub::RES).append(Value::listOf({activeIndex(), circuit, branch, id, arg(a, 0)}));
  showTrace(" Creating New RESISTANCE...",
            {{" RESISTANCE NAME       : ", arg(a, 0)}, {" RESISTANCE ID         : ", id}});
}

void lastVetoResistance(Args a) {
  List& vetos = table(Pub::VETOS);
  // Positions are 1-based, so size() names the newest veto, whichever server it belongs to; with
  // no veto yet the call changes nothing.
  if (!vetos.empty()) recordAt(vetos, vetos.size())->at(Veto::R_NAME) = arg(a, 0);
}

}  // namespace effects

namespace {

Value declareOne(const char* name, Decl d, const Value& v) {
  Frame f(name);
  declare(d, Args(&v, 1));
  return Value();
}

}  // namespace

void branchAddress(std::string& out, std::string_view circuit, std::string_view branch) {
  // assign drops what out held, so neither view may point into out. MAIN and B1 give
  // Circuits\MAIN\B1\.
  out.assign("Circuits\\");
  out += circuit;
  out += '\\';
  out += branch;
  out += '\\';
}

Value QX_NEWCIRCUIT(const Value& name) { return declareOne("QX_NEWCIRCUIT", Decl::NEWCIRCUIT, name); }
Value QX_MRESIS(const Value& address) { return declareOne("QX_MRESIS", Decl::MRESIS, address); }
Value QX_MSWITCH(const Value& value) { return declareOne("QX_MSWITCH", Decl::MSWITCH, value); }
Value QX_NEWBRANCH(const Value& name) { return declareOne("QX_NEWBRANCH", Decl::NEWBRANCH, name); }
Value QX_BPATO(const Value& value) { return declareOne("QX_BPATO", Decl::BPATO, value); }
Value QX_BSWITCH(const Value& value) { return declareOne("QX_BSWITCH", Decl::BSWITCH, value); }
Value QX_NRESIS(const Value& name) { return declareOne("QX_NRESIS", Decl::NRESIS, name); }

void registerCircuitProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_NEWCIRCUIT", adapt<QX_NEWCIRCUIT>},
      {"QX_MRESIS", adapt<QX_MRESIS>},
      {"QX_MSWITCH", adapt<QX_MSWITCH>},
      {"QX_NEWBRANCH", adapt<QX_NEWBRANCH>},
      {"QX_BPATO", adapt<QX_BPATO>},
      {"QX_BSWITCH", adapt<QX_BSWITCH>},
      {"QX_NRESIS", adapt<QX_NRESIS>},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
