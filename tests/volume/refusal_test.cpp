// A mount whose client caches writes, headers and sizes would lose
// messages: the engine neither makes nor opens a table there, names what the
// mount lacks, and writes nothing. The mounts with the settings take both.
#include <filesystem>

#include "platform/error.h"
#include "runtime/tables/shared_tables.h"
#include "runtime/tables/workareas.h"
#include "runtime/tables_fixture.h"
#include "volume_folder.h"

namespace volume {
namespace {

using tables_test::errorOf;

// Every setting that Gluster's defaults leave out.
const char* const kDefaultsLack[] = {
    "direct-io-mode=enable",        "attribute-timeout=0",         "entry-timeout=0",
    "performance.write-behind off", "performance.quick-read off",  "performance.stat-prefetch off",
    "performance.open-behind off",
};

using Refusal = VolumeTest;

TEST_F(Refusal, AMountWithGlustersDefaultsIsRefusedAndNothingIsWritten) {
  for (const tables::SharedTable& t : tables::kSharedTables) {
    const std::string name(t.fileName);
    SCOPED_TRACE(name);
    platform::Error made = errorOf([&] { tables::createTable(plain(name), t.structure); });
    EXPECT_EQ(made.genCode, platform::EG_CREATE);
    EXPECT_FALSE(std::filesystem::exists(plainBrick(name))) << "a table was made";

    // Made by another program, which copies a table that holds a message.
    tables::selectFreeArea();
    ASSERT_TRUE(tables::useShared(b(name))) << "the mounts with the settings are taken";
    ASSERT_TRUE(tables::fileLock() && tables::append());
    tables::assign(t.structure[0].name, "held");
    tables::closeArea();
    std::filesystem::copy_file(a(name), plain(name));
    const std::string before = tables_test::fileBytes(plainBrick(name));
    ASSERT_EQ(before, tables_test::fileBytes(brick(name)));

    platform::Error opened = errorOf([&] {
      tables::selectFreeArea();
      tables::useShared(plain(name));
    });
    tables::closeArea();
    EXPECT_EQ(opened.genCode, platform::EG_OPEN);
    EXPECT_EQ(opened.fileName, platform::Value(plain(name)));
    for (const platform::Error& e : {made, opened}) {
      const std::string description = e.description.text();
      for (const char* setting : kDefaultsLack) EXPECT_NE(description.find(setting), std::string::npos) << description;
    }
    EXPECT_EQ(tables_test::fileBytes(plainBrick(name)), before) << "the refused open wrote to the table";
  }
}

}  // namespace
}  // namespace volume
