// Connections between servers: the message table read by the poll, the
// client operations at levels 1 and 2, and the level-3 client's records.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "messaging_fixture.h"
#include "platform/eval.h"
#include "runtime/level3.h"
#include "runtime/objects.h"
#include "runtime/tables/locks.h"

using namespace runtime;
using testing_support::callLog;
using testing_support::Message;

class Messaging : public testing_support::MessagingTest {};

TEST_F(Messaging, FirstPollSkipsWhatWasThere) {
  level2();
  for (int i = 0; i < 5; ++i) write({"1", "X", "T", "E", "Server1", "FALSE"});
  server("Server1");
  QX_CVSER();
  EXPECT_EQ(serverField(Server::READ_CURSOR), Value(5));
  EXPECT_TRUE(callLog().empty());
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));
  QX_CVSER();  // nothing new: open and close only
  EXPECT_EQ(serverField(Server::READ_CURSOR), Value(5));
  write({"1", "X", "T", "E", "Server1", "FALSE"});
  QX_CVSER();
  EXPECT_EQ(serverField(Server::READ_CURSOR), Value(6));
  EXPECT_EQ(callLog(), std::vector<std::string>{"Server1 rv,.T.,.F.,.F."});
}

TEST_F(Messaging, ConnectRequestAndAcceptance) {
  level2();
  server("Server1");
  QX_CVSER();  // the first poll
  write({"1", "Client", "Master", "007", "server1", "FALSE"});
  QX_NEWR("QX_ACCCON()", "Circuits\\V\\B\\Server1");
  QX_CVSER();
  EXPECT_EQ(platform::trimmed(QX_GSSNAME().text()), "Client");
  EXPECT_EQ(platform::trimmed(QX_GSSTYPE().text()), "Master");
  EXPECT_EQ(QX_GSSEV().text().size(), 254u);  // as read: padded to the field width
  EXPECT_EQ(QX_RTCON(), Value(true));
  EXPECT_EQ(serverField(Server::PENDING_CONNECTION), Value(1));
  EXPECT_EQ(QX_VSL2ICA(1), Value(false));  // the receive veto logged, it did not accept
  QX_ACCCON();
  EXPECT_EQ(QX_VSL2ICA(1), Value(true));
  EXPECT_EQ(serverField(Server::CONNECTION_NUMBER), Value(1));
  EXPECT_EQ(platform::trimmed(listIn(sys(Sys::TARGET_SERVERS)).at(1).text()), "Client");
  EXPECT_EQ(messages()[0].r5, "TRUE");
  QX_REFCON();
  EXPECT_EQ(messages()[0].r5, "FALSE");
  EXPECT_EQ(QX_CONACC(), Value(true));
}

TEST_F(Messaging, OnlyTheAddresseeServesARecord) {
  level2();
  server("Server1");
  server("Server10");
  server("  ", nullptr, "BLANK");
  server("Server");
  connection({"Server1"});
  for (int s = 1; s <= 4; ++s) {
    pub(Pub::AS) = s;
    QX_CVSER();  // the first poll, on the empty table
  }
  write({"1", "X", "T", "E", "Server10", "FALSE"});
  write({"1", "X", "T", "E", " server1 ", "FALSE"});  // letter case and blanks aside
  write({"1", "X", "T", "E", "", "FALSE"});
  QX_CCONNECT();  // Server's own request to Server1
  for (int s = 1; s <= 4; ++s) {
    pub(Pub::AS) = s;
    for (int i = 0; i < 4; ++i) QX_CVSER();
    callLog().push_back("after " + std::to_string(s));
  }
  EXPECT_EQ(callLog(), (std::vector<std::string>{"Server1 rv,.T.,.F.,.F.", "Server1 rv,.T.,.F.,.F.", "after 1",
                                                 "Server10 rv,.T.,.F.,.F.", "after 2", "rv,.T.,.F.,.F.", "after 3",
                                                 "after 4"}));
}

TEST_F(Messaging, EveryMatchingReceiveVetoRuns) {
  level2();
  server("S1");
  setModes(4, 3, 3);
  QX_NEWVETO(" rv ");  // equal after trimming, in any letter case
  QX_NEWCIRCUIT("V");
  QX_NEWBRANCH("B");
  QX_NRESIS("second");
  QX_NEWR("LOG('second')", "Circuits\\V\\B\\second");
  server("S2");  // another server's veto of that name never runs for S1
  pub(Pub::AS) = 1;
  QX_CVSER();
  write({"1", "C", "T", "E", "S1", "FALSE"});
  QX_CVSER();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"S1 rv,.T.,.F.,.F.", "second"}));
}

