// Classes and objects, built on the runtime's own records: a class names a
// subshell whose variable electrons are its attributes and a branch whose
// resistance positions are its methods; an object keeps its own attribute
// values. Object expressions ("VSL3.LISTEN()", "VSL3.SOCKET_PORT") read an
// attribute or call a method by address.
//
// An attribute is found by its name, trimmed and upper-cased, equal to the
// given one; an assignment to a name that no class of the chain declares
// stops the program. A reference {"OBJECT", id} leads to the active
// server's object of that id. A method call sets IN_METHOD and THIS_OBJECT
// for its duration and puts back what they held when it returns or unwinds.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

Value QX_NCLASS(const Value& name, const Value& mother, const Value& attributeSource, const Value& methodSource);
// Returns the object reference {"OBJECT", id}.
Value QX_NOBJECT(const Value& name, const Value& className);
Value QX_WITHOBJ(const Value& name);
Value QX_EWITHOBJECT();
Value QX_DELCLASS(const Value& name);
Value QX_DELOBJECT(const Value& name);
// Reads an attribute or calls a method.
Value QX_OOP2(const Value& expression);
// Assigns an attribute.
Value QX_OOP1(const Value& expression, const Value& value);
Value QX_HOOP1(const Value& text, const Value& separator);
Value QX_HOOP2(const Value& attributeSource);
Value QX_HOOP3(const Value& methodSource);
Value QX_CASMETHOD();

void registerObjectProcedures();

}  // namespace runtime
