// A table open in a work area: its file, the current record and the locks
// this open holds.
//
// Changes wait in the record buffer until they are committed; moving to
// another record, appending, unlocking and closing commit first, so every
// write happens while the lock it was made under is still held. An appended
// record reaches the header's count only once it is written whole.
//
// A move does not read the record: it is read when first used, and at the
// latest before the unlock, so what a lock guarded is read while it holds.
// Under a lock the header is read with the record, and the table refuses to
// go on (the corruption error, nothing written) once another program has
// cut the file short of what it counts or changed its structure in place.
//
// The file lock, a record lock and the file lock that append takes wait for
// another open's conflicting lock for up to locks::kLockWait before they
// fail, so a writer in another process is waited for, never overrun.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "runtime/tables/dbf_file.h"

namespace tables {

class Table {
 public:
  // nullptr when the open failed and the error handler returned.
  static std::unique_ptr<Table> open(const std::string& path);

  const std::string& alias() const { return alias_; }
  // Commits and releases every lock; the file closes with the Table.
  void close();

  // As workareas.h tells them, for this table.
  bool fileLock();
  bool recordLock();
  bool append();
  void assign(std::string_view field, const platform::Value& text);
  bool accepts(std::string_view field, const platform::Value& value);
  bool fits(std::string_view field, std::string_view text);
  platform::Value read(std::string_view field);
  void commit();
  void unlock();
  void deleteMark();
  void go(double recno);
  double scan(double after, double last, const std::function<bool()>& stop);
  double recno() const { return recno_; }
  double recordCount();
  double countSeen() const;

 private:
  explicit Table(std::unique_ptr<DbfFile> file);
  const Field* field(std::string_view name) const;
  bool held() const;
  bool writable(std::string_view what);
  void refresh();
  uint32_t countCovering(double recno);  // the count, read only when recno was not counted yet
  void toEnd(uint32_t count);            // the end position of a table of that count

  std::unique_ptr<DbfFile> file_;
  std::string alias_;
  uint32_t recno_ = 1;
  std::string record_;
  std::string run_;            // records read ahead by scan
  bool atEnd_ = false;         // past the last record: fields read blank
  bool stale_ = false;         // record_ not read since a move, or read before a lock
  bool dirty_ = false;
  bool appended_ = false;      // record_ is a new record the count leaves out
  bool appendFailed_ = false;  // until the next move: writes go nowhere
  bool fileLocked_ = false;
  std::vector<uint32_t> lockedRecords_;
};

}  // namespace tables