TEST_F(Messaging, ServedRequestsOfAnAcceptedConnection) {
  level2();
  server("S");
  QX_NEWR("LOG('named veto')", "Circuits\\V\\B\\NAMED");
  setModes(4, 3, 3);
  QX_NEWVETO("NAMED_VETO");
  QX_NEWCIRCUIT("V");
  QX_NEWBRANCH("B");
  QX_NRESIS("NAMED");
  QX_CVSER();
  openConnection("C", 7);  // accepted from C, twice
  openConnection("C", 7);
  std::string seven = connectionText(7);
  write({"2", "C", "S", "named", seven, "FALSE"});       // 1: a veto name, served
  write({"2", "C", "S", "zzz", seven, "FALSE"});         // 2: names no veto
  write({"3", "C", "S", "  the data  ", seven, "FALSE"});  // 3: data into the input channel
  write({"3", "C", "OTHER", "x", seven, "FALSE"});       // 4: for another server
  write({"3", "C", "S", "x", connectionText(8), "FALSE"});  // 5: not an accepted connection
  for (int i = 0; i < 5; ++i) QX_CVSER();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"S rv,.F.,.F.,.T.", "named veto", "S rv,.F.,.F.,.T.",
                                                 "S rv,.F.,.T.,.F."}));
  EXPECT_EQ(QX_RVNAME(), Value(""));  // the poll does not set it
  EXPECT_EQ(serverField(Server::CONNECTION_NUMBER), Value(7));
  ListRef data = record(Pub::VARS, table(Pub::VARS).size());
  EXPECT_EQ(data->at(Electron::ELECTRON_NAME), Value("DATA_BLOCK"));
  EXPECT_EQ(data->at(Electron::ELECTRON_VALUE), Value("the data"));
  EXPECT_EQ(data->at(Electron::SUBSHELL_ID), Value(1));
  // Served records are deleted; the others stay as they were.
  write({"4", "C", "S", "", seven, ""});  // 6: disconnect of connection 7
  QX_CVSER();
  EXPECT_EQ(QX_VSL2ICA(7), Value(false));  // every occurrence removed
  // Deleted: 1, 2, 3 (served), 6 (the disconnect) and 7's connect record,
  // which is record 7 and does not exist here; 4 and 5 stay.
  EXPECT_EQ(deleteMarks(), "***  *");
}

// However many records come before it that the server does not serve, the
// next poll passes over them all and serves the first that is its own; the
// poll after that serves the next one. The records passed stay as they were.
TEST_F(Messaging, APollPassesOverEveryRecordThatIsNotItsOwn) {
  level2();
  server("S");
  QX_CVSER();
  openConnection("C", 7);
  std::string seven = connectionText(7);
  const Message others[] = {
      {"3", "C", "OTHER", "x", seven, "FALSE"},          // for another server
      {"1", "C", "Slave", "0", "OTHER", "FALSE"},        // a connect request to another
      {"3", "C", "S", "x", connectionText(8), "FALSE"},  // not a connection of S
      {"2", "EVIL", "S", "RV", seven, "FALSE"},          // not from the connection's peer
      {"5", "C", "S", "x", seven, "FALSE"},              // no request
  };
  auto writeOthers = [&](int n) {
    for (int i = 0; i < n; ++i) write(others[i % std::size(others)]);
  };
  writeOthers(2000);
  write({"3", "C", "S", "first", seven, "FALSE"});  // 2001
  writeOthers(300);
  write({"3", "C", "S", "second", seven, "FALSE"});  // 2302
  writeOthers(10);
  auto stored = [&] { return record(Pub::VARS, table(Pub::VARS).size())->at(Electron::ELECTRON_VALUE); };
  QX_CVSER();
  EXPECT_EQ(serverField(Server::READ_CURSOR), Value(2001));
  EXPECT_EQ(callLog(), std::vector<std::string>{"S rv,.F.,.T.,.F."});
  EXPECT_EQ(stored(), Value("first"));
  QX_CVSER();
  EXPECT_EQ(serverField(Server::READ_CURSOR), Value(2302));
  EXPECT_EQ(callLog().size(), 2u);
  EXPECT_EQ(stored(), Value("second"));
  QX_CVSER();  // the rest is passed, up to the count
  EXPECT_EQ(serverField(Server::READ_CURSOR), Value(2312));
  EXPECT_EQ(callLog().size(), 2u);
  std::string marks(2312, ' ');
  marks[2000] = marks[2301] = '*';
  EXPECT_EQ(deleteMarks(), marks);
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));
}

// An append writes its record marked deleted, then the count, then clears
// the mark, all under its file lock. A poll may meet the record counted and
// still marked: it serves it, since its fields are whole, and the deletion
// waits for the writer's lock, so the writer's cleared mark does not undo it.
TEST_F(Messaging, ARecordItsWriterHasNotYetUnmarkedIsServed) {
  level2();
  server("S");
  QX_CVSER();
  openConnection("C", 7);
  const std::string path = dir_ + "/QX2.DBF";
  const std::string bytes = recordBytes({"3", "C", "S", "data", connectionText(7), "FALSE"}, '*') + '\x1A';
  tables_test::Pipe counted;
  pid_t writer = tables_test::spawn([&] {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || tables::locks::holdShared(fd) != 0 || !tables::locks::lockFile(fd)) return 1;
    const char count[4] = {1, 0, 0, 0};
    if (pwrite(fd, bytes.data(), bytes.size(), kHeader) != static_cast<ssize_t>(bytes.size()) ||
        pwrite(fd, count, sizeof count, 4) != sizeof count) {
      return 2;
    }
    counted.send();
    usleep(100 * 1000);  // the poll meets the record now
    if (pwrite(fd, " ", 1, kHeader) != 1) return 3;
    tables::locks::unlockRecords(fd);
    close(fd);
    return 0;
  });
  ASSERT_TRUE(counted.wait());
  ASSERT_EQ(deleteMarks(), "*");
  QX_CVSER();
  EXPECT_EQ(tables_test::join(writer), 0);
  EXPECT_EQ(callLog(), std::vector<std::string>{"S rv,.F.,.T.,.F."});
  EXPECT_EQ(record(Pub::VARS, table(Pub::VARS).size())->at(Electron::ELECTRON_VALUE), Value("data"));
  EXPECT_TRUE(terminal.lines().empty());
  EXPECT_EQ(deleteMarks(), "*");
}

