// Whole programs against a declared runtime: each input is a program, one
// call text a line, evaluated line by line in a fresh runtime that holds a
// server, bindings, a circuit, a data tree, a domain, vessels and a
// reaction, a virtual data file and an object, with every procedure of the
// runtime registered. Whatever the program does, the process lives on and
// no sanitizer reports anything.
//
// A run-time error ends the input, as the system's handler ends the program
// (a division by zero yields 0 and a sharing conflict or a failed append lock
// takes its default, as there); so does a stop of the object layer. An input
// whose first byte is "!" runs under a handler that lets every error take its
// default instead, as far as a few hundred errors.
//
// A program may rightly run for ever, so some of it is left out or bounded.
// QX_FIREON does nothing: once a program has taken away what could stop its
// cycle, the cycle runs no code at all, and nothing outside it could end it.
// QX_SLEEPT runs the idle resistances once for each tenth of a second asked,
// ten times at most. Every call of a procedure that runs the program's code
// costs one unit of a budget, and the input ends when the budget is spent or
// when the program holds more memory than it is given here: so code that
// calls itself twice over, or that doubles a text on every run, ends as
// code that calls itself too deeply does. The shared folder is a temporary
// folder holding the two shared tables, made anew for each input, and
// QX_SVSP keeps it there; the level-3 client, which reads its folder from a
// file in the current folder, finds none and opens no table. The native
// bridge is not linked.
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/eval.h"
#include "platform/names.h"
#include "platform/text.h"
#include "platform/whole.h"
#include "runtime/memory.h"
#include "runtime/procedures.h"
#include "runtime/servers.h"
#include "runtime/tables/dbf_file.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"
#include "scratch_folder.h"

using platform::Args;
using platform::Value;

