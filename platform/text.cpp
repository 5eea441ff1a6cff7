#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

bool leadingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view trimmed(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && leadingSpace(s[b])) ++b;
  return trimmedRight(s.substr(b));
}

std::string_view trimmedRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return s.substr(0, e);
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

bool textMatch(std::string_view stored, std::string_view given, TextTest test) {
  if (test & Trimmed) {
    stored = trimmed(stored);
    given = trimmed(given);
  }
  if (test & Prefix) {
    if (given.size() > stored.size()) return false;
    stored = stored.substr(0, given.size());
  } else if (given.size() != stored.size()) {
    return false;
  }
  if (!(test & Upper)) return stored == given;
  for (size_t i = 0; i < given.size(); ++i) {
    if (upper(stored[i]) != upper(given[i])) return false;
  }
  return true;
}

bool matches(const Value& stored, const Value& given, TextTest test) {
  return stored.isText() && given.isText() && textMatch(stored.text(), given.text(), test);
}

std::string numberTextTrimmed(double n) {
  char buf[64];
  if (n == 0) return "0";  // also -0
  if (std::isfinite(n) && std::floor(n) == n && std::fabs(n) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", n);
    return buf;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

std::string numberText(double n) {
  std::string s = numberTextTrimmed(n);
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  return s;
}

std::string fieldText(const Value& v) {
  switch (v.type()) {
    case Value::Type::Text:
      return v.text();
    case Value::Type::Number:
      return numberText(v.number());
    case Value::Type::Logical:
      return v.isTrue() ? ".T." : ".F.";
    case Value::Type::Date:
      return numberText(v.date().day);
    case Value::Type::List:
      return "{...}";
    case Value::Type::Nil:
      break;
  }
  return "NIL";
}

double leadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  if (i == digits || (i == digits + 1 && s[digits] == '.')) return 0;
  std::string_view num = s.substr(start, i - start);
  if (num.front() == '+') num.remove_prefix(1);
  double n = 0;
  std::from_chars(num.data(), num.data() + num.size(), n);
  return n;
}

size_t hashText(std::string_view s) {
  auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
  };
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  const char* p = s.data();
  size_t n = s.size();
  if (n >= 8) {
    for (; n > 8; p += 8, n -= 8) h = mix(h, word(p));
    return mix(h, word(s.data() + s.size() - 8));  // the last word, overlapping
  }
  uint64_t w = 0;
  for (size_t i = 0; i < n; ++i) w |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return mix(h, w);
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool blank(const Value& v) { return v.isNil() || (v.isText() && blank(std::string_view(v.text()))); }

}  // namespace platform
