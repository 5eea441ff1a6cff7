/*
 * Brings the runtime from empty tables to an open window. INIT_TELMO switches the runtime on and
 * loads the error map; MAIN then declares the server and its bindings and ends by calling the
 * window's address, where control stays while the window exists. Both use kWindowAddress, which
 * ties the mapped steps to the bound procedure.
 */
#include "app/startup.h"

#include "app/step_map.h"
#include "errors/error_map.h"
#include "kit/application.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "runtime/circuits.h"
#include "runtime/firing.h"
#include "runtime/memory.h"
#include "runtime/servers.h"

namespace app {

using platform::Frame;
using platform::Value;
using runtime::pub;
using runtime::Pub;

Value INIT_TELMO() {
  Frame f("INIT_TELMO");
  runtime::QX_ON();
  errors::QX_ESARES(kWindowAddress, kBaseLine);
  errors::QX_ESAGOAL(kWindowAddress, kWindowGoal);
  for (const StepRow& r : windowSteps()) errors::QX_ESASTEP(kWindowAddress, r.text, r.first, r.last);
  return {};
}

Value MAIN() {
  Frame f("MAIN");
  platform::assignPublic("TRUE", true);
  platform::assignPublic("FALSE", false);
  runtime::QX_NEWSERVER("Server1", "Slave", "000");
  // Every mode to 1 first, then data and vessel declarations off and the
  // link mode on circuits, branches and resistance positions.
  pub(Pub::FLAG3) = 1;
  pub(Pub::FLAG) = 1;
  pub(Pub::FLAG2) = 1;
  pub(Pub::FLAG) = 4;
  pub(Pub::FLAG2) = 3;
  pub(Pub::FLAG3) = 2;
  runtime::QX_NEWCIRCUIT("Main");
  runtime::QX_NEWBRANCH("Main");
  runtime::QX_NRESIS("Main");
  pub(Pub::FLAG3) = 3;
  runtime::QX_NEWR("WIN32EVENTS()", "WIN32EVENTS");
  runtime::QX_ADDRES("WIN32EVENTS");
  // Binds the address before the call below, which names only the address and finds REYRYO1
  // through this binding.
  runtime::QX_NEWR("REYRYO1()", kWindowAddress);
  runtime::QX_CALLR(kWindowAddress);
  return {};
}

Value WIN32EVENTS() {
  Frame f("WIN32EVENTS");
  kit::PROCESSMESSAGES();
  return {};
}

Value STARTSERVER() {
  Frame f("STARTSERVER");
  runtime::QX_FIREON();
  return {};
}

}  // namespace app
