// The dBase III format of one table file, and the open file itself.
//
//   0       version byte 0x03
//   1..3    date of the last update: years since 1900, month, day
//   4..7    record count, uint32 little-endian
//   8..9    header length, uint16: where record 1 starts
//   10..11  record length, uint16: the delete byte and every field
//   32...   32-byte field descriptors (name NUL-padded in 0..10, type at 11,
//           length at 16, decimals at 17), then the terminator 0x0D
//   header length...  the records, each starting with ' ' or '*' (deleted)
//   last    0x1A
//
// Another writer may leave room after the terminator: the header length, not
// the terminator, says where the records start.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

inline constexpr uint8_t kVersion = 0x03;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kDescriptorSize = 32;
inline constexpr size_t kNameSize = 11;  // with its NUL
inline constexpr char kTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';

// One field of a structure a table is created with.
struct FieldSpec {
  std::string_view name;
  uint8_t width;
};
using Structure = std::span<const FieldSpec>;

struct Field {
  std::string name;  // upper-case, as stored
  uint32_t offset;   // within the record, after the delete byte
  uint32_t width;
};

struct Layout {
  uint32_t headerLength = 0;
  uint32_t recordLength = 0;
  std::vector<Field> fields;

  // Letter case and surrounding blanks of the name are ignored; nullptr when
  // the table has no such field.
  const Field* find(std::string_view name) const;
  uint64_t recordOffset(uint32_t recno) const { return dataEnd(recno - 1); }
  // Where the records of a table of that count end.
  uint64_t dataEnd(uint32_t count) const { return headerLength + uint64_t(count) * recordLength; }
  // A record of blanks, not deleted.
  std::string blankRecord() const { return std::string(recordLength, kLive); }
};

// Checks a header against the file's size and fills the layout. `header`
// holds the file's first bytes, at least its header length when the file has
// that many. Returns what is wrong, or nullptr.
const char* parseLayout(std::string_view header, uint64_t fileSize, Layout& layout);

// Creates an empty table with that structure, mode 0660 less the umask. An
// existing file is left as it is and raises a create error: a shared table
// may hold messages. So does a folder on a mount that would lose writes
// (mounts.h), where nothing is created.
void createTable(const std::string& path, Structure structure);

// One open of a table, shared and read-write. It holds the sharing lock for
// as long as it is open. Every fault raises a run-time error naming the file;
// a table on a mount that would lose writes (mounts.h) fails as an open
// error that names what the mount lacks.
class DbfFile {
 public:
  // nullptr when the open failed and the error handler returned.
  static std::unique_ptr<DbfFile> open(const std::string& path);
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  const Layout& layout() const { return *layout_; }

  // The record count, read afresh. The count only grows (records are never
  // removed), so a lower figure than one already seen is a read that met a
  // writer half-way, and the figure already seen stands. The header and
  // record lengths come with the count in one read: when another program
  // has changed the structure in place, they differ from the layout in use
  // and raise the corruption error.
  uint32_t count();
  // The count under a lock of the file, where no writer is half-way: the
  // header's own figure, which the file must hold whole. Nothing, with the
  // corruption error raised, when the structure has changed or another
  // program has cut the file short of its count.
  std::optional<uint32_t> lockedCount();
  // The highest count read so far, with no read: a record it covers exists.
  uint32_t seen() const { return seen_; }
  // Reads records first to first + n - 1, as stored, into `bytes`, in one
  // read; false, with `bytes` blank, when it failed and the error handler
  // returned.
  bool readRecords(uint32_t first, uint32_t n, std::string& bytes);
  bool readRecord(uint32_t recno, std::string& record) { return readRecords(recno, 1, record); }
  // The same under a lock of the record, which the header's count must
  // still cover and the structure must still fit.
  bool readLocked(uint32_t recno, std::string& record);
  // Writes a whole record. An appended one goes first marked deleted and
  // followed by the end-of-file byte, then the header's count, then its own
  // mark: no reader counts it before it is complete, and none that reads to
  // the end byte takes it for a live record before it is counted.
  bool writeRecord(uint32_t recno, std::string_view record);
  bool writeAppended(uint32_t recno, std::string_view record);

 private:
  DbfFile(std::string path, int fd);
  std::optional<uint32_t> headerCount();
  bool write(std::string_view bytes, uint64_t offset);
  bool writeHeader(uint32_t count, bool withCount);
  void corrupt(const char* what) const;

  std::string path_;
  int fd_;
  std::shared_ptr<const Layout> layout_;  // shared with other opens of that structure
  uint32_t seen_ = 0;
  std::string scratch_;  // an appended record and its end-of-file byte
};

}  // namespace tables
