// The firing loop over one branch of N positions, each bound to a C++
// procedure, with no main resistance and no idle entries, against a direct
// call of that procedure: the cost per fired position, for a small branch
// and a large one.
#include "runtime/firing.h"

#include <algorithm>
#include <string>

#include "platform/names.h"
#include "ratio.h"
#include "runtime/circuits.h"
#include "runtime/memory.h"
#include "runtime/procedures.h"
#include "runtime/servers.h"

using platform::Args;
using platform::Value;

namespace {

long calls = 0;
long shutDownAt = 0;  // the call after which the loop is to stop; 0 never

__attribute__((noinline)) Value target(Args) {
  if (++calls == shutDownAt) runtime::QX_SHUTDOWN();
  return Value();
}

// Declared once for each size, so that the repetitions of one size measure
// the same tables.
void setUp(int positions) {
  static int declared = 0;
  if (positions == declared) return;
  declared = positions;
  runtime::QX_ON();
  runtime::QX_NEWSERVER("Server1", "Slave", "000");
  runtime::pub(runtime::Pub::FLAG3) = 2;
  runtime::QX_NEWCIRCUIT("C");
  runtime::QX_MSWITCH("ON");
  runtime::QX_NEWBRANCH("B");
  runtime::QX_BSWITCH("ON");
  for (int i = 1; i <= positions; ++i) {
    std::string name = "R" + std::to_string(i);
    runtime::QX_NRESIS(name);
    runtime::QX_NEWR("TARGET()", "Circuits\\C\\B\\" + name);
  }
}

void Direct(benchmark::State& state) {
  shutDownAt = 0;
  for (auto _ : state) benchmark::DoNotOptimize(target({}));
}

// Runs the loop until it has fired that many positions.
void fire(int positions) {
  runtime::serverField(runtime::Server::SHUTDOWN) = false;
  shutDownAt = calls + positions;
  runtime::QX_FIREON();
}

// One iteration is one fired position. Each run of the loop fires the
// branch as many times as make about a thousand positions, so that what a
// run costs once is spread as in a loop that runs on.
void Firing(benchmark::State& state) {
  const int positions = static_cast<int>(state.range(0));
  const int batch = positions * std::max(1, 1000 / positions);
  setUp(positions);
  fire(positions);  // the first call of each address indexes the bindings and parses the call texts
  while (state.KeepRunningBatch(batch)) fire(batch);
}

}  // namespace

BENCHMARK(Direct)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(Firing)->Arg(10)->Arg(10000)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  runtime::registerRuntimeProcedures();
  platform::registerProcedure("TARGET", target);
  return bench::runWithRatios(
      argc, argv, {{"Firing/10", "Direct", 30}, {"Firing/10000", "Direct", 30}, {"Firing/10000", "Firing/10", 2}});
}
