// What the table tests share: a scratch folder, child processes, pipes
// between them and a handler that records the errors it is given.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "runtime/tables/dbf_file.h"
#include "runtime/tables/workareas.h"

namespace tables_test {

// A small table the tests break and read byte by byte.
inline constexpr tables::FieldSpec kNotes[] = {{"NAME", 5}, {"NOTE", 8}};
inline constexpr size_t kNotesHeader = 32 + 2 * 32 + 1;
inline constexpr size_t kNotesRecord = 1 + 5 + 8;

// One-byte messages between processes. A wait gives up after a few seconds,
// so a child that died cannot hang the test.
class Pipe {
 public:
  Pipe() {
    if (pipe(fd_) != 0) std::abort();
  }
  ~Pipe() {
    close(fd_[0]);
    close(fd_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void send(int count = 1) {
    for (int i = 0; i < count; ++i) {
      if (write(fd_[1], "x", 1) != 1) std::abort();
    }
  }
  bool wait(int timeoutMs = 20000) {
    struct pollfd p = {fd_[0], POLLIN, 0};
    char c;
    return poll(&p, 1, timeoutMs) == 1 && read(fd_[0], &c, 1) == 1;
  }

 private:
  int fd_[2];
};

// Runs body in a child that ends with _exit(its result); a run-time error
// is printed and ends it with 99. Fork only while this process has no table
// open: the child would share the open, and its locks, with the parent.
template <class Body>
pid_t spawn(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (const platform::RuntimeError& e) {
      fprintf(stderr, "child %d: %s\n", getpid(), e.what());
    } catch (...) {
    }
    _exit(code);
  }
  return pid;
}

// The child's exit status, or -1 when it did not exit normally.
inline int join(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Records every error and lets it take its default.
class RecordingHandler {
 public:
  RecordingHandler() {
    platform::installErrorHandler(
        [this](const platform::Error& e) {
          errors.push_back(e);
          return platform::Value(false);
        },
        "TEST");
  }
  ~RecordingHandler() { platform::removeErrorHandler(); }
  std::vector<platform::Error> errors;
};

// The error that the action raises with no handler installed; genCode 0
// when it raises none.
template <class Action>
platform::Error errorOf(Action action) {
  try {
    action();
  } catch (const platform::RuntimeError& e) {
    return e.error();
  }
  return {};
}

// A scratch folder per test; every area is closed after the test.
class TablesTest : public ::testing::Test {
 protected:
  TablesTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tables-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~TablesTest() override {
    tables::closeAll();
    tables::selectArea(1);
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string makeTable(const std::string& name, tables::Structure structure) const {
    tables::createTable(path(name), structure);
    return path(name);
  }
  // The same, with one record for each text in the first field, closed again.
  std::string makeTable(const std::string& name, tables::Structure structure,
                        std::initializer_list<const char*> texts) const {
    std::string table = makeTable(name, structure);
    EXPECT_TRUE(tables::useShared(table) && tables::fileLock());
    for (const char* text : texts) {
      EXPECT_TRUE(tables::append());
      tables::assign(structure[0].name, text);
    }
    tables::closeArea();
    return table;
  }
  // Opens the table in the lowest free area.
  static void openFree(const std::string& table) {
    tables::selectFreeArea();
    ASSERT_TRUE(tables::useShared(table));
  }

 private:
  std::string dir_;
};

}  // namespace tables_test
