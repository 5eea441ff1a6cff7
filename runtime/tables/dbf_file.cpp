#include "runtime/tables/dbf_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/text.h"
#include "runtime/tables/locks.h"
#include "runtime/tables/mounts.h"
#include "runtime/tables/table_error.h"

namespace tables {

namespace {

constexpr size_t kCountOffset = 4;
constexpr size_t kHeaderLengthOffset = 8;
constexpr size_t kRecordLengthOffset = 10;
constexpr size_t kTypeOffset = 11;
constexpr size_t kWidthOffset = 16;
constexpr uint32_t kMaxHeaderLength = 0xFFFF;
constexpr size_t kUsualHeader = 512;  // room for 14 fields

uint32_t le(std::string_view bytes, size_t at, size_t size) {
  uint32_t v = 0;
  for (size_t i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void putLe(std::string& bytes, size_t at, uint32_t v, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Years since 1900, month, day: the header's date of last update.
void putToday(std::string& bytes, size_t at) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  bytes[at] = static_cast<char>(t.tm_year);
  bytes[at + 1] = static_cast<char>(t.tm_mon + 1);
  bytes[at + 2] = static_cast<char>(t.tm_mday);
}

bool sameName(std::string_view stored, std::string_view given) {
  given = platform::trimmed(given);
  return stored.size() == given.size() &&
         std::equal(stored.begin(), stored.end(), given.begin(),
                    [](char a, char b) { return a == platform::upper(b); });
}

// The type byte is not looked at: every field is read and written as its
// bytes, so a field another program declared otherwise still passes through.
const char* parseFields(std::string_view header, Layout& layout) {
  uint32_t offset = 1;
  size_t at = kHeaderSize;
  for (; at < layout.headerLength && header[at] != kTerminator; at += kDescriptorSize) {
    if (at + kDescriptorSize > layout.headerLength) return "field descriptors run past the header";
    std::string_view name = header.substr(at, kNameSize);
    name = name.substr(0, name.find('\0'));
    uint32_t width = static_cast<unsigned char>(header[at + kWidthOffset]);
    if (width == 0) return "field of no width";
    layout.fields.push_back({platform::upper(platform::trimmedRight(name)), offset, width});
    offset += width;
  }
  if (at >= layout.headerLength) return "field descriptors without terminator";
  if (layout.fields.empty()) return "table without fields";
  if (offset != layout.recordLength) return "record length disagrees with the fields";
  return nullptr;
}

// Reads up to `size` bytes from the start of the file.
std::string readStart(int fd, size_t size) {
  std::string bytes(size, '\0');
  ssize_t n = pread(fd, bytes.data(), size, 0);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

// The file's first bytes: the whole header when the file holds it. Fewer
// when the file is shorter, which the layout's checks then report. One read
// takes the usual header whole: a shared table is opened for every poll.
std::string readHeader(int fd) {
  std::string bytes = readStart(fd, kUsualHeader);
  if (bytes.size() < kHeaderSize) return bytes;
  size_t length = std::max<size_t>(kHeaderSize, le(bytes, kHeaderLengthOffset, 2));
  if (length <= bytes.size()) {
    bytes.resize(length);
    return bytes;
  }
  return bytes.size() < kUsualHeader ? bytes : readStart(fd, length);
}

// The file's size; 0 when it is no regular file. A seek to the end tells
// it at half the cost of fstat, and pread and pwrite ignore the offset.
uint64_t sizeOf(int fd) {
  off_t end = lseek(fd, 0, SEEK_END);
  return end > 0 ? static_cast<uint64_t>(end) : 0;
}

// What is wrong with the header's count for a file of that size, or nullptr.
const char* countFault(std::string_view header, uint64_t fileSize, const Layout& layout) {
  uint32_t count = le(header, kCountOffset, 4);
  return layout.dataEnd(count) > fileSize ? "record count beyond the end of the file" : nullptr;
}

// A table on a mount that would lose its writes is neither made nor
// opened: true, with the fault raised, when the table's folder is on one.
bool onUnsafeMount(const std::string& path, int genCode) {
  const std::string& lacks = mounts::unsafe(path);
  if (lacks.empty()) return false;
  const bool opening = genCode == platform::EG_OPEN;
  raiseFault({genCode, std::string(opening ? "Open error: " : "Create error: ") + lacks, path, {}, 0, opening});
  return true;
}

}  // namespace

const Field* Layout::find(std::string_view name) const {
  for (const Field& f : fields) {
    if (sameName(f.name, name)) return &f;
  }
  return nullptr;
}

const char* parseLayout(std::string_view header, uint64_t fileSize, Layout& layout) {
  if (header.empty() || static_cast<uint8_t>(header[0]) != kVersion) return "not a dBase III table";
  if (header.size() < kHeaderSize) return "header truncated";
  layout = Layout{};
  layout.headerLength = le(header, kHeaderLengthOffset, 2);
  layout.recordLength = le(header, kRecordLengthOffset, 2);
  if (layout.headerLength < kHeaderSize + 1) return "header length too small";
  if (layout.headerLength > fileSize || header.size() < layout.headerLength) return "header truncated";
  if (const char* fault = parseFields(header, layout)) return fault;
  return countFault(header, fileSize, layout);
}

namespace {

// A shared table is opened for every poll and send, and its structure never
// changes: the layout of the last header parsed serves again for a header
// of the same bytes, its date and count aside. One entry, so that a stream
// of other tables costs no memory.
std::shared_ptr<const Layout> layoutOf(std::string_view header, uint64_t fileSize, const char*& fault) {
  constexpr size_t kStructure = kCountOffset + 4;  // what follows the date and count
  static std::string lastHeader;
  static std::shared_ptr<const Layout> last;
  if (last && header.size() == lastHeader.size() && header[0] == lastHeader[0] &&
      header.substr(kStructure) == std::string_view(lastHeader).substr(kStructure)) {
    fault = last->headerLength > fileSize ? "header truncated" : countFault(header, fileSize, *last);
    return fault ? nullptr : last;
  }
  auto layout = std::make_shared<Layout>();
  fault = parseLayout(header, fileSize, *layout);
  if (fault) return nullptr;
  lastHeader.assign(header);
  last = layout;
  return layout;
}

}  // namespace

void createTable(const std::string& path, Structure structure) {
  uint64_t recordLength = 1;
  for (const FieldSpec& f : structure) {
    if (f.name.empty() || f.name.size() >= kNameSize || f.width == 0) {
      raiseFault({platform::EG_CREATE, "Bad field in structure", path, f.name});
      return;
    }
    recordLength += f.width;
  }
  uint64_t headerLength = kHeaderSize + kDescriptorSize * structure.size() + 1;
  if (structure.empty() || headerLength > kMaxHeaderLength || recordLength > 0xFFFF) {
    raiseFault({platform::EG_CREATE, "Bad structure", path});
    return;
  }
  std::string bytes(headerLength + 1, '\0');
  bytes[0] = static_cast<char>(kVersion);
  putToday(bytes, 1);
  putLe(bytes, kHeaderLengthOffset, static_cast<uint32_t>(headerLength), 2);
  putLe(bytes, kRecordLengthOffset, static_cast<uint32_t>(recordLength), 2);
  size_t at = kHeaderSize;
  for (const FieldSpec& f : structure) {
    bytes.replace(at, f.name.size(), f.name);
    bytes[at + kTypeOffset] = 'C';
    bytes[at + kWidthOffset] = static_cast<char>(f.width);
    at += kDescriptorSize;
  }
  bytes[at] = kTerminator;
  bytes[at + 1] = kEndOfFile;

  if (onUnsafeMount(path, platform::EG_CREATE)) return;
  // Others get no access: whoever reads the message table reads every
  // message, and whoever writes it writes in any server's name. The share's
  // group is what lets the system's processes in.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  if (fd < 0) {
    raiseFault({platform::EG_CREATE, "Create error", path, {}, osCodeOf(errno)});
    return;
  }
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  int err = errno;
  ::close(fd);
  if (!written) {
    unlink(path.c_str());  // a half-made table would stop the next attempt
    raiseFault({platform::EG_WRITE, "Write error", path, {}, osCodeOf(err)});
  }
}

std::unique_ptr<DbfFile> DbfFile::open(const std::string& path) {
  if (onUnsafeMount(path, platform::EG_OPEN)) return nullptr;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    raiseFault({platform::EG_OPEN, "Open error", path, {}, osCodeOf(errno), true});
    return nullptr;
  }
  // Owned from here, so every way out closes it and drops its locks.
  std::unique_ptr<DbfFile> file(new DbfFile(path, fd));
  if (int err = locks::holdShared(fd)) {
    bool conflict = err == EAGAIN || err == EACCES;
    raiseFault({platform::EG_OPEN, "Open error", path, {},
                conflict ? platform::kOsSharingViolation : osCodeOf(err), true});
    return nullptr;
  }
  // The header before the size: a writer grows the file before it counts
  // the new record, so a size taken after the count covers it.
  std::string header = readHeader(fd);
  uint64_t size = sizeOf(fd);
  const char* fault = nullptr;
  file->layout_ = layoutOf(header, size, fault);
  if (fault) {
    file->corrupt(fault);
    return nullptr;
  }
  file->seen_ = le(header, kCountOffset, 4);  // checked against the size just now
  return file;
}

DbfFile::DbfFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

DbfFile::~DbfFile() { ::close(fd_); }

void DbfFile::corrupt(const char* what) const {
  raiseFault({platform::EG_CORRUPTION, std::string("Corruption detected: ") + what, path_});
}

// The count with the header and record lengths that follow it, in one read.
// Lengths other than the layout's mean another program rewrote the header
// in place (adding a field, say): this open's offsets no longer fit the file.
std::optional<uint32_t> DbfFile::headerCount() {
  char bytes[kRecordLengthOffset + 2 - kCountOffset];
  if (pread(fd_, bytes, sizeof bytes, kCountOffset) != sizeof bytes) {
    corrupt("header truncated");
    return std::nullopt;
  }
  std::string_view b(bytes, sizeof bytes);
  if (le(b, kHeaderLengthOffset - kCountOffset, 2) != layout_->headerLength ||
      le(b, kRecordLengthOffset - kCountOffset, 2) != layout_->recordLength) {
    corrupt("structure changed");
    return std::nullopt;
  }
  return le(b, 0, 4);
}

uint32_t DbfFile::count() {
  // A reader takes no lock, so it may meet a writer's header update half-way
  // and see a figure the file does not hold; a second look settles it. Only
  // a figure above one already seen needs the size: the file never shrinks.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::optional<uint32_t> count = headerCount();
    if (!count) return seen_;
    if (*count <= seen_) return seen_;
    if (layout_->dataEnd(*count) <= sizeOf(fd_)) return seen_ = *count;
  }
  corrupt("record count beyond the end of the file");
  return seen_;
}

std::optional<uint32_t> DbfFile::lockedCount() {
  std::optional<uint32_t> count = headerCount();
  if (count && layout_->dataEnd(*count) > sizeOf(fd_)) {
    corrupt("record count beyond the end of the file");
    count.reset();
  }
  if (count) seen_ = *count;
  return count;
}

bool DbfFile::readLocked(uint32_t recno, std::string& record) {
  std::optional<uint32_t> count = headerCount();
  if (count && recno <= *count) return readRecord(recno, record);
  if (count) corrupt("record beyond the record count");
  record = layout_->blankRecord();
  return false;
}

// A read may return less than was asked (a network file system splits long
// reads); it goes on from there, as a write does.
bool DbfFile::readRecords(uint32_t first, uint32_t n, std::string& bytes) {
  bytes.resize(size_t{n} * layout_->recordLength);
  uint64_t offset = layout_->recordOffset(first);
  for (size_t done = 0; done < bytes.size();) {
    ssize_t got = pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got <= 0) {
      int err = errno;
      bytes.assign(bytes.size(), kLive);  // blank records
      if (got < 0) {
        raiseFault({platform::EG_READ, "Read error", path_, {}, osCodeOf(err)});
      } else {
        corrupt("record truncated");
      }
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

bool DbfFile::write(std::string_view bytes, uint64_t offset) {
  while (!bytes.empty()) {
    ssize_t n = pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n <= 0) {
      raiseFault({platform::EG_WRITE, "Write error", path_, {}, osCodeOf(n < 0 ? errno : ENOSPC)});
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool DbfFile::writeHeader(uint32_t count, bool withCount) {
  std::string bytes(kCountOffset + 4, '\0');
  putToday(bytes, 1);
  putLe(bytes, kCountOffset, count, 4);
  return write(std::string_view(bytes).substr(1, withCount ? 7 : 3), 1);
}

bool DbfFile::writeRecord(uint32_t recno, std::string_view record) {
  return write(record, layout_->recordOffset(recno)) && writeHeader(0, false);
}

// Three writes, so that a writer killed between any two leaves no live record
// that the count leaves out: a reader that reads to the end byte, whatever
// the count, sees the record deleted until the count includes it.
bool DbfFile::writeAppended(uint32_t recno, std::string_view record) {
  const uint64_t offset = layout_->recordOffset(recno);
  scratch_.assign(record);
  scratch_[0] = kDeleted;
  scratch_.push_back(kEndOfFile);
  if (!write(scratch_, offset) || !writeHeader(recno, true)) return false;
  seen_ = std::max(seen_, recno);
  return record[0] == kDeleted || write(record.substr(0, 1), offset);
}

}  // namespace tables
