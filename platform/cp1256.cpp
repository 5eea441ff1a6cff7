#include "platform/cp1256.h"

#include <unordered_map>

namespace platform {

namespace {

void putUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

const std::unordered_map<char32_t, char>& reverse() {
  static const auto map = [] {
    std::unordered_map<char32_t, char> m;
    for (size_t i = 0; i < cp1256_detail::kHigh.size(); ++i) {
      m.emplace(cp1256_detail::kHigh[i], static_cast<char>(0x80 + i));
    }
    return m;
  }();
  return map;
}

}  // namespace

std::string toUtf8(std::string_view cp1256) {
  std::string out;
  out.reserve(cp1256.size() * 2);
  for (char ch : cp1256) {
    auto b = static_cast<unsigned char>(ch);
    putUtf8(out, b < 0x80 ? char32_t(b) : char32_t(cp1256_detail::kHigh[b - 0x80]));
  }
  return out;
}

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > utf8.size()) {
      out += '?';
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      auto cont = static_cast<unsigned char>(utf8[i + k]);
      ok = ok && (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    i += ok ? len : 1;
    if (!ok) {
      out += '?';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      auto it = reverse().find(c);
      out += it != reverse().end() ? it->second : '?';
    }
  }
  return out;
}

}  // namespace platform
