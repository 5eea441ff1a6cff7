// Which mounts a table may be shared on: a GlusterFS mount is found among
// the process's mounts, and its client's description of itself tells which
// of the settings that keep the tables' contract it runs without. The real
// volume's mounts are tried by the tests between processes on a volume.
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "runtime/tables/mounts.h"
#include "tables_fixture.h"

namespace tables_test {
namespace {

using tables::mounts::GlusterMount;

TEST(Mounts, GlusterMountsAreFoundByTheirDevice) {
  const std::string mountinfo =
      "32 2 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "50 32 0:44 / /srv/qx\\040share rw,relatime shared:7 - fuse.glusterfs vm:/qxshare rw,allow_other\n"
      "51 32 0:45 / /mnt/ssh rw,relatime - fuse.sshfs me@there:/home rw\n"
      "52 32 0:46 / /mnt/sub rw - fuse.glusterfs [::1]:/vol/sub rw\n"
      "53 32 0:47 / /mnt/bare rw - fuse.glusterfs vm:plain rw\n";
  struct Case {
    dev_t dev;
    std::string root, volume;
  } cases[] = {
      {makedev(254, 0), "", ""},  // a local disk
      {makedev(0, 44), "/srv/qx share", "qxshare"},
      {makedev(0, 45), "", ""},  // FUSE, but not GlusterFS
      {makedev(0, 46), "/mnt/sub", "vol"},
      {makedev(0, 47), "/mnt/bare", "plain"},
      {makedev(0, 99), "", ""},  // no mount of the process
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    GlusterMount m = tables::mounts::glusterMount(mountinfo, c.dev);
    EXPECT_EQ(m.root, c.root);
    EXPECT_EQ(m.volume, c.volume);
  }
}

// A client's description of itself in a scratch folder, as MOUNT/.meta
// lays it out.
class MountMeta : public TablesTest {
 protected:
  GlusterMount describe(const std::string& options, std::initializer_list<const char*> translators) {
    const std::string root = path("mount");
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/.meta/graphs/active");
    std::ofstream(root + "/.meta/cmdline") << "{ \n  \"Cmdlinestr\": \"/usr/sbin/glusterfs --log-file=/l.log " << options
                                           << " --process-name fuse --volfile-server=vm --volfile-id=/qx " << root
                                           << "\"\n}";
    for (const char* t : {"meta-autoload", "qx", "qx-client-0", "qx-dht", "qx-io-threads", "top", "volfile"}) {
      std::filesystem::create_directory(root + "/.meta/graphs/active/" + t);
    }
    for (const char* t : translators) std::filesystem::create_directory(root + "/.meta/graphs/active/" + t);
    return {root, "qx"};
  }
};

TEST_F(MountMeta, EachMissingSettingIsNamed) {
  const std::string kSettings = "--direct-io-mode=enable --attribute-timeout=0 --entry-timeout=0 --negative-timeout=0";
  struct Case {
    std::string options;
    std::initializer_list<const char*> translators;
    std::vector<std::string> missing;
  } cases[] = {
      {kSettings, {}, {}},
      {"--direct-io-mode=on --attribute-timeout 0.0 --entry-timeout=0", {}, {}},  // other spellings
      // Gluster's defaults.
      {"",
       {"qx-md-cache", "qx-open-behind", "qx-quick-read", "qx-write-behind"},
       {"direct-io-mode=enable", "attribute-timeout=0", "entry-timeout=0", "performance.write-behind off",
        "performance.quick-read off", "performance.stat-prefetch off", "performance.open-behind off"}},
      {"--direct-io-mode=disable --attribute-timeout=0 --entry-timeout=0", {}, {"direct-io-mode=enable"}},
      {"--direct-io-mode=enable --attribute-timeout=1 --entry-timeout=0", {}, {"attribute-timeout=0"}},
      {kSettings + " --negative-timeout=5", {}, {"negative-timeout=0"}},  // the last one given counts
      {kSettings, {"qx-io-cache", "qx-read-ahead"}, {"performance.io-cache off", "performance.read-ahead off"}},
      {kSettings, {"other-write-behind"}, {}},  // not a translator of this volume
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(tables::mounts::missingSettings(describe(c.options, c.translators)), c.missing);
  }
}

TEST_F(MountMeta, AClientThatDoesNotDescribeItselfIsNotTrusted) {
  std::filesystem::create_directories(path("bare"));
  std::vector<std::string> missing = tables::mounts::missingSettings({path("bare"), "qx"});
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find(path("bare") + "/.meta"), std::string::npos) << missing[0];
}

TEST(Mounts, LocalDisksAreSafe) {
  EXPECT_EQ(tables::mounts::unsafe(testing::TempDir() + "/QX2.DBF"), "");
  EXPECT_EQ(tables::mounts::unsafe("QX2.DBF"), "") << "in the current folder";
}

}  // namespace
}  // namespace tables_test
