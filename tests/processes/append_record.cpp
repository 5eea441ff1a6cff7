// append_record TABLE FIELD=TEXT...: one record appended with the runtime's
// engine as every writer of the system appends one (file lock, append, the
// fields, commit, unlock), in a process of its own that the tests may kill
// at any of its writes. Exit status 0 once the record is written.
#include <cstdio>
#include <string>

#include "platform/error.h"
#include "runtime/tables/workareas.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: append_record TABLE FIELD=TEXT...\n", stderr);
    return 2;
  }
  try {
    if (!tables::useShared(argv[1]) || !tables::fileLock() || !tables::append()) return 1;
    for (int i = 2; i < argc; ++i) {
      std::string arg = argv[i];
      size_t eq = arg.find('=');
      if (eq == std::string::npos) return 2;
      tables::assign(arg.substr(0, eq), arg.substr(eq + 1));
    }
    tables::commitAll();
    tables::unlock();
    tables::closeArea();
  } catch (const platform::RuntimeError& e) {
    std::fprintf(stderr, "append_record: %s\n", e.what());
    return 1;
  }
  return 0;
}
