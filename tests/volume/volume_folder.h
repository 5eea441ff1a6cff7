// A test's own folder on the volume that scripts/volume.sh started, whose
// folder QX_VOLUME names: the same folder seen through each of the two
// mounts of the volume kept with the settings, and on its brick, where a
// reader that is no client of the volume finds the files as the servers of
// the volume keep them. The folder holds the empty shared tables. The volume
// kept with Gluster's defaults has its mount and brick too. Without
// QX_VOLUME the test is skipped.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/tables/shared_tables.h"

namespace volume {

class VolumeTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* volume = std::getenv("QX_VOLUME");
    if (!volume) GTEST_SKIP() << "no volume: scripts/volume.sh run starts one";
    volume_ = volume;
    name_ = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid());
    std::replace(name_.begin(), name_.end(), '/', '-');
    for (const char* mount : {"a", "plain"}) std::filesystem::create_directories(in(mount));
    for (const auto& t : tables::kSharedTables) tables::createTable(a(std::string(t.fileName)), t.structure);
  }
  void TearDown() override {
    if (volume_.empty()) return;
    for (const char* mount : {"a", "plain"}) std::filesystem::remove_all(in(mount));
  }

  // The test's folder as a client of the volume sees it through mount a or
  // b, or as the brick holds it.
  std::string a(const std::string& file = "") const { return in("a", file); }
  std::string b(const std::string& file = "") const { return in("b", file); }
  std::string brick(const std::string& file = "") const { return in("brick", file); }
  // The same on the volume with Gluster's defaults.
  std::string plain(const std::string& file = "") const { return in("plain", file); }
  std::string plainBrick(const std::string& file = "") const { return in("plain-brick", file); }

 private:
  std::string in(const std::string& mount, const std::string& file = "") const {
    return volume_ + "/" + mount + "/" + name_ + (file.empty() ? "" : "/" + file);
  }
  std::string volume_, name_;
};

}  // namespace volume