// Records on a connection are served only from its peer: data, a veto name
// or a disconnect written by anyone else store nothing, run nothing, stay in
// the table and leave the server's targets and numbers as they were.
struct Forged {
  const char* op;
  const char* sender;
  double number;
};

TEST_F(Messaging, OnlyTheRequesterSendsOnAnAcceptedConnection) {
  level2();
  server("S");
  platform::evaluate("QX_CVSER()");
  write({"1", "C", "T", "E", "S", "FALSE"});
  write({"1", "D", "T", "E", "S", "FALSE"});
  for (int i = 0; i < 2; ++i) {
    platform::evaluate("QX_CVSER()");
    platform::evaluate("QX_ACCCON()");  // 1 from C, 2 from D
  }
  callLog().clear();
  size_t stored = table(Pub::VARS).size();
  const Forged forged[] = {
      {"3", "EVIL", 1}, {"2", "EVIL", 1}, {"4", "EVIL", 1},  // a stranger
      {"3", "D", 1},    {"4", "D", 1},                       // the peer of another connection
      {"3", "C1", 1},   {"3", "", 1},                        // names that begin with the peer's, or blank
  };
  for (const Forged& f : forged) write({f.op, f.sender, "S", "RV", connectionText(f.number), "FALSE"});
  for (size_t i = 0; i < std::size(forged); ++i) platform::evaluate("QX_CVSER()");
  EXPECT_TRUE(callLog().empty());
  EXPECT_EQ(table(Pub::VARS).size(), stored);
  EXPECT_EQ(listIn(serverField(Server::ACCEPTED_LIST)).size(), 2u);
  EXPECT_EQ(platform::trimmed(listIn(sys(Sys::TARGET_SERVERS)).at(1).text()), "D");
  EXPECT_EQ(serverField(Server::CONNECTION_NUMBER), Value(2));
  EXPECT_EQ(deleteMarks(), "         ");
  write({"3", " c ", "S", "data", connectionText(1), "FALSE"});  // the peer, letter case and blanks aside
  write({"4", "D", "S", "", connectionText(2), ""});
  platform::evaluate("QX_CVSER()");
  platform::evaluate("QX_CVSER()");
  EXPECT_EQ(callLog(), std::vector<std::string>{"S rv,.F.,.T.,.F."});
  EXPECT_EQ(record(Pub::VARS, table(Pub::VARS).size())->at(Electron::ELECTRON_VALUE), Value("data"));
  EXPECT_EQ(QX_VSL2ICA(2), Value(false));
  EXPECT_EQ(deleteMarks(), " *       **");
}

// The client's side: only the target of a connection sends on it, and a
// forged record does not redirect the client's later sends, so its close
// still reaches its targets.
TEST_F(Messaging, OnlyTheTargetSendsOnTheClientsConnection) {
  level2();
  server("Client");
  connection({"S", "U"});
  platform::evaluate("QX_CVSER()");
  platform::evaluate("QX_CCONNECT()");  // 1 to S, 2 to U
  const Forged forged[] = {{"3", "U", 1}, {"2", "U", 1}, {"3", "EVIL", 2}, {"2", "EVIL", 2}, {"4", "EVIL", 2}};
  for (const Forged& f : forged) write({f.op, f.sender, "Client", "RV", connectionText(f.number), "FALSE"});
  for (size_t i = 0; i < 2 + std::size(forged); ++i) platform::evaluate("QX_CVSER()");
  EXPECT_TRUE(callLog().empty());
  EXPECT_EQ(listIn(serverField(Server::ACCEPTED_LIST)).size(), 2u);
  EXPECT_EQ(listIn(sys(Sys::TARGET_SERVERS)).size(), 2u);  // still the connection's targets
  platform::evaluate("QX_CDISCONNECT()");
  std::vector<Message> m = messages();
  ASSERT_EQ(m.size(), 9u);
  EXPECT_EQ((std::vector<std::string>{m[7].op + " " + m[7].r2 + " " + m[7].r4, m[8].op + " " + m[8].r2 + " " + m[8].r4}),
            (std::vector<std::string>{"4 S 1", "4 U 2"}));
  write({"3", "U", "Client", "reply", connectionText(2), "FALSE"});
  for (int i = 0; i < 3; ++i) platform::evaluate("QX_CVSER()");
  EXPECT_EQ(callLog(), std::vector<std::string>{"Client rv,.F.,.T.,.F."});
  EXPECT_EQ(record(Pub::VARS, table(Pub::VARS).size())->at(Electron::ELECTRON_VALUE), Value("reply"));
}

