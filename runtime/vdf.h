// Virtual data files: small in-memory tables kept in the data tree. A
// definition names a details subshell, whose variable electrons declare the
// fields by their names (field_type_width), and a data subshell, whose
// electrons are the records, each holding one value per field as a list.
// One file at a time is open for the whole process. Any other electron of
// the data subshell, whose value is no list, is an empty record: it loads
// NIL into every field, stores nothing back and matches no search.
#pragma once

#include "platform/value.h"

namespace runtime {

using platform::Value;

Value QX_NVDF(const Value& name, const Value& detailsAtom, const Value& detailsShell, const Value& detailsSubshell,
              const Value& dataAtom, const Value& dataShell, const Value& dataSubshell);
Value QX_OVDF(const Value& name);
Value QX_CVDF();
Value QX_SAREA(const Value& n);
Value QX_GAANUM();
Value QX_GAVDFNAME();
Value QX_ADDNR();
Value QX_DELTR();
Value QX_GOTOFR();
Value QX_GOTOLR();
Value QX_GOTONR();
Value QX_GOTOPR();
Value QX_GRN();
Value QX_GRC();
// Loads the current record into one public variable per field, and back.
// A field whose name a load may not take (loadableName) is skipped.
Value QX_LR();
Value QX_UR();
// Searches for a record on which the condition text, evaluated over the
// field variables, is true: from the first record, and on from the next.
// A condition that is no text raises an argument error.
Value QX_SEARABOUT(const Value& condition);
Value QX_SEAROTHER();
Value QX_TAR();

void registerVdfProcedures();

}  // namespace runtime
