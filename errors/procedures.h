// The module's procedures by name, for call texts: _SETERRORLOGFILE and
// _LSHOWDETAILERROR keep their underscore there. DEFERROR and ERRORMESSAGE
// stay private to the module.
#pragma once

namespace errors {

void registerErrorProcedures();

}  // namespace errors
