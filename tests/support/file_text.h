// A file's bytes as one text, and how often a part occurs in a text: what
// the tests of the error log look for.
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace testing_support
