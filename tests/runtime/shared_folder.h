// A runtime test with a shared folder of its own holding empty QX1.DBF and
// QX2.DBF, and a child process that holds a table's file lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "fixture.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"
#include "tables_fixture.h"

namespace testing_support {

class SharedFolderTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "shared-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    for (const auto& t : tables::kSharedTables) tables::createTable(dir_ + "/" + std::string(t.fileName), t.structure);
  }
  void TearDown() override {
    tables::closeAll();
    tables::selectArea(1);
    std::filesystem::remove_all(dir_);
    RuntimeTest::TearDown();
  }
  std::string dir_;
};

// Another process holding the file lock of a table for as long as this
// lives, or, given a time, only for that long. Made while this process has
// no table open (the child would share the open and its locks).
class LockHolder {
 public:
  explicit LockHolder(const std::string& table, std::chrono::milliseconds holdFor = {}) {
    child_ = tables_test::spawn([&] {
      tables::selectFreeArea();
      if (!tables::useShared(table) || !tables::fileLock()) return 1;
      locked_.send();
      if (holdFor.count() > 0) {
        usleep(static_cast<useconds_t>(holdFor.count() * 1000));
        tables::unlock();
      }
      done_.wait();
      return 0;
    });
    held_ = locked_.wait();
  }
  ~LockHolder() { release(); }
  bool held() const { return held_; }
  // Ends the child; its exit status (0 when it held the lock throughout).
  int release() {
    if (child_ > 0) {
      done_.send();
      status_ = tables_test::join(child_);
      child_ = 0;
    }
    return status_;
  }

 private:
  tables_test::Pipe locked_, done_;
  pid_t child_ = 0;
  bool held_ = false;
  int status_ = -1;
};

}  // namespace testing_support
