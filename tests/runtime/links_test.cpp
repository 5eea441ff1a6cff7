/*
 * Exercises vetos, channels and connections, the records that link a server to handlers and to
 * subshells of its data tree. Declarers such as QX_NEWATOM or QX_NEWCIRCUIT act according to the
 * modes given to setModes, so each test sets the modes first and then declares the parent record
 * before its parts. With the third mode at 3 the parts fill the current veto or channel, and at 4
 * the current connection. The later tests open a channel, which loads its subshell's variables
 * into public ones, and then close or clear it.
 */
#include "runtime/links.h"

#include "fixture.h"
#include "runtime/circuits.h"
#include "runtime/datatree.h"
#include "runtime/domain.h"
#include "runtime/records.h"
#include "runtime/servers.h"

using namespace runtime;

// Each test starts with server "A" as server 1 and active; a server declared later becomes the
// active one until AS is set back.
class Links : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    QX_NEWSERVER("A", "Slave", "0");
  }
  // Copies a record's fields in order, counting from 1, so that one comparison checks the record's
  // length as well as its values.
  static std::vector<Value> fields(ListRef r) {
    std::vector<Value> v;
    for (size_t i = 1; i <= r->size(); ++i) v.push_back(r->at(i));
    return v;
  }
};

TEST_F(Links, VetoDeclaredWithItsHandler) {
  setModes(4, 3, 3);
  QX_VTYPE("X");  // no veto yet: nothing
  QX_NEWVETO("DATA_ARRIVAL");
  QX_VTYPE("GENERAL");
  QX_NEWCIRCUIT("SYS_C1");
  QX_NEWBRANCH("B1");
  QX_NRESIS("DATAARRIVAL");
  EXPECT_EQ(fields(record(Pub::VETOS, 1)),
            (std::vector<Value>{1, 1, "DATA_ARRIVAL", "GENERAL", "SYS_C1", "B1", "DATAARRIVAL"}));
  EXPECT_EQ(vetoHandler(*record(Pub::VETOS, 1)), "Circuits\\SYS_C1\\B1\\DATAARRIVAL");
  QX_NEWVETO("DATA_ARRIVAL");  // a name in use is accepted
  // Records are numbered on even when the name repeats: the second "DATA_ARRIVAL" gets ID 2 and
  // starts with no circuit, branch or position.
  EXPECT_EQ(record(Pub::VETOS, 2)->at(Veto::VETO_ID), Value(2));
  // The separators remain when the names are missing: the escaped literal spells "Circuits"
  // followed by three backslashes.
  EXPECT_EQ(vetoHandler(*record(Pub::VETOS, 2)), "Circuits\\\\\\");  // names never set count as empty
}

TEST_F(Links, CurrentVetoIsTheActiveServersLast) {
  setModes(4, 3, 3);
  QX_NEWVETO("V1");
  QX_NEWSERVER("B", "Slave", "0");
  QX_VTYPE("X");  // B has none: A's stays untouched
  QX_NEWVETO("V2");
  // V2 is now the last veto in the table but belongs to B. With A active again, the type must land
  // on V1.
  pub(Pub::AS) = 1;
  QX_VTYPE("T");
  EXPECT_EQ(record(Pub::VETOS, 1)->at(Veto::VETO_TYPE), Value("T"));
  EXPECT_TRUE(record(Pub::VETOS, 2)->at(Veto::VETO_TYPE).isNil());
}

TEST_F(Links, ChannelNamesItsSubshell) {
  setModes(4, 3, 3);
  QX_NEWATOM("DATA");  // no channel yet: nothing
  QX_NEWCHANNEL("MY_INPUT_CHANNEL");
  QX_CHTYPE("Input");
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  EXPECT_EQ(fields(record(Pub::CHANNELS, 1)), (std::vector<Value>{1, 1, "MY_INPUT_CHANNEL", "Input", "DATA", "K", "S"}));
  // Neither QX_NEWATOM call, before or after the channel was declared, may add to the data tree in
  // these modes.
  EXPECT_TRUE(table(Pub::ATOMS).empty());
}

TEST_F(Links, ConnectionSettingsAndTargets) {
  setModes(4, 3, 4);
  QX_NEWCONNECTION("MYCON");
  for (size_t f = Connection::CONNECTION_TYPE; f <= Connection::CON_ELECTRON; ++f) {
    EXPECT_EQ(record(Pub::CONNECTIONS, 1)->at(f), Value(0)) << f;
  }
  QX_CONTYPE(1);
  // The second argument picks the setting, from 1 (CON_INPUT_CHANNEL) to 8 (CON_ELECTRON); 0 and 9
  // lie just outside that range.
  QX_CONSET("MY_INPUT_CHANNEL", 1);
  QX_CONSET("x", 8);
  QX_CONSET("never", 9);  // no such setting: nothing
  QX_CONSET("never", 0);
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("P");
  QX_CONSERVER("TCPIP");
  // Servers are appended without a check for duplicates, so the same name twice gives two entries.
  QX_CONSERVER("TCPIP");
  ListRef con = record(Pub::CONNECTIONS, 1);
  EXPECT_EQ(con->at(Connection::CONNECTION_TYPE), Value(1));
  EXPECT_EQ(con->at(Connection::CON_INPUT_CHANNEL), Value("MY_INPUT_CHANNEL"));
  EXPECT_EQ(con->at(Connection::CON_ELECTRON), Value("x"));
  EXPECT_EQ(con->at(Connection::CON_ATOM), Value("DATA"));
  EXPECT_EQ(con->at(Connection::CON_SHELL), Value("K"));
  EXPECT_EQ(con->at(Connection::CON_SUBSHELL), Value("P"));
  EXPECT_EQ(con->at(Connection::CON_SERVERS).list()->size(), 2u);
  EXPECT_EQ(con->size(), 13u);
}

