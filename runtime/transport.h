// Transport settings, the shared tables opened through them, and the server
// side of connections between processes.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/value.h"

namespace runtime {

using platform::Value;

// The transport level: the number at the start of the text. "3" stores
// level 2, sets the level-3 flag and starts the level-3 client.
Value QX_SVSL(const Value& levelText);
Value QX_GVSL();
// The folder of the shared tables, stored unchanged and unchecked.
Value QX_SVSP(const Value& path);
Value QX_GVSP(const Value& ignored);

// Opens a shared table of the shared folder in the lowest free work area,
// or, while one is open through this operation, selects that one whatever
// the name: at most one table is open this way.
Value QX_OVFILE(const Value& fileName);
// Closes the table opened through QX_OVFILE, if any.
Value QX_CVFILE();

// True at transport level 2.
bool atLevel2();
// Writes one record under the file lock of the table open through
// QX_OVFILE: append, the fields, commit, unlock. When the lock fails it
// prints "Lock Process Failed" and writes nothing; a value that is not a
// text raises a data-type error before the lock. True when written.
struct FieldValue {
  const char* field;
  Value value;
};
bool appendLocked(std::initializer_list<FieldValue> fields);
// A server's name as a record that addresses it carries it in that field of
// the table open through QX_OVFILE: trimmed, as addressing takes it. A name
// longer than the field even so raises a data-width error and gives
// nothing: cut, it would address another server.
std::optional<Value> addressIn(const char* field, const Value& name);

// A connection the active server opened (to a target) or accepted (from a
// requester): its number joins ACCEPTED_LIST with the peer recorded for it,
// and becomes CONNECTION_NUMBER and the peer's own number, which every later
// record to the peer carries.
void openConnection(const Value& peer, double number);
// The number a record to the target carries: the target's own connection,
// or else another connection still open with it; nothing when none is (the
// target hung up, or was never connected), and then no record may go.
Value connectionNumberFor(const Value& target);

// The firing loop's message poll: serves at most one new record of the
// message table per call, passing over in the same call every new record
// before it that it does not serve; at any transport level but 2 it does
// nothing.
Value QX_CVSER();

// The server side of connections, for the active server.
Value QX_VSL2ICA(const Value& number);
Value QX_VSL2DFCA(const Value& number);
Value QX_ACCCON();
Value QX_REFCON();
Value QX_CONACC();
Value QX_RECVETO(const Value& name);
Value QX_SENVETO(const Value& name);
Value QX_RTCON();
Value QX_RTSD();
Value QX_RTSV();
Value QX_RVNAME();
Value QX_GSSNAME();
Value QX_GSSTYPE();
Value QX_GSSEV();
Value QX_GVDEC();

// A connection number as the message table carries it: number text, 10
// wide, right-aligned.
std::string connectionText(const Value& number);

void registerTransportProcedures();

}  // namespace runtime
