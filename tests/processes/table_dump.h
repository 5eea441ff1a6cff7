// A message table as Debian's dbfread reads it (read_table.py), a reader
// that shares nothing with the runtime's engine, for the tests to check what
// the processes left.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace processes {

struct TableDump {
  // header: the header's count; file, rest: whole records that the file's
  // size holds and the bytes left over; eof: 1 when the file ends with its
  // end mark; read: records dbfread read; status: the reader's exit status.
  std::map<std::string, long> counts;
  struct Row {
    bool deleted;
    std::vector<std::string> fields;  // OP_CODE, QX_R1 ... QX_R5, trimmed
  };
  std::vector<Row> rows;
};

TableDump readWithDbfread(const std::string& path);

// Expects the reader to have run, and the header's count, the records that
// the file's size holds and those that dbfread read to agree, with nothing
// past the last record but the end mark.
void expectWhole(const TableDump& dump);

}  // namespace processes
