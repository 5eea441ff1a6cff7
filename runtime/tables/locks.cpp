#include "runtime/tables/locks.h"

#include <fcntl.h>

#include <cerrno>

namespace tables::locks {

namespace {

constexpr off_t kFirstRecord = kSentinel + 1;

int setLock(int fd, short type, off_t start, off_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;  // required for OFD locks
  return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

}  // namespace

int tryLock(int fd, Kind kind, off_t start, off_t length) {
  return setLock(fd, kind == Kind::Read ? F_RDLCK : F_WRLCK, start, length);
}

int holdShared(int fd) { return tryLock(fd, Kind::Read, kSentinel, 1); }

bool lockFile(int fd) { return tryLock(fd, Kind::Write, kFirstRecord, kRecordRange) == 0; }

bool lockRecord(int fd, uint32_t recno) { return tryLock(fd, Kind::Write, kSentinel + recno, 1) == 0; }

void unlockRecords(int fd) { setLock(fd, F_UNLCK, kFirstRecord, kRecordRange); }

}  // namespace tables::locks
