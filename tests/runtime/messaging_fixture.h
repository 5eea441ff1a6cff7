// Servers that talk through the message table of a shared folder: a server
// with a receive veto and an input channel, a connection to targets, and the
// table's records written and read as another process would.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/client.h"
#include "runtime/circuits.h"
#include "runtime/datatree.h"
#include "runtime/links.h"
#include "runtime/servers.h"
#include "runtime/transport.h"
#include "shared_folder.h"

namespace testing_support {

using namespace runtime;

// A message-table record as a test writes or reads it, its fields trimmed.
struct Message {
  std::string op, r1, r2, r3, r4, r5;
};

class MessagingTest : public SharedFolderTest {
 protected:
  void level2() {
    QX_SVSL("2");
    QX_SVSP(dir_);
  }

  // A server with a receive veto "RV" and an input channel on DATA\K\S.
  // The veto's handler, the resistance "Circuits\V\B\<name>" unless another
  // resistance name is given, logs "<name> rv" and the three request types,
  // unless another call text is given.
  static void server(const char* name, const char* handler = nullptr, const char* resistance = nullptr) {
    if (!resistance) resistance = name;
    QX_NEWSERVER(name, "Slave", "0");
    setModes(1, 1, 1);
    QX_NEWATOM("DATA");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("S");
    setModes(4, 3, 3);
    QX_NEWVETO("RV");
    QX_NEWCIRCUIT("V");
    QX_NEWBRANCH("B");
    QX_NRESIS(resistance);
    QX_NEWCHANNEL("INPUT");
    QX_NEWATOM("DATA");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("S");
    QX_RECVETO("RV");
    std::string logger = std::string("LOG('") + name + " rv', QX_RTCON(), QX_RTSD(), QX_RTSV())";
    QX_NEWR(handler ? std::string(handler) : logger, std::string("Circuits\\V\\B\\") + resistance);
  }

  // A connection of the active server to the targets, selected.
  static void connection(std::initializer_list<const char*> targets) {
    setModes(4, 3, 4);
    QX_NEWCONNECTION("MYCON");
    QX_NEWATOM("DATA");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("P");
    QX_CONSET("MYCON", 8);
    for (const char* t : targets) QX_CONSERVER(t);
    QX_SCC("DATA", "K", "P", "MYCON");
  }

  // Appends a record as another process would.
  void write(const Message& m) {
    int area = tables::currentArea();
    tables::selectFreeArea();
    ASSERT_TRUE(tables::useShared(dir_ + "/QX2.DBF"));
    ASSERT_TRUE(tables::fileLock());
    ASSERT_TRUE(tables::append());
    for (auto [f, v] : {std::pair{"OP_CODE", &m.op}, {"QX_R1", &m.r1}, {"QX_R2", &m.r2}, {"QX_R3", &m.r3},
                        {"QX_R4", &m.r4}, {"QX_R5", &m.r5}}) {
      tables::assign(f, *v);
    }
    tables::commitAll();
    tables::unlock();
    tables::closeArea();
    tables::selectArea(area);
  }

  std::vector<Message> messages() {
    std::vector<Message> out;
    int area = tables::currentArea();
    tables::selectFreeArea();
    if (!tables::useShared(dir_ + "/QX2.DBF")) return out;
    for (double n = 1; n <= tables::recordCount(); ++n) {
      tables::go(n);
      auto f = [](const char* name) { return std::string(platform::trimmed(tables::read(name).text())); };
      out.push_back({f("OP_CODE"), f("QX_R1"), f("QX_R2"), f("QX_R3"), f("QX_R4"), f("QX_R5")});
    }
    tables::closeArea();
    tables::selectArea(area);
    return out;
  }

  // The delete byte of every record, in record order.
  std::string deleteMarks() const {
    std::string file = tables_test::fileBytes(dir_ + "/QX2.DBF");
    std::string marks;
    for (size_t at = kHeader; at < file.size() - 1; at += kRecord) marks += file[at];
    return marks;
  }
  static constexpr size_t kHeader = 225, kRecord = 453;  // of QX2.DBF, as the README gives them

  // A record's bytes as the table stores them: the mark, then each field
  // cut or padded with blanks to its width.
  static std::string recordBytes(const Message& m, char mark) {
    const std::string* texts[] = {&m.op, &m.r1, &m.r2, &m.r3, &m.r4, &m.r5};
    std::string bytes(1, mark);
    for (size_t i = 0; i < std::size(tables::kMessageFields); ++i) {
      size_t width = tables::kMessageFields[i].width;
      bytes += texts[i]->substr(0, width);
      bytes.resize(bytes.size() + width - std::min(width, texts[i]->size()), ' ');
    }
    return bytes;
  }
};


}  // namespace testing_support
