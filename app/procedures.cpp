/*
 * Binds the application's functions to the names by which call texts find them. Fixed names come
 * from a table; the occasion procedures take theirs from occasions().
 */
#include "app/procedures.h"

#include <utility>

#include "app/occasions.h"
#include "app/startup.h"
#include "app/window.h"
#include "platform/names.h"

namespace app {

namespace {

using platform::Args;
using platform::Value;

// Adapts a function without parameters to the registry's signature; arguments given in a call are
// dropped.
template <Value (*F)()>
Value withoutArgs(Args) {
  return F();
}

template <size_t... I>
void registerOccasions(std::index_sequence<I...>) {
  (platform::registerProcedure(occasions()[I].procedure, withoutArgs<ORVEL<I + 1>>), ...);
}

}  // namespace

void registerAppProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"INIT_TELMO", withoutArgs<INIT_TELMO>},   {"MAIN", withoutArgs<MAIN>},
      {"WIN32EVENTS", withoutArgs<WIN32EVENTS>}, {"STARTSERVER", withoutArgs<STARTSERVER>},
      {"REYRYO1", withoutArgs<REYRYO1>},         {"A", withoutArgs<A>},
      {"EXIT", withoutArgs<EXIT>},               {"MYWIN", withoutArgs<MYWIN>},
  };
  platform::registerProcedures(kProcs);
  registerOccasions(std::make_index_sequence<kOccasionCount>());
}

}  // namespace app
