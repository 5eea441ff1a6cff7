#include "runtime/tables/table.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/text.h"
#include "platform/whole.h"
#include "runtime/tables/locks.h"
#include "runtime/tables/table_error.h"

namespace tables {

namespace {

// A scan reads up to this much at a time, so that a backlog of any length
// costs one read per this many bytes and no more memory than this.
constexpr size_t kScanBytes = 64 * 1024;

// The file's base name without its extension, upper-cased.
std::string aliasOf(std::string_view path) {
  std::string_view base = path.substr(path.find_last_of('/') + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  return platform::upper(base);
}

}  // namespace

std::unique_ptr<Table> Table::open(const std::string& path) {
  std::unique_ptr<DbfFile> file = DbfFile::open(path);
  if (!file) return nullptr;
  return std::unique_ptr<Table>(new Table(std::move(file)));
}

// At record 1, or at the end of an empty table, by the count that the open
// has just read.
Table::Table(std::unique_ptr<DbfFile> file)
    : file_(std::move(file)),
      alias_(aliasOf(file_->path())),
      record_(file_->layout().blankRecord()),
      atEnd_(file_->seen() == 0),
      stale_(!atEnd_) {}

void Table::close() { unlock(); }

const Field* Table::field(std::string_view name) const {
  const Field* f = file_->layout().find(name);
  if (!f) {
    std::string description = "Field does not exist: " + std::string(name);
    raiseFault({platform::EG_NOVAR, description, file_->path(), name});
  }
  return f;
}

// The file lock, or the record lock of the current record.
bool Table::held() const {
  return fileLocked_ || std::find(lockedRecords_.begin(), lockedRecords_.end(), recno_) != lockedRecords_.end();
}

// Writing needs the file lock, or the record lock of the current record.
bool Table::writable(std::string_view what) {
  if (held()) return true;
  std::string description = "Lock required for " + std::string(what);
  raiseFault({platform::EG_UNLOCKED, description, file_->path(), what});
  return false;
}

// Another open may have changed the record before this one held its lock;
// under the lock the header is checked with it, since what is read then is
// what will be written back. A record that cannot be read leaves the table
// at the end position, as go does.
void Table::refresh() {
  if (stale_ && !dirty_ && !atEnd_) {
    atEnd_ = !(held() ? file_->readLocked(recno_, record_) : file_->readRecord(recno_, record_));
  }
  stale_ = false;
}

bool Table::fileLock() {
  if (!locks::lockFile(file_->fd())) return false;
  fileLocked_ = true;
  stale_ = true;
  return true;
}

// The record is read at once, under its lock: a record that the file no
// longer holds refuses the lock.
bool Table::recordLock() {
  if (atEnd_) return false;
  if (fileLocked_) return true;  // covers every record, the appended one too
  if (!locks::lockRecord(file_->fd(), recno_)) return false;
  lockedRecords_.push_back(recno_);
  stale_ = true;
  refresh();
  if (!atEnd_) return true;
  locks::unlockRecord(file_->fd(), recno_);
  std::erase(lockedRecords_, recno_);
  return false;
}

bool Table::append() {
  if (!fileLocked_ && !locks::lockFile(file_->fd())) {
    appendFailed_ = true;
    raiseFault({platform::EG_APPENDLOCK, "Append lock failed", file_->path(), {}, 0, true});
    return false;
  }
  fileLocked_ = true;
  commit();
  // Under the file lock the header's count is the table's own: a file cut
  // short of it, or a structure changed, is refused before anything is
  // written, never filled.
  std::optional<uint32_t> count = file_->lockedCount();
  if (count == std::numeric_limits<uint32_t>::max()) {
    raiseFault({platform::EG_LIMIT, "Too many records", file_->path()});
    count.reset();
  }
  if (!count) {
    // Nor is the current record read again before the next move: the file
    // is not what this open takes it for.
    appendFailed_ = true;
    stale_ = false;
    return false;
  }
  recno_ = *count + 1;
  record_ = file_->layout().blankRecord();
  atEnd_ = stale_ = appendFailed_ = false;
  appended_ = dirty_ = true;
  return true;
}

void Table::assign(std::string_view name, const platform::Value& text) {
  const Field* f = field(name);
  // After a failed append the caller's writes were meant for a record that
  // does not exist; they must not land on the current one.
  if (!f || appendFailed_ || !writable(name) || !accepts(name, text)) return;
  refresh();
  if (atEnd_) return;
  std::string_view bytes = std::string_view(text.text()).substr(0, f->width);
  record_.replace(f->offset, bytes.size(), bytes);
  std::fill_n(record_.begin() + f->offset + bytes.size(), f->width - bytes.size(), ' ');
  dirty_ = true;
}

bool Table::accepts(std::string_view name, const platform::Value& value) {
  if (value.isText()) return true;
  std::string description = "Data type error: " + std::string(name);
  raiseFault({platform::EG_DATATYPE, description, file_->path(), name});
  return false;
}

bool Table::fits(std::string_view name, std::string_view text) {
  const Field* f = field(name);
  if (!f) return false;
  if (text.size() <= f->width) return true;
  std::string description = "Data width error: " + std::string(name) + " takes " + std::to_string(f->width) +
                            " characters, not " + std::to_string(text.size());
  raiseFault({platform::EG_DATAWIDTH, description, file_->path(), name});
  return false;
}

platform::Value Table::read(std::string_view name) {
  const Field* f = field(name);
  if (!f) return std::string();
  refresh();
  return record_.substr(f->offset, f->width);
}

void Table::commit() {
  if (!dirty_) return;
  dirty_ = false;
  if (appended_) {
    appended_ = false;
    atEnd_ = !file_->writeAppended(recno_, record_);
  } else {
    file_->writeRecord(recno_, record_);
  }
}

void Table::unlock() {
  // A read put off past a move is made while the lock still guards it.
  if (held()) refresh();
  commit();
  if (!fileLocked_ && lockedRecords_.empty()) return;  // nothing held: no call (every close unlocks)
  locks::unlockRecords(file_->fd());
  fileLocked_ = false;
  lockedRecords_.clear();
}

void Table::deleteMark() {
  if (appendFailed_ || !writable("DELETE")) return;
  refresh();
  if (atEnd_) return;
  record_[0] = kDeleted;
  dirty_ = true;
}

// The record itself is read when first used: a move is often followed by a
// lock, after which it is read anyway.
void Table::go(double recno) {
  commit();
  appendFailed_ = false;
  uint32_t count = countCovering(recno);
  if (size_t n = platform::positionIn(recno, count)) {
    recno_ = static_cast<uint32_t>(n);
    atEnd_ = false;
    stale_ = true;
  } else {
    toEnd(count);
  }
}

// Records are never removed, so one already counted needs no new count.
uint32_t Table::countCovering(double recno) {
  return platform::positionIn(recno, file_->seen()) ? file_->seen() : file_->count();
}

void Table::toEnd(uint32_t count) {
  recno_ = count + 1;
  atEnd_ = true;
  stale_ = false;
  record_ = file_->layout().blankRecord();
}

// Each record becomes current with the bytes its run was read with, as a
// move followed by a read of the record would leave it; a lock reads it
// again, as after a move.
double Table::scan(double after, double last, const std::function<bool()>& stop) {
  if (!(after < last)) return after;  // an idle poll: nothing to read
  commit();
  appendFailed_ = false;
  uint32_t count = countCovering(last);
  std::optional<int64_t> from = platform::wholeIn(after, 0, count);
  std::optional<int64_t> to = platform::wholeIn(std::min(last, double(count)), 0, count);
  if (!from || !to || *from >= *to) return after;
  auto at = static_cast<uint32_t>(*from), end = static_cast<uint32_t>(*to);
  const uint32_t length = file_->layout().recordLength;
  const uint32_t perRead = std::max<uint32_t>(1, kScanBytes / length);
  while (at < end) {
    uint32_t n = std::min(perRead, end - at);
    if (!file_->readRecords(at + 1, n, run_)) {
      toEnd(count);
      return at;
    }
    for (uint32_t i = 0; i < n; ++i) {
      recno_ = ++at;
      record_.assign(run_, size_t{i} * length, length);
      atEnd_ = stale_ = false;
      if (stop()) return at;
    }
  }
  return at;
}

double Table::recordCount() {
  file_->count();
  return countSeen();
}

double Table::countSeen() const { return std::max(file_->seen(), appended_ ? recno_ : 0); }

}  // namespace tables
