/*
 * Reads and writes a DBF file with positioned I/O and byte-range locks. Opening takes a shared
 * lock and learns the record layout from the header; after that, records and count come from the
 * file on each call. Writers lock first, append the whole table and update one record, and unlock
 * after their last write.
 */
#include "plain_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace plain {

namespace {

// Locks lie far above the data: the sentinel at 2^62, the lock of record n at 2^62 + n. The file
// lock spans all 32-bit record numbers from 1, so it conflicts with every record lock but not with
// the sentinel that each open Table holds.
constexpr int64_t kSentinel = int64_t{1} << 62;
constexpr int64_t kRecords = 0xFFFFFFFF;

// Low byte first: 2C 01 gives 300. The uint8_t cast keeps bytes from 80 up from being
// sign-extended; size is at most 4.
uint32_t little(std::string_view b, size_t at, size_t size) {
  uint32_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
  return v;
}

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

bool setLock(int fd, short type, int64_t start, int64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  // The lock belongs to this open of the file, not to the process, so two Tables in one process
  // exclude each other too.
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

std::string Record::get(std::string_view name) const {
  for (const auto& [n, v] : fields) {
    if (n == name) return trimmed(v);
  }
  return "";
}

void Record::set(std::string_view name, std::string_view value) {
  for (auto& [n, v] : fields) {
    if (n != name) continue;
    // The width must not change, as encode() joins the values with nothing between them.
    std::string padded(value.substr(0, v.size()));
    padded.resize(v.size(), ' ');  // cut or padded to the field's width
    v = padded;
  }
}

Table::Table(const std::string& path, int patienceMs) : path_(path), patienceMs_(patienceMs) {
  fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  if (!setLock(fd_, F_RDLCK, kSentinel, 1)) throw std::runtime_error(path + " is in exclusive use");
  std::string head = readAt(0, 32);
  headerLength_ = little(head, 8, 2);
  recordLength_ = little(head, 10, 2);
  std::string descriptors = readAt(32, headerLength_ - 32);
  // Byte 0 of a record is the delete mark. Widths of 10 and 5 give offsets 1 and 11 and need a
  // record length of 16.
  uint32_t offset = 1;
  for (size_t at = 0; at + 32 <= descriptors.size() && descriptors[at] != 0x0D; at += 32) {
    std::string name = descriptors.substr(at, 11);
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    uint32_t width = uint8_t(descriptors[at + 16]);
    fields_.push_back({name, offset, width});
    offset += width;
  }
  if (offset != recordLength_) throw std::runtime_error(path + ": fields do not fill the record");
}

Table::~Table() {
  if (fd_ >= 0) close(fd_);
}

uint32_t Table::count() const { return little(readAt(4, 4), 0, 4); }

Record Table::read(uint32_t recno) const {
  // Records count from 1: with a header of 97 bytes and records of 20, record 3 starts at 97 + 2 *
  // 20 = 137.
  std::string bytes = readAt(headerLength_ + uint64_t(recno - 1) * recordLength_, recordLength_);
  Record r;
  r.deleted = bytes[0] == '*';
  for (const Field& f : fields_) r.fields.emplace_back(f.name, bytes.substr(f.offset, f.width));
  return r;
}

Record Table::blank() const {
  Record r;
  for (const Field& f : fields_) r.fields.emplace_back(f.name, std::string(f.width, ' '));
  return r;
}

uint32_t Table::append(const Record& r) {
  if (!lockFile()) return 0;
  uint32_t n = count();
  uint64_t offset = headerLength_ + uint64_t(n) * recordLength_;
  std::string record = encode(r);
  writeAt('*' + record.substr(1) + '\x1A', offset);  // deleted until it is counted
  std::string header = today();
  // Bytes 1 to 3 take the date and 4 to 7 the count, low byte first, in one write.
  for (int i = 0; i < 4; ++i) header += char((n + 1) >> (8 * i));
  writeAt(header, 1);  // the count only once the record is whole
  writeAt(record.substr(0, 1), offset);
  unlock();
  return n + 1;
}

bool Table::lockFile() { return retry(F_WRLCK, kSentinel + 1, kRecords); }

bool Table::lockRecord(uint32_t recno) { return retry(F_WRLCK, kSentinel + recno, 1); }

// A try every millisecond until the lock is had or the patience has run
// out, as the README asks of every writer.
bool Table::retry(short type, int64_t start, int64_t length) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs_);
  while (!setLock(fd_, type, start, length)) {
    // These two mean that another open holds the lock; on any other error waiting would not help.
    if (errno != EAGAIN && errno != EACCES) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Covers the file lock and any record lock, and leaves the sentinel held.
void Table::unlock() { setLock(fd_, F_UNLCK, kSentinel + 1, kRecords); }

std::string Table::encode(const Record& r) const {
  std::string bytes(1, r.deleted ? '*' : ' ');
  for (const auto& field : r.fields) bytes += field.second;
  return bytes;
}

void Table::write(uint32_t recno, const Record& r) {
  writeAt(encode(r), headerLength_ + uint64_t(recno - 1) * recordLength_);
  writeAt(today(), 1);
}

void Table::writeAt(std::string_view bytes, uint64_t offset) {
  if (pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write " + path_);
  }
}

std::string Table::readAt(uint64_t offset, size_t size) const {
  std::string bytes(size, '\0');
  if (pread(fd_, bytes.data(), size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size)) {
    throw std::runtime_error("cannot read " + path_);
  }
  return bytes;
}

std::string Table::today() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return {char(t.tm_year), char(t.tm_mon + 1), char(t.tm_mday)};
}

std::string deleteMarks(const std::string& path) {
  Table table(path);
  std::string marks;
  // The count is read again each round, so records appended meanwhile are included.
  for (uint32_t n = 1; n <= table.count(); ++n) marks += table.read(n).deleted ? '*' : ' ';
  return marks;
}

}  // namespace plain
