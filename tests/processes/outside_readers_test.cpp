// The message table as readers that share nothing with the runtime see it
// (Debian's dbfread, python3-dbf and GDAL, through readers.py) while the
// runtime's engine writes it from processes of its own: a writer killed at
// each of its writes, and a table whose structure another program changes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/error.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"
#include "shared_folder.h"

extern char** environ;

namespace processes {
namespace {

// Runs a program; its wait status.
int run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool exitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One record, its fields trimmed and joined by tabs.
using Row = std::string;
using Rows = std::vector<Row>;

struct Listing {
  std::map<std::string, Rows> live, deleted, failed;  // by reader
  Rows engine;  // every record the engine counts
};

// What the engine, in this process, and the three outside readers list.
Listing listed(const std::string& table) {
  Listing l;
  FILE* pipe = popen(("/usr/bin/python3 " + std::string(READERS) + " " + table + " 2>&1").c_str(), "r");
  char buf[4096];
  while (pipe && fgets(buf, sizeof buf, pipe)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::istringstream in(line);
    std::string reader, kind, rest;
    std::getline(in, reader, '\t');
    std::getline(in, kind, '\t');
    std::getline(in, rest);
    (kind == "live" ? l.live : kind == "deleted" ? l.deleted : l.failed)[reader].push_back(rest);
  }
  if (pipe) pclose(pipe);
  tables::selectFreeArea();
  if (!tables::useShared(table)) return l;
  for (double n = 1; n <= tables::recordCount(); ++n) {
    tables::go(n);
    Row row;
    for (const tables::FieldSpec& f : tables::kMessageFields) {
      row += (&f == tables::kMessageFields ? "" : "\t") + std::string(platform::trimmed(tables::read(f.name).text()));
    }
    l.engine.push_back(row);
  }
  tables::closeArea();
  return l;
}

const char* const kReaders[] = {"dbfread", "python3-dbf", "gdal"};

// A data record from the sender, as append_record's arguments and as a
// reader lists it.
std::vector<std::string> fieldsOf(const std::string& sender) {
  return {"OP_CODE=3", "QX_R1=" + sender, "QX_R2=Server", "QX_R3=hello", "QX_R4=1", "QX_R5=FALSE"};
}
Row rowOf(const std::string& sender) { return "3\t" + sender + "\tServer\thello\t1\tFALSE"; }

// What a killed append may leave: nothing; the record marked deleted, which
// only dbfread lists, among its deleted ones; the record counted but still
// marked deleted; or the whole record. Never a live record that the count
// leaves out.
struct Kill {
  int write;     // the pwrite the writer is killed at, before it is made; 0 for none
  bool inFile;   // the new record is in the file, whole
  bool counted;  // the count includes it
  bool live;     // its mark is cleared
};

constexpr Kill kKills[] = {
    {1, false, false, false},
    {2, true, false, false},
    {3, true, true, false},
    {0, true, true, true},
};

// append_record's arguments: a data record from the sender.
std::vector<std::string> appendOne(const std::string& table, const std::string& sender) {
  std::vector<std::string> argv = {APPEND_RECORD, table};
  for (const std::string& f : fieldsOf(sender)) argv.push_back(f);
  return argv;
}

TEST(OutsideReaders, AKilledAppendLeavesNoRecordThatTheCountLeavesOut) {
  for (const Kill& k : kKills) {
    SCOPED_TRACE("killed at write " + std::to_string(k.write));
    SharedFolder folder;
    const std::string table = folder.messages();
    auto append = [&](const std::string& sender, int killAt) {
      std::vector<std::string> argv = appendOne(table, sender);
      if (killAt > 0) {
        // LeakSanitizer cannot work under a tracer: in a sanitized build the
        // traced writer leaves the leak check to its untraced runs.
        const char* asan = getenv("ASAN_OPTIONS");
        argv.insert(argv.begin(), {"/usr/bin/strace", "-o", "/dev/null", "-E",
                                   std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", "-e",
                                   "trace=pwrite64", "-e", "inject=pwrite64:signal=KILL:when=" + std::to_string(killAt)});
      }
      return run(argv);
    };
    for (const char* sender : {"First", "Second"}) ASSERT_TRUE(exitedWell(append(sender, 0)));

    // Killed at a write of its own, or at a fourth, which an append never makes.
    int status = append("Killed", k.write > 0 ? k.write : 4);
    EXPECT_EQ(exitedWell(status), k.write == 0) << "status " << status;
    Rows live = {rowOf("First"), rowOf("Second")};
    if (k.live) live.push_back(rowOf("Killed"));
    Rows counted = {rowOf("First"), rowOf("Second")};
    if (k.counted) counted.push_back(rowOf("Killed"));

    Listing l = listed(table);
    EXPECT_TRUE(l.failed.empty()) << l.failed.begin()->first << ": " << l.failed.begin()->second.front();
    for (const char* reader : kReaders) EXPECT_EQ(l.live[reader], live) << reader;
    EXPECT_EQ(l.engine, counted) << "the engine and the count";
    Rows all = l.live["python3-dbf"];
    all.insert(all.end(), l.deleted["python3-dbf"].begin(), l.deleted["python3-dbf"].end());
    EXPECT_EQ(all, counted) << "python3-dbf honours the count too";
    Rows marked;
    if (k.inFile && !k.live) marked.push_back(rowOf("Killed"));
    EXPECT_EQ(l.deleted["dbfread"], marked) << "dbfread reads to the end byte, whatever the count";

    // The next append takes the place of a record the count left out; one it
    // counted stays, and keeps its number.
    ASSERT_TRUE(exitedWell(append("Next", 0)));
    live.push_back(rowOf("Next"));
    counted.push_back(rowOf("Next"));
    l = listed(table);
    for (const char* reader : kReaders) EXPECT_EQ(l.live[reader], live) << reader << ", after the next append";
    EXPECT_EQ(l.engine, counted) << "after the next append";
  }
}

// python3-dbf adds a field in place, taking no lock, while the engine has
// the table open with the structure it had. The engine notices at its next
// look at the header: the count, an append or a record lock raise the
// corruption error and write nothing, so python3-dbf can still read the
// file, and so can an open that comes after the change.
TEST(OutsideReaders, AStructureChangedUnderAnOpenTableIsNoticed) {
  SharedFolder folder;
  const std::string table = folder.messages();
  for (const char* sender : {"First", "Second"}) ASSERT_TRUE(exitedWell(run(appendOne(table, sender))));
  tables::selectFreeArea();
  ASSERT_TRUE(tables::useShared(table));
  const char* addField =
      "import dbf, sys\n"
      "t = dbf.Table(sys.argv[1])\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.add_fields('EXTRA C(10)')\n"
      "t.close()\n";
  ASSERT_TRUE(exitedWell(run({"/usr/bin/python3", "-c", addField, table})));
  const std::string changed = bytesOf(table);

  std::vector<platform::Error> errors;
  platform::installErrorHandler(
      [&](const platform::Error& e) {
        errors.push_back(e);
        return platform::Value(false);
      },
      "TEST");
  struct Use {
    const char* what;
    void (*use)();
  };
  const Use uses[] = {
      {"record count", [] { tables::recordCount(); }},
      {"append",
       [] {
         if (tables::fileLock() && tables::append()) tables::assign("QX_R1", "Lost");
         tables::unlock();
       }},
      {"record lock",
       [] {
         tables::go(2);
         if (tables::recordLock()) tables::deleteMark();
         tables::unlock();
       }},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.what);
    errors.clear();
    u.use();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].genCode, platform::EG_CORRUPTION);
    EXPECT_NE(errors[0].description.text().find("structure changed"), std::string::npos) << errors[0].description.text();
  }
  tables::closeArea();
  platform::removeErrorHandler();
  EXPECT_EQ(bytesOf(table), changed) << "nothing written";

  Listing l = listed(table);
  for (const char* reader : kReaders) {
    EXPECT_EQ(l.live[reader], (Rows{rowOf("First") + "\t", rowOf("Second") + "\t"})) << reader;
  }
  EXPECT_EQ(l.engine, (Rows{rowOf("First"), rowOf("Second")})) << "a new open takes the new structure";
}

}  // namespace
}  // namespace processes
