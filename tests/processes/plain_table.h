// The shared tables read and written from the README's "Shared tables"
// rules alone, with none of the runtime's engine: the stand-in gateway is
// built on it, so that it meets the runtime as an independent peer would,
// and the tests read what the processes left with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plain {

// One record, its fields in the table's order.
struct Record {
  bool deleted = false;
  std::vector<std::pair<std::string, std::string>> fields;  // name, value as stored (padded)

  // The value of a field, blanks trimmed on both sides; "" when there is none.
  std::string get(std::string_view name) const;
  void set(std::string_view name, std::string_view value);
};

// One shared open of a table. It holds the sentinel's read lock while open;
// a file or record lock is retried for up to `patienceMs` before it counts
// as failed, 250 ms as the README asks of every writer.
class Table {
 public:
  // Throws std::runtime_error when the file cannot be opened or read.
  explicit Table(const std::string& path, int patienceMs = 250);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Read afresh from the header.
  uint32_t count() const;
  Record read(uint32_t recno) const;
  // A blank record of this table, to fill and append.
  Record blank() const;
  // Under the file lock; the new record's number, 0 when the lock failed.
  uint32_t append(const Record& r);
  // Under the record's lock: the record read again, `change` applied, the
  // whole record written back. False when the lock failed.
  template <class Change>
  bool update(uint32_t recno, Change change) {
    if (!lockRecord(recno)) return false;
    Record r = read(recno);
    change(r);
    write(recno, r);
    unlock();
    return true;
  }
  bool markDeleted(uint32_t recno) {
    return update(recno, [](Record& r) { r.deleted = true; });
  }

 private:
  struct Field {
    std::string name;
    uint32_t offset, width;
  };
  bool lockFile();
  bool lockRecord(uint32_t recno);
  bool retry(short type, int64_t start, int64_t length);
  void unlock();
  std::string encode(const Record& r) const;
  void write(uint32_t recno, const Record& r);
  void writeAt(std::string_view bytes, uint64_t offset);
  std::string readAt(uint64_t offset, size_t size) const;
  static std::string today();

  std::string path_;
  int fd_ = -1;
  int patienceMs_;
  uint32_t headerLength_ = 0, recordLength_ = 0;
  std::vector<Field> fields_;
};

// The delete byte of every record, in record order ("*" deleted, " " not),
// read straight from the file.
std::string deleteMarks(const std::string& path);

}  // namespace plain
