// Windows-1256, the single-byte Arabic code page in which every text of the
// system lives. Conversion to UTF-8 happens only at the Qt and terminal
// boundaries; source literals are converted once, at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

namespace cp1256_detail {

// The characters of the bytes 0x80 to 0xFF; below 0x80 the page is ASCII.
inline constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0679, 0x2039, 0x0152, 0x0686, 0x0698, 0x0688,
    0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA,
    0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F,
    0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F,
    0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7,
    0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF,
    0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
};

consteval unsigned char fromCodePoint(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  throw "character not in Windows-1256";
}

template <size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

template <size_t N>
struct Converted {
  char bytes[N]{};
  size_t size = 0;
};

template <size_t N>
consteval Converted<N> convert(const Utf8Literal<N>& in) {
  Converted<N> out;
  size_t i = 0;
  while (i + 1 < N) {  // the last byte is the terminator
    auto b = static_cast<unsigned char>(in.bytes[i]);
    char32_t c;
    size_t len;
    if (b < 0x80) {
      c = b, len = 1;
    } else if ((b >> 5) == 0x6) {
      c = b & 0x1F, len = 2;
    } else if ((b >> 4) == 0xE) {
      c = b & 0x0F, len = 3;
    } else if ((b >> 3) == 0x1E) {
      c = b & 0x07, len = 4;
    } else {
      throw "malformed UTF-8";
    }
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(in.bytes[i + k]) & 0x3F);
    out.bytes[out.size++] = static_cast<char>(fromCodePoint(c));
    i += len;
  }
  return out;
}

template <Utf8Literal S>
inline constexpr auto kConverted = convert(S);

}  // namespace cp1256_detail

// A UTF-8 source literal as Windows-1256 bytes, converted at compile time:
// "بسم الله"_cp1256 is a std::string_view of eight bytes.
template <cp1256_detail::Utf8Literal S>
constexpr std::string_view operator""_cp1256() {
  return {cp1256_detail::kConverted<S>.bytes, cp1256_detail::kConverted<S>.size};
}

// Conversions at the boundaries. A character with no Windows-1256 byte
// becomes '?'; malformed UTF-8 bytes do too.
std::string toUtf8(std::string_view cp1256);
std::string fromUtf8(std::string_view utf8);

}  // namespace platform