TEST_F(Messaging, AcceptanceWhoseRecordLockFailsStillCounts) {
  level2();
  server("S");
  QX_CVSER();
  write({"1", "C", "T", "E", "S", "FALSE"});
  QX_CVSER();
  testing_support::LockHolder holder(dir_ + "/QX2.DBF");
  ASSERT_TRUE(holder.held());
  QX_ACCCON();
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(terminal.lines(), std::vector<std::string>{"Lock Process Failed"});
  EXPECT_EQ(QX_VSL2ICA(1), Value(true));
  EXPECT_EQ(messages()[0].r5, "FALSE");
}

TEST_F(Messaging, SelectingAConnectionByItsKey) {
  server("A");
  setModes(4, 3, 4);
  QX_NEWCONNECTION("FIRST");  // its key was never set: passed over
  QX_NEWCONNECTION("SECOND");
  QX_NEWATOM("DATABASE");
  QX_NEWSHELL("KX");
  QX_NEWSUBSHELL("PQ");
  QX_CONSET("MYCONNECTION", 8);
  EXPECT_EQ(QX_SCC("data", "k", "p", "mycon"), Value(true));
  EXPECT_EQ(sys(Sys::SEL_CONNECTION), Value(2));
  EXPECT_EQ(QX_SCC("DATA", "K", "X", "MYCON"), Value(false));
  EXPECT_EQ(sys(Sys::SEL_CONNECTION), Value(2));
  EXPECT_EQ(QX_SCC("", "", "", ""), Value(true));
}

TEST_F(Messaging, ClientAtLevel2WritesOneRecordPerTarget) {
  level2();
  server("Client");
  connection({"T1", "T2", "T3"});
  QX_CCONNECT();
  QX_CSV("VETO_NAME");
  QX_CSD("data");
  QX_CDISCONNECT();
  std::vector<Message> m = messages();
  ASSERT_EQ(m.size(), 12u);
  EXPECT_EQ((std::vector<std::string>{m[0].op, m[0].r1, m[0].r2, m[0].r4, m[0].r5}),
            (std::vector<std::string>{"1", "Client", "Slave", "T1", "FALSE"}));
  EXPECT_EQ(m[2].r4, "T3");
  EXPECT_EQ(serverField(Server::CONNECTION_NUMBER), Value(3));
  EXPECT_EQ(listIn(serverField(Server::ACCEPTED_LIST)).size(), 3u);
  for (int i = 3; i < 12; ++i) EXPECT_EQ(m[i].r4, std::to_string(i % 3 + 1)) << i;  // each target's own number
  EXPECT_EQ((std::vector<std::string>{m[3].op, m[3].r1, m[3].r2, m[3].r3}),
            (std::vector<std::string>{"2", "Client", "T1", "VETO_NAME"}));
  EXPECT_EQ((std::vector<std::string>{m[6].op, m[6].r3, m[6].r5}), (std::vector<std::string>{"3", "data", "FALSE"}));
  EXPECT_EQ((std::vector<std::string>{m[9].op, m[9].r3, m[9].r5}), (std::vector<std::string>{"4", "", ""}));
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));
}

// A client connected to two targets T1 and T2, which poll in another
// process: every record to a target carries that target's own connection
// number, so each target serves the data and the disconnect sent to it.
TEST_F(Messaging, EachTargetServesItsOwnConnection) {
  tables_test::Pipe ready;
  pid_t targets = tables_test::spawn([&] {
    level2();
    server("T1", "QX_ACCCON()");
    server("T2", "QX_ACCCON()");
    for (int s = 1; s <= 2; ++s) {
      pub(Pub::AS) = s;
      QX_CVSER();  // the first poll, on the empty table
    }
    ready.send();
    auto cursor = [](int s) { return record(Pub::SERVERS, s)->at(Server::READ_CURSOR).number(); };
    for (int i = 0; i < 20000 && (cursor(1) < 6 || cursor(2) < 6); ++i) {
      for (int s = 1; s <= 2; ++s) {
        pub(Pub::AS) = s;
        platform::evaluate("QX_CVSER()");
      }
      usleep(200);
    }
    int code = 0;
    for (int s = 1; s <= 2; ++s) {
      bool stored = false;
      for (size_t i = 1; i <= table(Pub::VARS).size(); ++i) {
        ListRef e = record(Pub::VARS, i);
        stored |= e->at(Electron::SERVER_INDEX) == Value(s) && e->at(Electron::ELECTRON_VALUE) == Value("data");
      }
      if (!stored || !listIn(record(Pub::SERVERS, s)->at(Server::ACCEPTED_LIST)).empty()) code |= s;
    }
    return code;  // bit s: target s missed its data or its disconnect
  });
  ASSERT_TRUE(ready.wait());
  level2();
  server("Client");
  connection({"T1", "T2"});
  platform::evaluate("QX_CCONNECT()");  // 1 and 2
  auto accepted = [&] {
    std::vector<Message> m = messages();
    return m.size() == 2 && m[0].r5 == "TRUE" && m[1].r5 == "TRUE";
  };
  for (int i = 0; i < 20000 && !accepted(); ++i) usleep(200);
  ASSERT_TRUE(accepted());
  platform::evaluate("QX_CSD('data')");      // 3 and 4
  platform::evaluate("QX_CDISCONNECT()");  // 5 and 6
  EXPECT_EQ(tables_test::join(targets), 0);
  std::vector<std::string> numbers;
  for (const Message& m : messages()) numbers.push_back(m.op + " " + m.r2 + " " + m.r4);
  EXPECT_EQ(numbers, (std::vector<std::string>{"1 Slave T1", "1 Slave T2", "3 T1 1", "3 T2 2", "4 T1 1", "4 T2 2"}));
  EXPECT_EQ(deleteMarks(), "******");
}

