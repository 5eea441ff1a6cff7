// The effects that the declaration-mode table runs, each defined by the
// file that owns its record.
#pragma once

#include "platform/names.h"

namespace runtime::effects {

using platform::Args;

// Circuits, branches and resistance positions.
void newCircuit(Args a);
void newBranch(Args a);
void newResistance(Args a);
// R_NAME of the last veto of QX_VETOS, whichever server owns it.
void lastVetoResistance(Args a);

}  // namespace runtime::effects
