// The error map: which resistance, goal and step each bound procedure
// serves, filled once by the declaring program, and the mapping of one call
// frame (procedure name and current line) to its line of detail text.
#pragma once

#include "platform/value.h"

namespace errors {

using platform::Value;

// Each appends one row to QX_ESRES, QX_ESGOAL or QX_ESSTEP, stored as given,
// and returns the table's new number of rows.
Value QX_ESARES(const Value& address, const Value& baseLine);
Value QX_ESAGOAL(const Value& address, const Value& goalName);
Value QX_ESASTEP(const Value& address, const Value& stepText, const Value& firstLine, const Value& lastLine);

// The detail text of a frame, such as
//   "Called From:  Goal: Main Step: Activate window Resistance: Circuits\Main\Main\Main
//    Line: 132 ( REYRYO1() , 182 ) " + CR LF   (one line),
// or "" when the frame maps to nothing (and before QX_ON has made the tables).
// Changes no table and raises nothing.
Value QX_ESMAP(const Value& procName, const Value& line);

}  // namespace errors