// A target that hangs up on the client is sent nothing more; the other
// targets still are, and the send says that one got nothing.
TEST_F(Messaging, ATargetThatHungUpIsSentNothingMore) {
  level2();
  server("Client");
  connection({"T1", "T2"});
  QX_CVSER();
  QX_CCONNECT();  // 1 to T1, 2 to T2
  write({"4", "T2", "Client", "", connectionText(2), ""});
  for (int i = 0; i < 3; ++i) QX_CVSER();
  EXPECT_EQ(QX_CSD("data"), Value(false));
  EXPECT_EQ(QX_CSV("V"), Value(false));
  QX_CDISCONNECT();
  std::vector<std::string> sent;
  for (const Message& m : messages()) sent.push_back(m.op + " " + m.r2 + " " + m.r4);
  EXPECT_EQ(sent, (std::vector<std::string>{"1 Slave T1", "1 Slave T2", "4 Client 2", "3 T1 1", "2 T1 1", "4 T1 1"}));
}

TEST_F(Messaging, ClientLockFailureLosesOnlyThatRecord) {
  level2();
  server("Client");
  connection({"T1", "T2"});
  testing_support::LockHolder holder(dir_ + "/QX2.DBF");
  ASSERT_TRUE(holder.held());
  QX_CCONNECT();
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{"Lock Process Failed", "Lock Process Failed"}));
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(listIn(serverField(Server::ACCEPTED_LIST)).empty());
}

// Data that is not a text is refused before anything is appended, so the
// error handler's close of every table has no half-written record to commit.
TEST_F(Messaging, DataThatIsNoTextWritesNothing) {
  level2();
  server("Client");
  connection({"T1", "T2"});
  QX_CCONNECT();
  EXPECT_EQ(testing_support::raisedCode([] { QX_CSD(42); }), platform::EG_DATATYPE);
  tables::closeAll();  // as the error handler does
  sys(Sys::TABLE_OPEN) = false;
  EXPECT_EQ(messages().size(), 2u);
  testing_support::LockHolder holder(dir_ + "/QX2.DBF");  // no lock was left behind
  EXPECT_TRUE(holder.held());
}

TEST_F(Messaging, EmptyTargetListOnlyClosesTheTable) {
  level2();
  server("Client");
  connection({});
  QX_OVFILE("QX2.DBF");
  QX_CCONNECT();
  EXPECT_EQ(sys(Sys::TABLE_OPEN), Value(false));
  EXPECT_TRUE(messages().empty());
}

// Client C and target S in two processes, S polling in a loop.
TEST_F(Messaging, WorkedSequenceBetweenTwoProcesses) {
  tables_test::Pipe ready;
  pid_t target = tables_test::spawn([&] {
    level2();
    server("S", "QX_ACCCON()");
    QX_CVSER();  // the first poll, on the empty table
    ready.send();
    for (int i = 0; i < 20000 && serverField(Server::READ_CURSOR).number() < 3; ++i) {
      QX_CVSER();
      usleep(200);
    }
    bool stored = record(Pub::VARS, table(Pub::VARS).size())->at(Electron::ELECTRON_VALUE) == Value("hello");
    return stored && QX_VSL2ICA(1) == Value(false) ? 0 : 1;
  });
  ASSERT_TRUE(ready.wait());
  level2();
  server("C");
  connection({"S"});
  QX_CCONNECT();  // record 1
  for (int i = 0; i < 20000 && messages()[0].r5 != "TRUE"; ++i) usleep(200);
  ASSERT_EQ(messages()[0].r5, "TRUE");
  QX_CSD("hello");    // record 2
  QX_CDISCONNECT();  // record 3
  EXPECT_EQ(tables_test::join(target), 0);
  EXPECT_EQ(deleteMarks(), "***");
}

TEST_F(Messaging, Level1Delivery) {
  server("SERVER10");
  server("Server1", "QX_ACCCON()");
  server("Client");
  connection({" server1 "});
  EXPECT_EQ(QX_CSV("V"), Value(false));  // not accepted yet: nothing runs
  EXPECT_TRUE(callLog().empty());
  QX_CCONNECT();  // exact but for case and blanks: Server1, whose veto accepts
  EXPECT_EQ(record(Pub::SERVERS, 3)->at(Server::CONNECTION_ACCEPTED), Value(true));
  EXPECT_EQ(pub(Pub::AS), Value(3));
  EXPECT_EQ(record(Pub::SERVERS, 2)->at(Server::REQUEST_TYPE), Value(1));
  // Sends find the first server whose name begins with the target's: here
  // the untrimmed " server1 " begins no name, so nothing is delivered.
  size_t before = table(Pub::VARS).size();
  QX_CSD(42);
  EXPECT_EQ(table(Pub::VARS).size(), before);
  listIn(sys(Sys::TARGET_SERVERS)).set(1, "server1");  // now SERVER10 comes first
  QX_CSD(42);
  ListRef data = record(Pub::VARS, table(Pub::VARS).size());
  EXPECT_EQ(data->at(Electron::SERVER_INDEX), Value(1));
  EXPECT_EQ(data->at(Electron::ELECTRON_VALUE), Value(42));
  EXPECT_EQ(callLog().back(), "SERVER10 rv,.F.,.T.,.F.");
}