namespace {

// Ends the input. Like the object layer's stop it derives from nothing, so
// nothing that catches errors swallows it.
struct InputEnded {};

class SilentTerminal : public platform::Terminal {
 public:
  void write(std::string_view) override {}
  void discardInput() override {}
  void waitKey() override {}
};

const std::string& folder() { return fuzzing::scratchFolder(); }

constexpr long kBudget = 20000;        // calls of procedures that run code, per input
constexpr int kDefaultedErrors = 256;  // errors let pass in an input that asks for it
// What a program may hold beyond the declared runtime. Under
// AddressSanitizer an allocation that fails ends the process instead of
// raising std::bad_alloc, which the runtime turns into a run-time error; so
// a program that holds more than this when it next runs code has run out of
// memory, and that ends the input.
constexpr size_t kHeapLimit = size_t{16} << 20;

struct Input {
  long budget = kBudget;
  bool defaults = false;
  int errorsLeft = kDefaultedErrors;
  bool declaring = false;  // the declared runtime is being made: no error may happen
  size_t heapLimit = SIZE_MAX;  // set once the declared runtime stands
} input;

Value handle(const platform::Error& e) {
  if (input.declaring) {
    std::fprintf(stderr, "the declared runtime raised error %d\n", e.genCode);
    std::abort();
  }
  if (e.genCode == platform::EG_ZERODIV) return 0;
  bool networkDefault =
      e.canDefault && ((e.genCode == platform::EG_OPEN && e.osCode == platform::kOsSharingViolation) ||
                       e.genCode == platform::EG_APPENDLOCK);
  if (networkDefault) {
    platform::networkError() = true;
    return Value();
  }
  if (input.defaults && input.errorsLeft-- > 0) return Value();
  throw InputEnded{};
}

void spend() {
  if (--input.budget < 0 || __sanitizer_get_current_allocated_bytes() > input.heapLimit) throw InputEnded{};
}

// The procedures that run code of the program, each called through a stand-in
// that spends from the budget first.
constexpr const char* kRunCode[] = {
    "QX_CALLR", "QX_DOEVENTS",  "QX_OOP1",        "QX_OOP2",   "QX_NOBJECT", "QX_NCLASS", "QX_AETL",
    "QX_DEFL",  "QX_SEARABOUT", "QX_SEAROTHER",   "QX_SYSRUN", "QX_SYSWORK", "QX_CVSER",  "QX_CCONNECT",
    "QX_CSV",   "QX_CSD",       "QX_CDISCONNECT", "QX_ACCCON", "QX_REFCON",  "QX_SVSL",   "QX_L3STARTUP",
    "QX_IPCLI", "QX_STARTBIND", "QX_ENDBIND",     "QX_L3CON",  "QX_L3DIS",   "QX_L3SD",   "QX_L3SV",
    "KEVTAR1",  "KEVTAR2",      "KEVTAR3",        "KEVTAR4",   "KEVTAR5",    "KEVTAR7",   "KEVTAR8",
    "KEVTAR9",  "KEVTAR10",
};
platform::Procedure runCode[std::size(kRunCode)];

template <size_t I>
Value budgeted(Args a) {
  spend();
  return runCode[I](a);
}

template <size_t... I>
void budgetAll(std::index_sequence<I...>) {
  auto wrap = [](size_t i, platform::Procedure stand) {
    const platform::ProcedureEntry* p = platform::findProcedure(kRunCode[i]);
    if (!p) {
      std::fprintf(stderr, "no procedure %s\n", kRunCode[i]);
      std::abort();
    }
    runCode[i] = p->fn;
    platform::registerProcedure(kRunCode[i], stand, p->passing);
  };
  (wrap(I, budgeted<I>), ...);
}

// QX_SLEEPT: the idle resistances run once for each started tenth of a
// second asked, ten times at most, instead of a wait.
Value sleepStandIn(Args a) {
  const Value& seconds = platform::arg(a, 0);
  double asked = seconds.isNumber() ? seconds.number() : platform::leadingNumber(seconds.text());
  int64_t runs = platform::wholeIn(std::min(std::ceil(asked * 10), 10.0), 0, 10).value_or(0);
  for (int64_t i = 0; i < runs; ++i) {
    spend();
    runtime::QX_DOEVENTS();
  }
  return Value();
}

Value fireOnStandIn(Args) { return Value(); }

Value sharedFolderStandIn(Args) {
  runtime::sys(runtime::Sys::SHARED_FOLDER) = folder();
  return Value();
}

// FZ_SET(name, value): a program's own assignment of a declaration mode, the
// active server or the trace switch; any other name is left alone.
Value setStandIn(Args a) {
  static constexpr const char* kSettable[] = {"QX_FLAG", "QX_FLAG2", "QX_FLAG3", "QX_AS", "QX_VISIBLE"};
  const Value& name = platform::arg(a, 0);
  for (const char* n : kSettable) {
    if (platform::matches(name, n, platform::Trimmed | platform::Upper)) platform::assignPublic(n, platform::arg(a, 1));
  }
  return Value();
}

// The runtime that every program starts from, declared as a program
// declares it.
constexpr const char* kDeclared[] = {
    "QX_SVSP('')",
    "QX_NEWSERVER('FZ1', 'Slave', '000')",
    "{FZ_SET('QX_FLAG', 1), FZ_SET('QX_FLAG2', 1), FZ_SET('QX_FLAG3', 2)}",
    // A circuit, its branch and two positions, with their bindings and an
    // idle resistance.
    "{QX_NEWCIRCUIT('Main'), QX_MSWITCH('ON'), QX_MRESIS('MAINRES')}",
    "{QX_NEWBRANCH('Main'), QX_BSWITCH('ON'), QX_NRESIS('Main'), QX_NRESIS('Second')}",
    "QX_NEWR('QX_AEC()', 'Circuits\\Main\\Main\\Main')",
    "QX_NEWR('QX_GTNE()', 'Circuits\\Main\\Main\\Second')",
    "QX_NEWR('QX_GRN()', 'MAINRES')",
    "{QX_NEWR('QX_EVALUE()', 'IDLE'), QX_ADDRES('IDLE')}",
    // A data tree: details and records of a virtual data file, and an
    // object's attributes.
    "{QX_NEWATOM('DB'), QX_NEWSHELL('T'), QX_NEWSUBSHELL('DET')}",
    "{QX_NEWVAR('NAME_C_20', 1, NIL), QX_NEWVAR('AGE_N_3', 1, NIL)}",
    "QX_NEWSUBSHELL('REC')",
    "{QX_NEWVAR('DATA_BLOCK', 2, {'ann', 30}), QX_NEWVAR('DATA_BLOCK', 2, {'bob', 40})}",
    "QX_NVDF('CUSTOMERS', 'DB', 'T', 'DET', 'DB', 'T', 'REC')",
    "{QX_NEWSUBSHELL('BOX'), QX_NEWVAR('COLOR', 1, NIL), QX_NEWVAR('SIZE', 1, NIL)}",
    // A class with a method, and one object of it.
    "{QX_NEWCIRCUIT('CL'), QX_NEWBRANCH('BOX'), QX_NRESIS('SHOW')}",
    "QX_NEWR('QX_CASMETHOD()', 'Circuits\\CL\\BOX\\SHOW')",
    "QX_NCLASS('BOX', NIL, 'DB:T:BOX', 'CL\\BOX')",
    "QX_NOBJECT('B1', 'BOX')",
    "QX_OOP1('B1.COLOR', 'red')",
    // A vessel of two atoms and a reaction.
    "{FZ_SET('QX_FLAG', 0), QX_NEWVESSEL('V'), FZ_SET('QX_FLAG', 2), QX_NEWATOM('DB'), QX_NEWATOM('X')}",
    "{QX_NEWREACTION('R'), FZ_SET('QX_FLAG2', 2), QX_NEWVESSEL('V'), QX_NEWATOM('DB')}",
    // A second server, then the first active again, and the domain.
    "{QX_NEWSERVER('FZ2', 'Master', '001'), FZ_SET('QX_AS', 1)}",
    "{FZ_SET('QX_FLAG', 1), FZ_SET('QX_FLAG2', 1), FZ_SET('QX_FLAG3', 2)}",
    "{QX_SETDOMAIN({3, 4, 1}), QX_GTFE()}",
};

void makeSharedTables() {
  for (const tables::SharedTable& t : tables::kSharedTables) {
    std::string path = folder() + "/" + std::string(t.fileName);
    ::unlink(path.c_str());
    tables::createTable(path, t.structure);
  }
}

void freshRuntime() {
  tables::closeAll();
  platform::networkError() = false;
  makeSharedTables();
  input.declaring = true;
  // A new runtime empties the tables of the last one, which breaks the
  // cycles that a program made through them (an input that ended at an
  // error never ran QX_ON again); the store is cleared after that, so that
  // what one program made another does not find, and the runtime made anew.
  platform::evaluate("QX_ON()");
  platform::clearPublicVariables();
  platform::evaluate("QX_ON()");
  for (const char* line : kDeclared) platform::evaluate(line);
  input.declaring = false;
  input.heapLimit = __sanitizer_get_current_allocated_bytes() + kHeapLimit;
}

// Each line that is not blank, in turn.
void run(std::string_view program) {
  while (!program.empty()) {
    size_t end = program.find('\n');
    std::string_view line = program.substr(0, end);
    if (!platform::blank(line)) platform::evaluate(line);
    program.remove_prefix(end == std::string_view::npos ? program.size() : end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::makeScratchFolder("program_fuzzer");

  static SilentTerminal silent;
  platform::setTerminal(&silent);
  runtime::registerRuntimeProcedures();
  budgetAll(std::make_index_sequence<std::size(kRunCode)>{});
  platform::registerProcedure("QX_SLEEPT", sleepStandIn);
  platform::registerProcedure("QX_FIREON", fireOnStandIn);
  platform::registerProcedure("QX_SVSP", sharedFolderStandIn);
  platform::registerProcedure("FZ_SET", setStandIn);
  platform::installErrorHandler(handle, "FUZZ");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view program(reinterpret_cast<const char*>(data), size);
  input = Input{};
  input.defaults = program.starts_with('!');
  if (input.defaults) program.remove_prefix(1);
  try {
    freshRuntime();
    run(program);
  } catch (const InputEnded&) {
  } catch (const platform::ProgramStop&) {
  }
  // What the program left open is closed with the handler ending at once.
  input.defaults = false;
  try {
    tables::closeAll();
  } catch (const InputEnded&) {
  }
  return 0;
}
