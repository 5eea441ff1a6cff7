// The dBase III layout that the engine writes and reads back.
#include <sys/stat.h>

#include <ctime>

#include "platform/text.h"
#include "runtime/tables/shared_tables.h"
#include "tables_fixture.h"

namespace tables_test {
namespace {

using platform::Value;

uint32_t le(const std::string& b, size_t at, size_t size) {
  uint32_t v = 0;
  for (size_t i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Appends one record with the two fields, as a writer does.
void appendNote(const Value& name, const Value& note) {
  ASSERT_TRUE(tables::append());
  tables::assign("NAME", name);
  tables::assign("NOTE", note);
}

using FormatTest = TablesTest;

TEST_F(FormatTest, RecordsRoundTripThroughTheFile) {
  const std::string binary("\xC7\xE1\0z", 4);  // Windows-1256 letters and a NUL pass unchanged
  std::string table = makeTable("notes.dbf", kNotes);
  ASSERT_TRUE(tables::useShared(table));
  EXPECT_EQ(tables::alias(), "NOTES");
  ASSERT_TRUE(tables::fileLock());
  appendNote("AB", "x");
  appendNote("TOOLONGNAME", binary);
  tables::deleteMark();
  appendNote("abcde", "12345678");
  tables::commitAll();
  tables::unlock();
  tables::closeArea();

  std::string b = fileBytes(table);
  ASSERT_EQ(b.size(), kNotesHeader + 3 * kNotesRecord + 1);
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(b.substr(1, 3), std::string({char(t.tm_year), char(t.tm_mon + 1), char(t.tm_mday)}));
  EXPECT_EQ(le(b, 4, 4), 3u);
  EXPECT_EQ(le(b, 8, 2), kNotesHeader);
  EXPECT_EQ(le(b, 10, 2), kNotesRecord);
  EXPECT_EQ(b.substr(32, 32), std::string("NAME\0\0\0\0\0\0\0C\0\0\0\0\x05", 17) + std::string(15, '\0'));
  EXPECT_EQ(b.substr(64, 17), std::string("NOTE\0\0\0\0\0\0\0C\0\0\0\0\x08", 17));
  EXPECT_EQ(b[96], 0x0D);
  EXPECT_EQ(b.substr(kNotesHeader, 3 * kNotesRecord),
            " AB   x       " + ("*TOOLO" + binary + "    ") + " abcde12345678");
  EXPECT_EQ(b.back(), 0x1A);

  ASSERT_TRUE(tables::useShared(table));
  EXPECT_EQ(tables::recordCount(), 3);
  tables::go(2);  // deleted, still reachable by its number
  EXPECT_EQ(tables::recno(), 2);
  EXPECT_EQ(tables::read("name"), Value("TOOLO"));
  EXPECT_EQ(tables::read("NOTE"), Value(binary + "    "));
  for (double outside : {0.0, 4.0, 99.0, -1.0}) {
    tables::go(outside);
    EXPECT_EQ(tables::recno(), 4) << outside;
    EXPECT_EQ(tables::read("NAME"), Value("     ")) << outside;
  }
}

TEST_F(FormatTest, RecordsStartAtTheHeaderLength) {
  // Another writer may leave room after the terminator, a little or more
  // than the engine's first read of a header takes.
  for (size_t room : {20, 1000}) {
    SCOPED_TRACE(room);
    std::string table = makeTable("ROOM" + std::to_string(room) + ".DBF", kNotes);
    std::string b = fileBytes(table);
    b.insert(kNotesHeader, room, '\0');
    b[8] = static_cast<char>((kNotesHeader + room) & 0xFF);
    b[9] = static_cast<char>((kNotesHeader + room) >> 8);
    writeBytes(table, b);

    ASSERT_TRUE(tables::useShared(table));
    ASSERT_TRUE(tables::fileLock());
    appendNote("first", "one");
    tables::unlock();
    tables::closeArea();
    ASSERT_TRUE(tables::useShared(table));
    EXPECT_EQ(tables::read("NOTE"), Value("one     "));
    tables::closeArea();
    EXPECT_EQ(fileBytes(table).substr(kNotesHeader + room), " firstone     \x1A");
  }
}

TEST_F(FormatTest, SharedTablesHoldWhatTheirWritersPutThere) {
  for (const tables::SharedTable& shared : tables::kSharedTables) {
    SCOPED_TRACE(std::string(shared.fileName));
    std::string table = makeTable(std::string(shared.fileName), shared.structure);
    ASSERT_TRUE(tables::useShared(table));
    EXPECT_EQ(tables::alias(), std::string(shared.fileName.substr(0, 3)));
    ASSERT_TRUE(tables::fileLock());
    ASSERT_TRUE(tables::append());
    for (const tables::FieldSpec& f : shared.structure) {
      tables::assign(f.name, std::string(f.width + 3, 'x'));
    }
    tables::unlock();
    tables::go(1);
    for (const tables::FieldSpec& f : shared.structure) {
      EXPECT_EQ(tables::read(f.name), Value(std::string(f.width, 'x'))) << f.name;
    }
    tables::closeArea();
  }
  // The message table must keep a connection number's 10-wide text and
  // "FALSE" whole.
  ASSERT_TRUE(tables::useShared(path("QX2.DBF")));
  ASSERT_TRUE(tables::fileLock());
  ASSERT_TRUE(tables::append());
  tables::assign("QX_R4", platform::numberText(1234567890));
  tables::assign("QX_R5", "FALSE");
  tables::assign("OP_CODE", "1");
  tables::unlock();
  tables::go(2);
  EXPECT_EQ(platform::leadingNumber(tables::read("QX_R4").text()), 1234567890);
  EXPECT_EQ(tables::read("QX_R5"), Value("FALSE"));
  EXPECT_EQ(tables::read("OP_CODE"), Value("1"));
}

// Whoever reads the message table reads every message: others, outside the
// share's group, get no access to a table, whatever the umask allows.
TEST_F(FormatTest, TablesGiveOthersNoAccess) {
  for (auto [mask, mode] : {std::pair{0000, 0660}, {0022, 0640}, {0077, 0600}}) {
    SCOPED_TRACE(mask);
    const std::string name = "mode" + std::to_string(mask) + ".dbf";
    mode_t saved = umask(static_cast<mode_t>(mask));
    makeTable(name, kNotes);
    umask(saved);
    struct stat st;
    ASSERT_EQ(stat(path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(mode));
  }
}

}  // namespace
}  // namespace tables_test