TEST_F(Messaging, Level1AnswerMarksTheRequester) {
  server("CLIENT10");
  server("T", "QX_ACCCON()");
  server("U", "QX_REFCON()");
  server("Client");
  connection({"T"});
  connection({"U"});
  sys(Sys::SEL_CONNECTION) = 1;
  QX_CCONNECT();
  EXPECT_EQ(record(Pub::SERVERS, 4)->at(Server::CONNECTION_ACCEPTED), Value(true));
  EXPECT_EQ(record(Pub::SERVERS, 1)->at(Server::CONNECTION_ACCEPTED), Value(false));
  size_t before = table(Pub::VARS).size();
  QX_CSD("x");  // accepted: delivered
  EXPECT_EQ(table(Pub::VARS).size(), before + 1);
  record(Pub::SERVERS, 1)->at(Server::CONNECTION_ACCEPTED) = true;
  sys(Sys::SEL_CONNECTION) = 2;
  QX_CCONNECT();  // refused: the client's flag is cleared, not CLIENT10's
  EXPECT_EQ(record(Pub::SERVERS, 4)->at(Server::CONNECTION_ACCEPTED), Value(false));
  EXPECT_EQ(record(Pub::SERVERS, 1)->at(Server::CONNECTION_ACCEPTED), Value(true));
  EXPECT_EQ(QX_CSD("x"), Value(false));
  EXPECT_EQ(table(Pub::VARS).size(), before + 1);
}

TEST_F(Messaging, Level1VetoNameRunsTheLastMatchingVeto) {
  server("T");
  setModes(4, 3, 3);
  for (const char* name : {"ABC", "ABD"}) {
    QX_NEWVETO(name);
    QX_NEWCIRCUIT("V");
    QX_NEWBRANCH("B");
    QX_NRESIS(name);
    QX_NEWR(std::string("LOG('") + name + "', QX_RVNAME())", std::string("Circuits\\V\\B\\") + name);
  }
  QX_RECVETO("");  // "" begins every name: the last veto is the receive veto
  server("Client");
  connection({"T"});
  serverField(Server::CONNECTION_ACCEPTED) = true;
  QX_CCONNECT();
  callLog().clear();
  QX_CSV("AB");
  EXPECT_EQ(callLog(), (std::vector<std::string>{"ABD,AB", "ABD,AB"}));
  QX_CDISCONNECT();
  callLog().clear();
  EXPECT_TRUE(QX_CSD("x").isNil());
  EXPECT_TRUE(callLog().empty());
  EXPECT_EQ(sys(Sys::TARGET_SERVERS), Value(0));
  EXPECT_EQ(sys(Sys::SEL_CONNECTION), Value(0));
}

class Level3 : public Messaging {
 protected:
  void SetUp() override {
    Messaging::SetUp();
    // As an editor saves it: a line break at the end, then the end-of-file byte.
    std::ofstream(dir_ + "/VETOPATH.TXT") << "  " << dir_ << " \r\n\x1a";
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    QX_NEWSERVER("Client", "Slave", "0");  // no declarations of its own before
    QX_SVSL("3");
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    Messaging::TearDown();
  }
  std::filesystem::path previous_;
};

TEST_F(Level3, StartUpBuildsTheClient) {
  EXPECT_EQ(QX_GVSL(), Value(2));
  EXPECT_EQ(QX_GVSP(Value()), Value(dir_));  // from VETOPATH.TXT, without its line end and end-of-file byte
  EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(true));
  EXPECT_EQ(serverField(Server::START_RESISTANCE), Value("CIRCUITS\\SYS_C1\\B1\\STARTUP"));
  for (auto [p, v] : {std::pair{Pub::FLAG, 4}, {Pub::FLAG2, 3}, {Pub::FLAG3, 4}}) EXPECT_EQ(pub(p), Value(v));
  EXPECT_EQ(QX_OOP2("VSL3.FEEDBACK"), Value(false));
  EXPECT_EQ(QX_OOP2("VSL3.MULTISEND"), Value(false));
  ListRef veto = record(Pub::VETOS, table(Pub::VETOS).size());
  EXPECT_EQ(vetoHandler(*veto), "Circuits\\SYS_C1\\B1\\DATAARRIVAL");
  EXPECT_TRUE(serverField(Server::ICH_NAME) == Value(""));
}

