// Servers, resistance bindings and calls by address.
#pragma once

#include <string_view>

#include "platform/names.h"
#include "platform/value.h"
#include "runtime/binding_index.h"

namespace runtime {

using platform::Value;

// Declares a server and makes it the active one.
Value QX_NEWSERVER(const Value& name, const Value& type, const Value& eigenvalue);
// Binds a call text to a resistance address in the active server.
Value QX_NEWR(const Value& callText, const Value& address);
// Evaluates the call text bound to the address in the active server; NIL
// when the server has no binding for it. "X(7, 8)" with X bound to "P()"
// evaluates "P(7, 8)".
Value QX_CALLR(const Value& address);
// The same for an address held in a text, so that callers that build
// addresses (the firing loop) need not make a Value of each.
Value callAddress(std::string_view address);
// The same for a caller that calls one address again and again, the site's:
// the site keeps what the last call found while the bindings stay as they
// were. The call runs what the site holds, so nothing else may use the site
// meanwhile.
Value callAddress(BindingIndex::CallSite& site);
// The call text bound to the address (exact but for letter case), or NIL.
Value QX_GRFUNC(const Value& address);
// Registers an idle resistance of the active server.
Value QX_ADDRES(const Value& address);
// Runs each idle resistance once, in its own server's context.
Value QX_DOEVENTS();
// Waits that many seconds (a text holding a number) while running the idle
// resistances.
Value QX_SLEEPT(const Value& seconds);

void registerServerProcedures();

}  // namespace runtime
