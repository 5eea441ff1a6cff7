// A fresh folder for one test, removed at its end. Its name is the test's,
// so that a death test's child, which runs the test again, finds the same
// folder, and the test program's, so that suites run at once from several
// build folders never share one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

class TempFolder {
public:
  TempFolder()
      : dir_(std::filesystem::path(testing::TempDir()) /
             (std::string(testing::UnitTest::GetInstance()
                              ->current_test_info()
                              ->name()) +
              "-" +
              std::to_string(std::hash<std::string>{}(
                  std::filesystem::read_symlink("/proc/self/exe").string())))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TempFolder() { std::filesystem::remove_all(dir_); }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  std::string path() const { return dir_.string(); }
  std::string path(const std::string &name) const {
    return (dir_ / name).string();
  }

private:
  std::filesystem::path dir_;
};

} // namespace testing_support
