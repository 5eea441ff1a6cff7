// Vessels (named lists of atom names) and reactions (named lists of vessel,
// atom, shell and subshell names), read back through one open vessel and
// one active reaction for the whole process.
#pragma once

#include "platform/names.h"
#include "platform/value.h"

namespace runtime {

using platform::Value;

Value QX_NEWVESSEL(const Value& name);
Value QX_NEWREACTION(const Value& name);
Value QX_NEWRITEM(const Value& name, const Value& type);
Value QX_OVESSEL(const Value& name);
Value QX_CVESSEL();
Value QX_SAA();
Value QX_AR(const Value& name);
Value QX_UNAR();
// The counts, name getters and cursor moves of the five lists (QX_AACOUNT,
// QX_ANAME, QX_GTFAA, ... QX_RGTPSS) are registered by name from one table.

void registerVesselProcedures();

}  // namespace runtime
