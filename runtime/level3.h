// Transport level 3: transport level 2 with the level-3 flag, through a
// gateway process that takes part in the message table as the server
// "TCPIP". The level-3 client is built from the runtime's own means: a data
// tree, a circuit, a veto, channels, a connection to "TCPIP", bindings to the
// method bodies KEVTAR1 to KEVTAR10 and the class "VSL3" with its object.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

// The level-3 start-up that QX_SVSL("3") runs: builds the client in the
// active server.
Value QX_L3STARTUP();
// True when the active server started a level-3 client. Only its
// operations go through the client; every other server's take the message
// table, since the client's object is found only for its own server.
bool ownsLevel3Client();
Value QX_IPCLI();
Value QX_DSAP(const Value& server, const Value& address, const Value& port);
// True when the server has an access point; it is then loaded into the
// level-3 client's Socket_Address and Socket_Port. False for a server that
// has no level-3 client to load it into.
Value QX_SSAP(const Value& server);
Value QX_STARTBIND();
Value QX_ENDBIND();
Value QX_L3CON();
Value QX_L3DIS();
Value QX_L3SD(const Value& data);
Value QX_L3SV(const Value& vetoName);

void registerLevel3Procedures();

}  // namespace runtime