// The shared folder read again by STARTUP, as the firing loop runs it: the
// blanks, tabs and line breaks that end the file are no part of the path,
// whichever editor wrote it; blanks inside the path stay.
TEST_F(Level3, SharedFolderFromVetopathAsEditorsSaveIt) {
  struct Case {
    const char* content;
    const char* folder;
  } cases[] = {
      {"/srv/share\r\n", "/srv/share"},
      {"/srv/share\n\x1a", "/srv/share"},
      {"\t /srv/my share \t\r\n\r\n", "/srv/my share"},
      {"/srv/share\x1a", "/srv/share"},
      {"\r\n\x1a", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ + "/VETOPATH.TXT", std::ios::binary | std::ios::trunc) << c.content;
    platform::evaluate("QX_CALLR('Circuits\\SYS_C1\\B1\\STARTUP')");
    EXPECT_EQ(platform::evaluate("QX_GVSP(0)"), Value(c.folder)) << c.content;
    EXPECT_EQ(platform::evaluate("QX_GVSL()"), Value(2));
  }
}

TEST_F(Level3, ConnectSendAndCloseThroughTheGateway) {
  QX_DSAP(" tcpip ", "10.0.0.1", "5000");
  QX_SCC("DATA", "K", "P", "MYCON");
  QX_CCONNECT();
  EXPECT_EQ(sys(Sys::LEVEL3_LINK), Value(true));
  QX_CSD("payload");
  QX_CDISCONNECT();
  EXPECT_EQ(sys(Sys::LEVEL3_LINK), Value(false));
  EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(true));
  std::vector<std::string> seen;
  for (const Message& m : messages()) seen.push_back(m.op + " " + m.r2 + " " + m.r3 + " " + m.r4);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 Slave 0 TCPIP", "3 TCPIP 10.0.0.1 1", "3 TCPIP 5000 1",
                                            "2 TCPIP CONNECT 1", "3 TCPIP payload 1", "2 TCPIP SENDDATA 1",
                                            "2 TCPIP CLOSE 1", "4 TCPIP  1"}));
}

// A send handed to the client tells whether its method's records went out:
// false while another process holds the message table's file lock.
TEST_F(Level3, ASendThroughTheGatewayWhoseRecordsMissReturnsFalse) {
  QX_DSAP("TCPIP", "10.0.0.1", "5000");
  QX_SCC("DATA", "K", "P", "MYCON");
  QX_CCONNECT();
  size_t written = messages().size();
  {
    testing_support::LockHolder holder(dir_ + "/QX2.DBF");
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(QX_CSD("payload"), Value(false));
    EXPECT_EQ(QX_CSV("VETO"), Value(false));
  }
  EXPECT_EQ(messages().size(), written);
  EXPECT_TRUE(QX_CSD("payload").isNil());
  EXPECT_EQ(messages().size(), written + 2);
}

TEST_F(Level3, ListenAtTheServersOwnAccessPoint) {
  QX_STARTBIND();  // no access point of its own: nothing
  EXPECT_TRUE(messages().empty());
  QX_DSAP("CLIENT", "0.0.0.0", "7000");
  QX_OOP1("VSL3.MULTISEND", true);
  QX_STARTBIND();
  EXPECT_EQ(sys(Sys::LEVEL3_LINK), Value(true));
  std::vector<std::string> seen;
  for (const Message& m : messages()) seen.push_back(m.op + " " + m.r3);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 0", "3 0.0.0.0", "3 7000", "2 BIND", "2 MULTISENDON", "2 FEEDBACKOFF"}));
}

// The gateway writes "TCPIP" as the sender on the client's connection and
// is served; a record forged by another process on that connection is not,
// and the client's close still goes to the gateway.
TEST_F(Level3, OnlyTheGatewaySendsOnTheClientsConnection) {
  platform::evaluate("QX_CVSER()");
  platform::evaluate("QX_DSAP('TCPIP', '10.0.0.1', '5000')");
  platform::evaluate("QX_SCC('DATA', 'K', 'P', 'MYCON')");
  platform::evaluate("QX_CCONNECT()");  // 1 to 4
  write({"3", "EVIL", "CLIENT", "forged", connectionText(1), "FALSE"});
  write({"3", "TCPIP", "CLIENT", "from the gateway", connectionText(1), "FALSE"});
  for (int i = 0; i < 6; ++i) platform::evaluate("QX_CVSER()");
  ListRef data = record(Pub::VARS, table(Pub::VARS).size());
  EXPECT_EQ(data->at(Electron::ELECTRON_VALUE), Value("from the gateway"));
  EXPECT_EQ(deleteMarks(), "     *");
  platform::evaluate("QX_CDISCONNECT()");
  std::vector<std::string> seen;
  for (const Message& m : messages()) seen.push_back(m.op + " " + m.r2 + " " + m.r3 + " " + m.r4);
  EXPECT_EQ(seen.back(), "4 TCPIP  1");
  EXPECT_EQ(seen[seen.size() - 2], "2 TCPIP CLOSE 1");
}

