#include "runtime/tables/mounts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unordered_map>

namespace tables::mounts {

namespace {

bool enabled(std::string_view v) { return v == "enable" || v == "on" || v == "yes" || v == "true" || v == "1"; }

bool zero(std::string_view v) {
  double d = 1;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  return ec == std::errc() && end == v.data() + v.size() && d == 0;
}

// Options of the client's command line, --NAME=VALUE, that a mount sets.
struct MountOption {
  std::string_view name;
  std::string_view byDefault;  // the value when the option is not given
  bool (*holds)(std::string_view value);
  std::string_view setting;    // as a mount option writes it
};

constexpr MountOption kMountOptions[] = {
    // Without it the kernel's page cache serves a reader that keeps the
    // table open the bytes it read before, not what another client wrote.
    {"direct-io-mode", "auto", enabled, "direct-io-mode=enable"},
    // Without these the kernel trusts a file's size and names for a second:
    // a reader counts records the file does not show it yet, or misses a
    // table made on another client.
    {"attribute-timeout", "1", zero, "attribute-timeout=0"},
    {"entry-timeout", "1", zero, "entry-timeout=0"},
    {"negative-timeout", "0", zero, "negative-timeout=0"},
};

// Translators of the client that a volume option loads, VOLUME-NAME.
struct Translator {
  std::string_view name;
  std::string_view setting;  // the volume option that leaves it out
};

constexpr Translator kCaches[] = {
    // Acknowledges a write before the server has it: appends are lost.
    {"write-behind", "performance.write-behind off"},
    // Serves a small file's first bytes from its cache: an old header.
    {"quick-read", "performance.quick-read off"},
    // Serve reads from what they read before or ahead.
    {"io-cache", "performance.io-cache off"},
    {"read-ahead", "performance.read-ahead off"},
    // Keeps sizes and other attributes: stale counts.
    {"md-cache", "performance.stat-prefetch off"},
    // Answers an open before the server has opened the file.
    {"open-behind", "performance.open-behind off"},
};

std::string readAll(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// mountinfo writes a blank, a tab, a line break and a backslash in a path
// as \ and three octal digits.
std::string unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      int code = 0;
      auto [end, ec] = std::from_chars(field.data() + i + 1, field.data() + i + 4, code, 8);
      if (ec == std::errc() && end == field.data() + i + 4) {
        out += static_cast<char>(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The option's value on the client's command line; its default when the
// command line does not give it.
std::string_view optionValue(const std::vector<std::string_view>& args, const MountOption& option) {
  std::string_view value = option.byDefault;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (!a.starts_with("--") || a.substr(2, option.name.size()) != option.name) continue;
    std::string_view rest = a.substr(2 + option.name.size());
    if (rest.starts_with("=")) {
      value = rest.substr(1);
    } else if (rest.empty() && i + 1 < args.size()) {
      value = args[++i];
    }
  }
  return value;
}

// The words of the client's description of its command line, a JSON object
// whose one text holds it: quotes and blanks separate them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find_first_not_of(" \t\r\n\"", at);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t\r\n\"", start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    at = end;
  }
  return out;
}

// The folder a table's path lies in.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string verdict(dev_t dev) {
  bool ok = false;
  GlusterMount mount = glusterMount(readAll("/proc/self/mountinfo", ok), dev);
  if (mount.root.empty()) return "";
  std::vector<std::string> missing = missingSettings(mount);
  if (missing.empty()) return "";
  std::string text = "GlusterFS mount " + mount.root + " lacks ";
  for (size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
  return text;
}

}  // namespace

const std::string& unsafe(const std::string& path) {
  static const std::string kNone;
  static std::map<dev_t, std::string> byMount;
  static std::unordered_map<std::string, const std::string*> byPath;
  auto known = byPath.find(path);
  if (known != byPath.end()) return *known->second;
  // A folder that is not there is left to the open or create to report.
  struct stat st;
  if (stat(folderOf(path).c_str(), &st) != 0) return kNone;
  auto mount = byMount.find(st.st_dev);
  if (mount == byMount.end()) mount = byMount.emplace(st.st_dev, verdict(st.st_dev)).first;
  return *byPath.emplace(path, &mount->second).first->second;
}

GlusterMount glusterMount(std::string_view mountinfo, dev_t dev) {
  // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [TAGS...] - TYPE SOURCE ...
  const std::string device = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::istringstream lines{std::string(mountinfo)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<std::string> fields{std::istream_iterator<std::string>(in), {}};
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size() || fields[2] != device || fields[dash + 1] != "fuse.glusterfs") continue;
    // The source is HOST:/VOLUME, or HOST:/VOLUME/FOLDER for a folder of it.
    std::string_view source = fields[dash + 2];
    source = source.substr(source.rfind(':') + 1);
    source.remove_prefix(std::min(source.size(), source.find_first_not_of('/')));
    return {unescaped(fields[4]), std::string(source.substr(0, source.find('/')))};
  }
  return {};
}

std::vector<std::string> missingSettings(const GlusterMount& mount) {
  const std::string meta = mount.root + "/.meta";
  bool readable = false;
  const std::string cmdline = readAll(meta + "/cmdline", readable);
  std::error_code ec;
  std::filesystem::directory_iterator graph(meta + "/graphs/active", ec);
  if (!readable || ec) return {"its client's description of itself (" + meta + ")"};
  std::vector<std::string> missing;
  const std::vector<std::string_view> args = words(cmdline);
  for (const MountOption& o : kMountOptions) {
    if (!o.holds(optionValue(args, o))) missing.emplace_back(o.setting);
  }
  std::vector<std::string> loaded;
  for (const auto& entry : graph) loaded.push_back(entry.path().filename().string());
  for (const Translator& t : kCaches) {
    const std::string name = mount.volume + "-" + std::string(t.name);
    if (std::find(loaded.begin(), loaded.end(), name) != loaded.end()) missing.emplace_back(t.setting);
  }
  return missing;
}

}  // namespace tables::mounts
