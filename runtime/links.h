// Vetos (named handler resistances), channels (named subshells) and
// connections (the servers a server sends to, with eight settings), the
// records through which a server takes part in messaging.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

Value QX_NEWVETO(const Value& name);
Value QX_VTYPE(const Value& type);
Value QX_NEWCHANNEL(const Value& name);
Value QX_CHTYPE(const Value& type);
Value QX_NEWCONNECTION(const Value& name);
Value QX_CONTYPE(const Value& type);
// Setting k (1 to 8) of the current connection; any other k does nothing.
Value QX_CONSET(const Value& value, const Value& k);
Value QX_CONSERVER(const Value& name);
Value QX_SICH(const Value& name);
// Loads the subshell of the active server's first channel whose name begins
// with the given one (letter case aside); false when there is none.
Value QX_OPCH(const Value& name);
Value QX_CLOSECH();
Value QX_CLEARCH();

// The handler address of a veto: "Circuits\" + C_NAME + "\" + B_NAME + "\"
// + R_NAME. A handler name never set counts as empty.
std::string vetoHandler(const platform::List& veto);

// Stores data in the active server's input channel: the subshell of its
// first channel whose name begins with the server's ICH_NAME, as a
// data-block electron "DATA_BLOCK". Without such a channel the data is
// dropped. A channel whose subshell is not found stores it with the ids
// left unset where the names failed.
void deliverToInputChannel(const Value& data);

void registerLinkProcedures();

}  // namespace runtime
