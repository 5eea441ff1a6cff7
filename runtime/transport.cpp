#include "runtime/transport.h"

#include "platform/frames.h"
#include "platform/names.h"
#include "runtime/memory.h"

namespace runtime {

using platform::Args;
using platform::Frame;

Value QX_CVSER() {
  Frame f("QX_CVSER");
  return Value();
}

void registerTransportProcedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_CVSER", [](Args) { return QX_CVSER(); }},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
