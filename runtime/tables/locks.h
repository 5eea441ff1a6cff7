// The lock scheme that every program sharing a table agrees on.
//
// Locks are Linux open-file-description locks (F_OFD_SETLK). Classic fcntl
// locks are not used: they belong to the process, so closing any other
// descriptor of the same file (a second work area, a library that peeks at
// the file) silently drops them, and two opens in one process never exclude
// each other. OFD locks belong to the open itself, so two work areas on one
// table exclude each other exactly as two processes do.
//
// Every lock lies on bytes far beyond any real table (a dBase III file is
// under 2^48 bytes), so a lock never stops a read or a write of data:
//
//   kSentinel          one byte; a shared open holds a read lock on it for as
//                      long as the table is open, an exclusive use would hold
//                      a write lock on it, so the two meet as a conflict.
//   kSentinel + n      record n (1 to 2^32 - 1): its record lock.
//   kSentinel + 1 ...  the whole record range: the file lock. It overlaps
//                      every record lock and never the sentinel, so file and
//                      record locks exclude each other while open tables
//                      stay open.
//
// F_OFD_SETLK never waits, and F_OFD_SETLKW would wait without end. The file
// and record locks are taken at once when they are free; while another open
// holds a conflicting lock they are tried again after short sleeps for up to
// kLockWait, so that writers in several processes take turns instead of
// losing their writes. The shared open's sentinel lock is tried once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>

namespace tables::locks {

inline constexpr off_t kSentinel = off_t{1} << 62;
inline constexpr off_t kRecordRange = 0xFFFFFFFF;  // records 1 to 2^32 - 1
// How long a file or record lock held by another open is waited for.
inline constexpr std::chrono::milliseconds kLockWait{250};

enum class Kind { Read, Write };

// One attempt at a lock on [start, start + length): 0 when it is held, else
// the errno (EAGAIN when another open holds a conflicting lock).
int tryLock(int fd, Kind kind, off_t start, off_t length);

// The shared open's read lock on the sentinel.
int holdShared(int fd);
// True when the lock is held, at once or within kLockWait.
bool lockFile(int fd);
bool lockRecord(int fd, uint32_t recno);
// Releases the file lock and every record lock; the sentinel stays held.
void unlockRecords(int fd);
// Releases the lock of one record.
void unlockRecord(int fd, uint32_t recno);

}  // namespace tables::locks
