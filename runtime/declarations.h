// The effects that the declaration-mode table runs, each defined by the
// file that owns its record.
#pragma once

#include "platform/names.h"

namespace runtime::effects {

using platform::Args;

// The data tree.
void newAtom(Args a);
void newShell(Args a);
void newSubshell(Args a);
void newElectron(Args a);

// Vessels.
void newVessel(Args a);
void vesselAtom(Args a);

// Circuits, branches and resistance positions.
void newCircuit(Args a);
void newBranch(Args a);
void newResistance(Args a);
// R_NAME of the last veto of QX_VETOS, whichever server owns it.
void lastVetoResistance(Args a);

// Vetos, channels and connections.
void newVeto(Args a);
void newChannel(Args a);
void newConnection(Args a);
// Setting k (the second argument) of the current connection := the first.
void connectionSetting(Args a);
void connectionServer(Args a);

}  // namespace runtime::effects
