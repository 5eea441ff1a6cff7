// A fresh shared folder for one test, holding the empty QX1.DBF and QX2.DBF
// that the servers of the test's processes share; removed at the test's end.
// Named after the test and the test program's process, so that runs of the
// suite from several build folders at once never share one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/tables/shared_tables.h"

namespace processes {

class SharedFolder {
 public:
  SharedFolder()
      : dir_(std::filesystem::path(testing::TempDir()) /
             ("processes_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const auto& t : tables::kSharedTables) tables::createTable(path(std::string(t.fileName)), t.structure);
  }
  ~SharedFolder() { std::filesystem::remove_all(dir_); }
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  std::string path() const { return dir_.string(); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string messages() const { return path("QX2.DBF"); }
  // A file of the folder with exactly these bytes.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace processes
