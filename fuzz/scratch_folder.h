// A folder of a fuzz target's own for the whole run, removed when it ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

inline std::string& scratchFolder() {
  static std::string path;
  return path;
}

// Makes the folder under /tmp, named after the target.
inline void makeScratchFolder(const char* target) {
  std::string pattern = std::string("/tmp/") + target + ".XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  scratchFolder() = pattern;
  std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
}

}  // namespace fuzzing
