// A call by address against a direct call of the same procedure, with one
// binding and with ten thousand.
#include <string>

#include "platform/names.h"
#include "ratio.h"
#include "runtime/memory.h"
#include "runtime/procedures.h"
#include "runtime/servers.h"

using platform::Args;
using platform::Value;

namespace {

int calls = 0;

__attribute__((noinline)) Value target(Args) {
  ++calls;
  return Value();
}

// Declared once for each size, so that the repetitions of one size measure
// the same tables.
void setUp(int bindings) {
  static int declared = 0;
  if (bindings == declared) return;
  declared = bindings;
  runtime::QX_ON();
  runtime::QX_NEWSERVER("Server1", "Slave", "000");
  runtime::QX_NEWR("TARGET()", "Circuits\\Main\\Main\\Main");
  for (int i = 1; i < bindings; ++i) {
    runtime::QX_NEWR("TARGET()", "Circuits\\Other\\B\\R" + std::to_string(i));
  }
  runtime::QX_NEWR("NEVER()", "Circuits\\Main\\Main\\Main");  // the first binding still wins
}

void Direct(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(target({}));
}

void CallByAddress(benchmark::State& state) {
  setUp(static_cast<int>(state.range(0)));
  const Value address("Circuits\\Main\\Main\\Main");
  for (auto _ : state) benchmark::DoNotOptimize(runtime::QX_CALLR(address));
}

}  // namespace

BENCHMARK(Direct)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(CallByAddress)->Arg(1)->Arg(10000)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  runtime::registerRuntimeProcedures();
  platform::registerProcedure("TARGET", target);
  return bench::runWithRatios(argc, argv,
                              {{"CallByAddress/1", "Direct", 30}, {"CallByAddress/10000", "CallByAddress/1", 2}});
}
