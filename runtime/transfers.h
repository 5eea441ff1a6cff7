// Copying, moving and marking the variable electrons of one subshell.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

// From the selected subshell into the named one.
Value QX_COPYTA(const Value& atom, const Value& shell, const Value& subshell);
Value QX_MOVETA(const Value& atom, const Value& shell, const Value& subshell);
// From the first named subshell into the second.
Value QX_ACOPYTA(const Value& srcAtom, const Value& srcShell, const Value& srcSubshell, const Value& dstAtom,
                 const Value& dstShell, const Value& dstSubshell);
Value QX_AMOVETA(const Value& srcAtom, const Value& srcShell, const Value& srcSubshell, const Value& dstAtom,
                 const Value& dstShell, const Value& dstSubshell);
// Puts the trimmed mark in front of each trimmed name.
Value QX_ADDMARK(const Value& mark, const Value& atom, const Value& shell, const Value& subshell);

void registerTransferProcedures();

}  // namespace runtime
