/*
 * Runs a Python script on a table file and turns the lines it prints into rows and named counts,
 * which expectWhole then checks against each other with gtest.
 */
#include "table_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace processes {

TableDump readWithDbfread(const std::string& path) {
  TableDump dump;
  std::string command = std::string("/usr/bin/python3 ") + TABLE_READER + " " + path;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return dump;
  char buf[4096];
  while (fgets(buf, sizeof buf, pipe)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::istringstream in(line);
    std::string kind;
    // Row lines have tabs between their parts, count lines a blank, as in "header 12". Row values
    // may hold blanks, so a tab anywhere in the line decides.
    std::getline(in, kind, line.find('\t') == std::string::npos ? ' ' : '\t');
    if (kind == "live" || kind == "deleted") {
      TableDump::Row row{kind == "deleted", {}};
      for (std::string f; std::getline(in, f, '\t');) row.fields.push_back(f);
      dump.rows.push_back(row);
    } else if (kind == "file") {
      in >> dump.counts["file"] >> dump.counts["rest"] >> dump.counts["eof"];
    } else {
      in >> dump.counts[kind];
    }
  }
  dump.counts["status"] = pclose(pipe);
  return dump;
}

void expectWhole(const TableDump& dump) {
  // A count that was never printed becomes -1, so a dump whose popen failed has no status and
  // stops at the first check.
  auto count = [&](const char* name) { return dump.counts.contains(name) ? dump.counts.at(name) : -1; };
  ASSERT_EQ(count("status"), 0) << "read_table.py failed";
  EXPECT_EQ(count("file"), count("header")) << "the header counts what the file holds";
  EXPECT_EQ(count("rest"), 0) << "no part of a record past the last";
  EXPECT_EQ(count("eof"), 1);
  EXPECT_EQ(count("read"), count("header")) << "every record starts with a delete byte";
}

}  // namespace processes
