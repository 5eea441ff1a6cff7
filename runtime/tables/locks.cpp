#include "runtime/tables/locks.h"

#include <fcntl.h>

#include <cerrno>
#include <thread>

namespace tables::locks {

namespace {

constexpr off_t kFirstRecord = kSentinel + 1;
constexpr std::chrono::milliseconds kRetryPause{1};

int setLock(int fd, short type, off_t start, off_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;  // required for OFD locks
  return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

// A write lock, tried again while another open holds a conflicting one
// (EAGAIN, or EACCES on some systems) until kLockWait has passed.
bool waitLock(int fd, off_t start, off_t length) {
  auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    int err = setLock(fd, F_WRLCK, start, length);
    if (err == 0) return true;
    if ((err != EAGAIN && err != EACCES) || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace

int tryLock(int fd, Kind kind, off_t start, off_t length) {
  return setLock(fd, kind == Kind::Read ? F_RDLCK : F_WRLCK, start, length);
}

int holdShared(int fd) { return tryLock(fd, Kind::Read, kSentinel, 1); }

bool lockFile(int fd) { return waitLock(fd, kFirstRecord, kRecordRange); }

bool lockRecord(int fd, uint32_t recno) { return waitLock(fd, kSentinel + recno, 1); }

void unlockRecords(int fd) { setLock(fd, F_UNLCK, kFirstRecord, kRecordRange); }

void unlockRecord(int fd, uint32_t recno) { setLock(fd, F_UNLCK, kSentinel + recno, 1); }

}  // namespace tables::locks
