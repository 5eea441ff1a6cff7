// A fresh shared folder for one test, holding the empty QX1.DBF and QX2.DBF
// that the servers of the test's processes share; removed at the test's end.
#pragma once

#include <fstream>
#include <string>

#include "runtime/tables/shared_tables.h"
#include "support/temp_folder.h"

namespace processes {

class SharedFolder {
 public:
  SharedFolder() {
    for (const auto& t : tables::kSharedTables) tables::createTable(path(std::string(t.fileName)), t.structure);
  }

  std::string path() const { return folder_.path(); }
  std::string path(const std::string& name) const { return folder_.path(name); }
  std::string messages() const { return path("QX2.DBF"); }
  // A file of the folder with exactly these bytes.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

 private:
  testing_support::TempFolder folder_;
};

}  // namespace processes
