// Work areas and the table operations that the runtime calls.
//
// Areas are numbered 1 to kWorkAreas; area 1 is current at the start. Every
// operation acts on the current area. Failures are run-time errors raised
// through platform::raise (subsystem "DBF", the file in fileName, a field in
// operation and the description); when the handler returns, the operation
// takes its default, told below.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace tables {

inline constexpr int kWorkAreas = 250;

// Selects the lowest free work area and returns its number (0, with an
// EG_LIMIT error, when all are used).
int selectFreeArea();
// Makes the area current; 0 or a number out of range does nothing.
void selectArea(int area);
int currentArea();

// Opens the table at a Linux path, used exactly as given, in the current
// area (closing what it held), shared and read-write, at record 1. The alias
// is the file's base name without its extension, upper-cased; two areas may
// hold the same table, and the lowest one answers to the alias. Returns
// false when the open failed (EG_OPEN with the OS code: 2 missing file, 32
// table in exclusive use; EG_CORRUPTION: not a dBase III table, header
// truncated or inconsistent with the file size) and the handler returned:
// nothing is open then.
bool useShared(std::string_view path);
// The alias of the current area, "" when it holds no table.
std::string alias();
// Makes the area of that alias current (letter case and surrounding blanks
// ignored); false, and nothing changes, when no area has it.
bool selectAlias(std::string_view alias);
// Writes the current area's pending changes, releases its locks and closes
// its table. An area without a table: nothing.
void closeArea();
// closeArea for every area.
void closeAll();

// Taken at once when free; a lock that another open holds is waited for,
// in short sleeps, for up to locks::kLockWait (250 ms), then the call gives
// up with false. A record lock at the end position fails at once. Locks stay
// held until unlock() or the close of the area. A record lock reads its
// record at once, under the lock: when the file no longer holds it, or its
// header no longer has the structure the table was opened with (another
// program cut or rewrote the file), EG_CORRUPTION is raised and the lock
// is not kept.
bool fileLock();
bool recordLock();
// A blank record at the end, under the file lock (taken here when not held),
// becomes current; it is counted by others once committed. When the lock
// cannot be had within the wait: EG_APPENDLOCK with a default allowed. When
// the file is shorter than its count or its structure has changed since
// the open: EG_CORRUPTION. When the handler returns, nothing is appended,
// the current record stays, and field writes and delete marks are dropped
// until the next move, so they cannot land on it.
bool append();
// Needs the file lock or the current record's lock (EG_UNLOCKED). The text's
// bytes are cut to the field width or padded with blanks; a value that is
// not a text raises EG_DATATYPE. At the end position nothing is written.
void assign(std::string_view field, const platform::Value& text);
// True when assign would take the value: a writer checks every value
// before it locks and appends, so a value that is not a text raises
// EG_DATATYPE before anything is written.
bool accepts(std::string_view field, const platform::Value& value);
// True when the text fits the field whole. A longer one raises
// EG_DATAWIDTH: for a text that assign must not cut, since its cut would
// mean something else.
bool fits(std::string_view field, std::string_view text);
// The field of the current record, padded with blanks to its width; blanks
// at the end position. An unknown field raises EG_NOVAR.
platform::Value read(std::string_view field);
// Writes the pending changes of every area. Writes reach the file (and so
// every other process) at once; nothing is forced to the disk.
void commitAll();
// Writes the current area's pending changes, then releases its locks. A
// read of the current record put off past a move is made first, while the
// lock still guards it.
void unlock();
// Marks the current record deleted; it keeps its number. Needs a lock.
void deleteMark();
// Deleted records included; a number that is no whole number from 1 to
// count goes to the end position, count + 1. Pending changes are written
// first.
void go(double recno);
// Passes over the records after `after` up to `last` (the count at most)
// in record order: each becomes the current record in turn, and the pass
// stops at the first one for which `stop` is true. The records are read as
// stored, with no lock, many to one read of the file, and no count is read
// when the last one was counted before. Returns the number of the record it
// stopped at, or of the last one passed, which stays current; `after` when
// it passed none, as when `after` or `last` is no whole number from 0 to
// the count. A read that fails raises EG_READ or EG_CORRUPTION, as a read
// of the current record does; when the handler returns, the pass ends at
// the end position, before the records of that read. `stop` may read the
// record's fields but not move.
double scan(double after, double last, const std::function<bool()>& stop);
// 0 when the area holds no table.
double recno();
// Read afresh from the file each time: deleted records and other processes'
// committed appends count, and so does this area's own pending append. A
// header whose structure has changed since the open raises EG_CORRUPTION.
double recordCount();
// The same with no new read: the highest count that this area's open has
// read, which just after the open is the count the open read.
double countSeen();

}  // namespace tables