// LISTEN writes its six records to the gateway as they are also when the
// gateway has an access point: the level-3 flag is off while it sends, and
// as it was afterwards, also when an error ends LISTEN.
TEST_F(Level3, ListenIsShieldedFromTheLevel3Route) {
  platform::evaluate("QX_DSAP('TCPIP', '10.0.0.1', '5000')");
  platform::evaluate("QX_DSAP('CLIENT', '0.0.0.0', '7000')");
  platform::evaluate("QX_STARTBIND()");
  std::vector<std::string> seen;
  for (const Message& m : messages()) seen.push_back(m.op + " " + m.r2 + " " + m.r3);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 Slave 0", "3 TCPIP 0.0.0.0", "3 TCPIP 7000", "2 TCPIP BIND",
                                            "2 TCPIP MULTISENDOFF", "2 TCPIP FEEDBACKOFF"}));
  EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(true));
  EXPECT_EQ(sys(Sys::LEVEL3_LINK), Value(true));
  platform::evaluate("QX_OOP1('VSL3.SOCKET_PORT', 7000)");  // no text: its send raises
  EXPECT_EQ(testing_support::raisedCode([] { platform::evaluate("QX_CALLR('Circuits\\SYS_C1\\B1\\LISTEN')"); }),
            platform::EG_DATATYPE);
  EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(true));
  sys(Sys::LEVEL3_ON) = false;  // and a flag that was off stays off
  platform::evaluate("QX_OOP1('VSL3.SOCKET_PORT', '7000')");
  platform::evaluate("QX_CALLR('Circuits\\SYS_C1\\B1\\LISTEN')");
  EXPECT_EQ(sys(Sys::LEVEL3_ON), Value(false));
}

TEST_F(Level3, OnlyTheFirstTargetWithAnAccessPointIsServed) {
  setModes(4, 3, 4);
  QX_NEWCONNECTION("OTHERS");
  QX_CONSET("X", 5);
  QX_CONSET("Y", 6);
  QX_CONSET("Z", 7);
  QX_CONSET("W", 8);
  for (const char* t : {"NOSAP", "SAP2", "SAP3"}) QX_CONSERVER(t);
  QX_DSAP("SAP2", "2.2.2.2", "2");
  QX_DSAP("SAP3", "3.3.3.3", "3");
  QX_SCC("X", "Y", "Z", "W");
  QX_CCONNECT();
  std::vector<std::string> seen;
  for (const Message& m : messages()) seen.push_back(m.op + " " + m.r2 + " " + m.r3);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 Slave 0", "3 TCPIP 2.2.2.2", "3 TCPIP 2", "2 TCPIP CONNECT"}));
}

// Another server of the process goes through the message table, also
// while the client's link is set or its target has an access point, and
// leaves the link alone; the client's own server still goes through it.
TEST_F(Level3, OnlyTheClientsOwnServerGoesThroughIt) {
  platform::evaluate("QX_DSAP('TCPIP', '10.0.0.1', '5000')");
  platform::evaluate("QX_DSAP('OTHER', '10.0.0.2', '6000')");
  QX_NEWSERVER("Other", "Slave", "0");
  connection({"TCPIP"});
  auto as = [](int server, const char* text) {
    pub(Pub::AS) = server;
    platform::evaluate(text);
  };
  as(2, "QX_CCONNECT()");  // the search would find TCPIP's access point
  EXPECT_EQ(sys(Sys::LEVEL3_LINK), Value(false));
  as(2, "QX_STARTBIND()");  // no client to listen through: nothing
  as(1, "QX_SCC('DATA', 'K', 'P', 'MYCON')");
  as(1, "QX_CCONNECT()");
  EXPECT_EQ(sys(Sys::LEVEL3_LINK), Value(true));
  as(2, "QX_CSD('theirs')");
  as(2, "QX_CDISCONNECT()");
  EXPECT_EQ(sys(Sys::LEVEL3_LINK), Value(true));
  as(1, "QX_CSD('mine')");
  std::vector<std::string> seen;
  for (const Message& m : messages()) seen.push_back(m.op + " " + m.r1 + " " + m.r3);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 Other 0", "1 Client 0", "3 Client 10.0.0.1", "3 Client 5000",
                                            "2 Client CONNECT", "3 Other theirs", "4 Other ", "3 Client mine",
                                            "2 Client SENDDATA"}));
  EXPECT_TRUE(terminal.lines().empty());
}

TEST_F(Level3, MethodBodiesCalledDirectly) {
  QX_CALLR("Circuits\\SYS_C1\\B1\\CONNECT");  // only inside a method call
  EXPECT_TRUE(messages().empty());
  QX_SCC("DATA", "K", "P", "MYCON");
  sys(Sys::LEVEL3_ON) = false;
  QX_CCONNECT();
  QX_CALLR("Circuits\\SYS_C1\\B1\\CLOSE");  // also outside: sends CLOSE and disconnects
  std::vector<std::string> seen;
  for (const Message& m : messages()) seen.push_back(m.op + " " + m.r3);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 0", "2 CLOSE", "4 "}));
  serverField(Server::REQUEST_TYPE) = 2;
  QX_CALLR("Circuits\\SYS_C1\\B1\\NEW_CONNECTION");
  EXPECT_TRUE(terminal.lines().empty());
  serverField(Server::REQUEST_TYPE) = 1;
  QX_SVSL("1");
  sys(Sys::SENDER_NAME) = "CLIENT";
  QX_CALLR("Circuits\\SYS_C1\\B1\\NEW_CONNECTION");
  EXPECT_EQ(terminal.lines(), std::vector<std::string>{"THERE ARE CONNECTION"});
  EXPECT_EQ(serverField(Server::CONNECTION_ACCEPTED), Value(true));
}
