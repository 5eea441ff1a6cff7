// Which mounts keep the contract that processes sharing a table rely on: a
// lock excludes every other open, and a reader sees what a writer wrote
// before it unlocked. A local disk keeps it. A GlusterFS mount keeps the
// locks, which its servers hold for every client, but its client caches
// writes, headers, file sizes and names: with Gluster's defaults, writers
// on two mounts lose appends that each of them saw succeed, and readers see
// old counts and torn records. Such a mount is refused unless its client
// runs with those caches off.
//
// The GlusterFS client describes itself under the root of its mount:
// MOUNT/.meta/cmdline holds its command line, with the mount options, and
// MOUNT/.meta/graphs/active/ lists the translators it has loaded, such as
// VOLUME-write-behind while the volume's performance.write-behind is on.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tables::mounts {

// "" when the table at `path` may be shared; otherwise what the mount of its
// folder lacks, naming each missing setting. The folder of each path is
// looked at once, and each mount once, and the verdicts are kept: an open
// costs a look-up of its path. So a folder mounted anew while the process
// runs keeps the verdict of the mount it had.
const std::string& unsafe(const std::string& path);

struct GlusterMount {
  std::string root;    // where it is mounted; "" when the device is no such mount
  std::string volume;  // the volume's name, which its translators' names begin with
};

// The GlusterFS mount of device `dev`, from the text of /proc/self/mountinfo.
GlusterMount glusterMount(std::string_view mountinfo, dev_t dev);

// The settings that the client mounted there runs without, each written as
// it is set ("direct-io-mode=enable", "performance.write-behind off").
std::vector<std::string> missingSettings(const GlusterMount& mount);

}  // namespace tables::mounts