TEST_F(Links, DeclarersOutsideTheirModeDoNothing) {
  setModes(4, 3, 3);
  QX_NEWCONNECTION("C");
  setModes(4, 3, 4);
  QX_NEWVETO("V");
  QX_NEWCHANNEL("CH");
  EXPECT_TRUE(table(Pub::CONNECTIONS).empty());
  EXPECT_TRUE(table(Pub::VETOS).empty());
  EXPECT_TRUE(table(Pub::CHANNELS).empty());
  EXPECT_TRUE(terminal.out.empty());
}

class Channels : public Links {
 protected:
  // Server A's data tree with two subshells and the channels "INPUT" and
  // "OUTPUT" on them; a channel of server B named "IN".
  void SetUp() override {
    Links::SetUp();
    setModes(1, 1, 1);
    QX_NEWATOM("DATA");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("S");
    Value v[] = {"CH_V", 1, 5};
    QX_NEWVAR(v);
    Value b[] = {"CH_B", 2, 6};
    QX_NEWVAR(b);
    // "D" gets no variables, so the two in VARS both belong to "S".
    QX_NEWSUBSHELL("D");
    setModes(4, 3, 3);
    QX_NEWCHANNEL("INPUT");
    QX_NEWATOM("DATA");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("S");
    QX_NEWCHANNEL("OUTPUT");
    QX_NEWATOM("DATA");
    QX_NEWSHELL("K");
    QX_NEWSUBSHELL("D");
    QX_NEWSERVER("B", "Slave", "0");
    // Matches the search text "in" exactly, yet must not be chosen while server A is active.
    QX_NEWCHANNEL("IN");
    pub(Pub::AS) = 1;
  }
};

// The name is matched as a prefix, ignoring case, among the active server's channels: "in" finds
// "INPUT" and "OUT" finds "OUTPUT". A leading blank is significant, so " IN" finds none.
TEST_F(Channels, OpenLoadsTheChannelsSubshell) {
  struct Case {
    const char* name;
    bool opens;
    Value selected;
  } cases[] = {{"in", true, "S"}, {"", true, "S"}, {"OUT", true, "D"}, {" IN", false, Value()}, {"X", false, Value()}};
  for (const auto& c : cases) {
    QX_CLOSEDOMAIN(Value());
    // Reset for each case, so that a failed open shows as nil and not as the previous case's
    // subshell.
    sys(Sys::SEL_SUBSHELL) = Value();
    EXPECT_EQ(QX_OPCH(c.name), Value(c.opens)) << c.name;
    EXPECT_EQ(sys(Sys::SEL_SUBSHELL), c.selected) << c.name;
  }
  QX_OPCH("INPUT");
  EXPECT_EQ(QX_AEC(), Value(2));
  EXPECT_EQ(platform::readPublic("CH_V"), Value(5));
  QX_OPCH("NONE");  // no match: the domain stays
  EXPECT_EQ(QX_AEC(), Value(2));
}

TEST_F(Channels, CloseStoresBackAndClearDeletes) {
  QX_OPCH("INPUT");
  platform::assignPublic("CH_V", 50);
  QX_CLOSECH();
  // Closing writes the public variable back: the record declared with 5 now holds 50.
  EXPECT_EQ(record(Pub::VARS, 1)->at(Electron::ELECTRON_VALUE), Value(50));
  EXPECT_EQ(QX_AEC(), Value(0));
  QX_OPCH("INPUT");
  QX_CLEARCH();
  EXPECT_TRUE(table(Pub::VARS).empty());
  EXPECT_EQ(QX_AEC(), Value(0));
}

TEST_F(Channels, InputChannelName) {
  QX_SICH("INPUT");
  EXPECT_EQ(record(Pub::SERVERS, 1)->at(Server::ICH_NAME), Value("INPUT"));
}

TEST_F(Links, TraceScreens) {
  pub(Pub::VISIBLE) = true;
  setModes(4, 3, 3);
  QX_NEWVETO("V");
  QX_NEWCHANNEL("C");
  // Setting a field prints no trace; only the three declarations do, with five lines each.
  QX_VTYPE("changes only");
  setModes(4, 3, 4);
  QX_NEWCONNECTION("N");
  EXPECT_EQ(terminal.lines(), (std::vector<std::string>{
                                  " Creating New VETO...", "", "", " VETO NAME       : V", " VETO ID         :          1",
                                  " Creating New CHANNEL...", "", "", " CHANNEL NAME       : C",
                                  " CHANNEL ID         :          1", " Creating New CONNECTION...", "", "",
                                  " CONNECTION NAME       : N", " CONNECTION ID         :          1"}));
}
