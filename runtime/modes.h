// The declaration modes and what each declaring procedure builds under them.
//
// The modes are three public numbers that the declaring code sets directly:
// the data mode QX_FLAG, the vessel mode QX_FLAG2 and the link mode QX_FLAG3.
// Each declaring procedure tests them on every call; its effects, and the
// tests that allow them, are rows of one table.
#pragma once

#include <cstdint>

#include "platform/names.h"

namespace runtime {

struct Modes {
  double data;
  double vessel;
  double link;
};
// The modes as set now; a mode that is no number allows nothing.
Modes currentModes();

enum class Decl : uint8_t {
  NEWATOM,
  NEWSHELL,
  NEWSUBSHELL,
  NEWVAR,
  NEWVESSEL,
  NEWCIRCUIT,
  MRESIS,
  MSWITCH,
  NEWBRANCH,
  BPATO,
  BSWITCH,
  NRESIS,
  NEWVETO,
  VTYPE,
  NEWCHANNEL,
  CHTYPE,
  NEWCONNECTION,
  CONTYPE,
  CONSET,
  CONSERVER,
};

// Runs, in table order, every effect of the procedure whose test holds; a
// call that no mode allows does nothing.
void declare(Decl d, platform::Args args);

}  // namespace runtime
