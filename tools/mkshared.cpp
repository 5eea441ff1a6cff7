// mkshared FOLDER: creates the empty shared tables QX1.DBF and QX2.DBF in
// FOLDER. The system never creates them itself. A table that exists already
// is left as it is (it may hold messages), and the exit status is then 1.
#include <iostream>
#include <string>

#include "platform/error.h"
#include "runtime/tables/shared_tables.h"

namespace {

constexpr int kOsFileExists = 80;

bool create(const std::string& path, tables::Structure structure) {
  try {
    tables::createTable(path, structure);
    std::cout << "created " << path << "\n";
    return true;
  } catch (const platform::RuntimeError& e) {
    if (e.error().osCode == kOsFileExists) {
      std::cerr << "mkshared: " << path << " exists, left as it is\n";
    } else {
      std::cerr << "mkshared: " << e.what() << " (OS code " << e.error().osCode << ")\n";
    }
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkshared FOLDER\n";
    return 2;
  }
  std::string folder = argv[1];
  bool ok = true;
  for (const tables::SharedTable& t : tables::kSharedTables) {
    ok = create(folder + "/" + std::string(t.fileName), t.structure) && ok;
  }
  return ok ? 0 : 1;
}
