// The table engine on arbitrary bytes as a table file: open it, read every
// field of every record, then append a record and fill its fields. A
// malformed file raises through the handler and is never read out of
// bounds.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "runtime/tables/dbf_file.h"
#include "runtime/tables/table.h"
#include "scratch_folder.h"

using namespace tables;

namespace {

std::string tablePath() { return fuzzing::scratchFolder() + "/FUZZ.DBF"; }

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  bool whole = ::write(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return whole;
}

// The field names as the file states them: the table is read by them.
std::vector<Field> fieldsOf(const std::string& path) {
  std::unique_ptr<DbfFile> file = DbfFile::open(path);
  return file ? file->layout().fields : std::vector<Field>{};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::makeScratchFolder("table_fuzzer");
  platform::installErrorHandler([](const platform::Error&) { return platform::Value(); }, "FUZZ");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = tablePath();
  if (!writeFile(path, data, size)) std::abort();
  std::vector<Field> fields = fieldsOf(path);
  std::unique_ptr<Table> table = Table::open(path);
  if (!table) return 0;
  double count = table->recordCount();
  for (double recno = 1; recno <= count; ++recno) {
    table->go(recno);
    for (const Field& f : fields) table->read(f.name);
  }
  if (table->append()) {
    for (const Field& f : fields) table->assign(f.name, std::string(f.width + 1, 'x'));
    table->commit();
  }
  table->close();
  return 0;
}
