// Where a program that names no log writes it: beside its executable when
// the user can write there, else in the user's state folder. Each case runs
// the failing program from its own folder as an ordinary user (a throwaway
// uid when the tests run as root), as an installed program runs.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kit/box_watcher.h"
#include "support/child_process.h"
#include "support/file_text.h"

using testing::HasSubstr;
using testing::Not;
using testing_support::BoxWatcher;
using testing_support::inChild;

namespace fs = std::filesystem;

namespace {

// An id that names no user, so nothing of the machine is its own.
uid_t throwawayId() {
  uid_t id = 61000;
  while (getpwuid(id) != nullptr || getgrgid(id) != nullptr) ++id;
  return id;
}

// The user the program runs as: this one, unless it is root.
uid_t userId() { return geteuid() == 0 ? throwawayId() : geteuid(); }

void giveToUser(const fs::path& p) {
  fs::create_directories(p);
  if (geteuid() == 0 && chown(p.c_str(), userId(), userId()) != 0) FAIL() << "chown " << p;
}

struct Place {
  const char* name;
  bool programFolderOwned;               // the user owns the program's folder
  std::optional<std::string> stateHome;  // XDG_STATE_HOME, below the test folder when it starts with "/"
  const char* log;                       // where the log must be, below the test folder
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class LogPlace : public testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "log_place-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
    // Open to the user, who must reach the program inside.
    fs::permissions(folder_, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec, fs::perm_options::add);
    bin_ = folder_ / "bin";
    fs::create_directories(bin_);
    program_ = bin_ / "open_table_program";
    fs::copy_file(QX_OPEN_TABLE_PROGRAM, program_);
    if (GetParam().programFolderOwned) {
      giveToUser(bin_);
    } else {
      // Root's folder, which an ordinary user cannot write; for a user
      // running the tests, their own folder without write permission.
      fs::permissions(bin_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    home_ = folder_ / "home";
    giveToUser(home_);
    giveToUser(folder_ / "state");
  }
  void TearDown() override {
    fs::permissions(bin_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  // Runs the program as the user; a missing table is its failure.
  testing_support::ChildEnd failOnce() {
    const Place& p = GetParam();
    const std::string table = (folder_ / "missing" / "QX1.DBF").string();
    return inChild([&] {
      setenv("HOME", home_.c_str(), 1);
      unsetenv("XDG_STATE_HOME");
      if (p.stateHome) {
        std::string value = *p.stateHome;
        if (value.starts_with('/')) value = folder_.string() + value;
        setenv("XDG_STATE_HOME", value.c_str(), 1);
      }
      if (geteuid() == 0) {
        uid_t id = userId();
        if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(97);
      }
      execl(program_.c_str(), program_.c_str(), table.c_str(), nullptr);
    });
  }

  fs::path folder_, bin_, program_, home_;
};

TEST_P(LogPlace, ThereAndNowhereElse) {
  const Place& p = GetParam();
  const fs::path log = folder_ / p.log;

  for (int run = 1; run <= 2; ++run) {
    auto end = failOnce();
    ASSERT_TRUE(end.exitedWith(0)) << end.status << end.errors;
    const std::string box = BoxWatcher::boxLine("Runtime Error", "Error DBF/1021  Open error: ");
    EXPECT_THAT(end.errors, HasSubstr(box.substr(0, box.find("[/box]"))));
    EXPECT_THAT(end.errors, Not(HasSubstr("Can`t open errorlog file")));
  }
  // Made by the first failure, appended to by the second.
  const std::string text = testing_support::fileText(log);
  EXPECT_EQ(testing_support::occurrences(text, "Runtime Errorlog File<br></H1>"), 1u) << log;
  EXPECT_EQ(testing_support::occurrences(text, "</BODY></HTML>"), 2u) << log;
  if (!p.programFolderOwned) {
    EXPECT_FALSE(fs::exists(bin_ / "ErrorLog.htm"));
    EXPECT_EQ(fs::status(log.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogPlace,
    testing::Values(Place{"OwnFolder", true, "/state", "bin/ErrorLog.htm"},
                    Place{"StateHome", false, "/state", "state/telmo/ErrorLog.htm"},
                    Place{"NoStateHome", false, std::nullopt, "home/.local/state/telmo/ErrorLog.htm"},
                    Place{"RelativeStateHome", false, "state", "home/.local/state/telmo/ErrorLog.htm"}),
    [](const testing::TestParamInfo<Place>& c) { return c.param.name; });

}  // namespace
