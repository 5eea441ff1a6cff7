// A message-table record as the engine lays it out, for the benchmark's
// programs that write and read the table by hand.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/tables/shared_tables.h"

namespace bench {

// The delete byte, then each field's text cut or padded with blanks to its
// width, in the order of the fields.
inline std::string messageRecord(std::initializer_list<std::string_view> texts, char mark = ' ') {
  std::string record(1, mark);
  const std::string_view* text = texts.begin();
  for (const tables::FieldSpec& f : tables::kMessageFields) {
    std::string_view t = text != texts.end() ? *text++ : std::string_view();
    t = t.substr(0, f.width);
    record.append(t);
    record.append(f.width - t.size(), ' ');
  }
  return record;
}

// A field of such a record, without its trailing blanks.
inline std::string messageField(std::string_view record, std::string_view name) {
  size_t at = 1;
  for (const tables::FieldSpec& f : tables::kMessageFields) {
    if (f.name == name) {
      std::string_view text = record.substr(at, f.width);
      return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    at += f.width;
  }
  return {};
}

inline uint32_t littleEndian(const char* bytes, int size) {
  uint32_t v = 0;
  for (int i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

// Offsets in a table's header.
inline constexpr off_t kCountOffset = 4;
inline constexpr off_t kHeaderLengthOffset = 8;
inline constexpr off_t kRecordLengthOffset = 10;

}  // namespace bench
