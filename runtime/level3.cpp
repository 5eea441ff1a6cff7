#include "runtime/level3.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/frames.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/circuits.h"
#include "runtime/client.h"
#include "runtime/datatree.h"
#include "runtime/firing.h"
#include "runtime/links.h"
#include "runtime/memory.h"
#include "runtime/objects.h"
#include "runtime/servers.h"
#include "runtime/transport.h"

namespace runtime {

using platform::Args;
using platform::Frame;
using platform::adapt;
using platform::arg;

namespace {

void setModes(double data, double vessel, double link) {
  pub(Pub::FLAG) = data;
  pub(Pub::FLAG2) = vessel;
  pub(Pub::FLAG3) = link;
}

void variable(const char* name) {
  Value args[] = {name, 1, Value()};
  QX_NEWVAR(args);
}

void subshellOf(const char* atom, const char* shell, const char* subshell) {
  QX_NEWATOM(atom);
  QX_NEWSHELL(shell);
  QX_NEWSUBSHELL(subshell);
}

// The client's positions in branch B1, each a method of the class "VSL3".
constexpr const char* kMethods[] = {"CONNECT", "SENDDATA",       "DATAARRIVAL", "CLOSE",
                                    "STARTUP", "SENDVETO", "NEW_CONNECTION", "LISTEN"};

// The bindings of the method bodies, in the order they are made.
constexpr std::pair<const char*, const char*> kBindings[] = {
    {"kevTAR1()", "Circuits\\SYS_C1\\B1\\CONNECT"},
    {"kevTAR2()", "Circuits\\SYS_C1\\B1\\SENDDATA"},
    {"kevTAR3()", "Circuits\\SYS_C1\\B1\\DATAARRIVAL"},
    {"kevTAR4()", "Circuits\\SYS_C1\\B1\\CLOSE"},
    {"kevTAR5()", "Circuits\\SYS_C1\\B1\\STARTUP"},
    {"kevTAR7()", "Circuits\\SYS_C1\\B1\\SENDVETO"},
    {"kevTAR8()", "Circuits\\SYS_C1\\B1\\NEW_CONNECTION"},
    {"kevTAR9()", "Circuits\\SYS_C1\\B2\\MAIN"},
    {"kevTAR10()", "Circuits\\SYS_C1\\B1\\LISTEN"},
};

// Holds the level-3 flag off while a method of the client sends, so that
// its sends take the message table; then sets it to `after`, also when an
// error unwinds the method.
class Level3Off {
 public:
  explicit Level3Off(Value after) : after_(std::move(after)) { sys(Sys::LEVEL3_ON) = false; }
  ~Level3Off() { sys(Sys::LEVEL3_ON) = after_; }
  Level3Off(const Level3Off&) = delete;
  Level3Off& operator=(const Level3Off&) = delete;

 private:
  Value after_;
};

Value attribute(const char* expression) { return QX_OOP2(expression); }

bool insideMethod() { return QX_CASMETHOD().isTrue(); }

// CONNECT and LISTEN begin alike: select MYCON, connect, then send the
// access point loaded last.
void connectAndSendAccessPoint() {
  QX_SCC("DATA", "K", "P", "MYCON");
  QX_CCONNECT();
  QX_CSD(attribute("VSL3.SOCKET_ADDRESS"));
  QX_CSD(attribute("VSL3.SOCKET_PORT"));
}

// The whole of a text file, without a last end-of-file byte 26; "" when
// the file is missing.
std::string wholeFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!s.empty() && s.back() == 26) s.pop_back();
  return s;
}

// The folder written in a text file as any editor saves it: the line break
// and blanks or tabs that end the line are no part of the path.
std::string folderIn(const std::string& text) {
  std::string_view folder = platform::trimmed(text);
  while (!folder.empty() && std::string_view(" \t\r\n").find(folder.back()) != std::string_view::npos) {
    folder.remove_suffix(1);
  }
  return std::string(folder);
}

Value KEVTAR1(Args) {
  Frame f("KEVTAR1");
  if (!insideMethod()) return Value();
  connectAndSendAccessPoint();
  QX_CSV("CONNECT");
  return Value();
}

Value KEVTAR2(Args) {
  Frame f("KEVTAR2");
  if (!insideMethod()) return Value();
  QX_CSD(attribute("VSL3.DATASTR"));
  QX_CSV("SENDDATA");
  return Value();
}

Value KEVTAR3(Args) {
  Frame f("KEVTAR3");
  return Value();
}

Value KEVTAR4(Args) {
  Frame f("KEVTAR4");
  QX_CSV("CLOSE");
  QX_CDISCONNECT();
  return Value();
}

Value KEVTAR5(Args) {
  Frame f("KEVTAR5");
  std::string folder = folderIn(wholeFile("VETOPATH.TXT"));
  QX_SVSL("2");
  QX_SVSP(folder);
  return Value();
}

Value KEVTAR7(Args) {
  Frame f("KEVTAR7");
  if (!insideMethod()) return Value();
  QX_CSD(attribute("VSL3.DATASTR"));
  QX_CSV("SENDVETO");
  return Value();
}

Value KEVTAR8(Args) {
  Frame f("KEVTAR8");
  if (!QX_RTCON().isTrue()) return Value();
  platform::consoleLine("THERE ARE CONNECTION");
  QX_ACCCON();
  return Value();
}

Value KEVTAR9(Args) {
  Frame f("KEVTAR9");
  QX_NCLASS("VSL3", Value(), "DATA:L:S", "SYS_C1\\B1");
  QX_OOP2("VSL3.STARTUP()");
  QX_OOP1("VSL3.FEEDBACK", false);
  QX_OOP1("VSL3.MULTISEND", false);
  return Value();
}

Value KEVTAR10(Args) {
  Frame f("KEVTAR10");
  // Its records go to the gateway as they are: with the flag on, a
  // gateway that has an access point would take the BIND as data.
  Level3Off off(sys(Sys::LEVEL3_ON));
  connectAndSendAccessPoint();
  QX_CSV("BIND");
  QX_CSV(attribute("VSL3.MULTISEND").isTrue() ? "MULTISENDON" : "MULTISENDOFF");
  QX_CSV(attribute("VSL3.FEEDBACK").isTrue() ? "FEEDBACKON" : "FEEDBACKOFF");
  return Value();
}

// Runs a method of the client with the level-3 flag off, so that its sends
// take the message table and cannot come back into the level-3 decision.
void bridged(const char* expression) {
  Level3Off off(true);
  QX_OOP2(expression);
}

void bridgedWith(const Value& datastr, const char* expression) {
  Level3Off off(true);
  QX_OOP1("VSL3.DATASTR", datastr);
  QX_OOP2(expression);
}

}  // namespace

Value QX_L3STARTUP() {
  Frame f("QX_L3STARTUP");
  return QX_IPCLI();
}

bool ownsLevel3Client() { return serverField(Server::LEVEL3_CLIENT).isTrue(); }

Value QX_IPCLI() {
  Frame f("QX_IPCLI");
  serverField(Server::LEVEL3_CLIENT) = true;
  // The data tree.
  setModes(1, 1, 1);
  subshellOf("DATA", "K", "S");
  QX_NEWSUBSHELL("P");
  variable("MYCON");
  QX_NEWSUBSHELL("D");
  QX_NEWSUBSHELL("F");
  QX_NEWSHELL("L");
  QX_NEWSUBSHELL("S");
  for (const char* name : {"Socket_Address", "Socket_Port", "DATASTR", "Feedback", "MultiSend"}) variable(name);
  // The circuit tree.
  setModes(4, 3, 2);
  QX_SMSR("CIRCUITS\\SYS_C1\\B1\\STARTUP");
  QX_NEWCIRCUIT("SYS_C1");
  QX_NEWBRANCH("B1");
  for (const char* m : kMethods) QX_NRESIS(m);
  QX_NEWBRANCH("B2");
  QX_NRESIS("MAIN");
  // The veto and the two channels.
  pub(Pub::FLAG3) = 3;
  QX_NEWVETO("DATA_ARRIVAL");
  QX_VTYPE("GENERAL");
  QX_NEWCIRCUIT("SYS_C1");
  QX_NEWBRANCH("B1");
  QX_NRESIS("DATAARRIVAL");
  QX_NEWCHANNEL("MY_INPUT_CHANNEL");
  QX_CHTYPE("Input");
  subshellOf("DATA", "K", "S");
  QX_NEWCHANNEL("MY_OUTPUT_CHANNEL");
  QX_CHTYPE("Output");
  subshellOf("DATA", "K", "D");
  // The connection to the gateway.
  pub(Pub::FLAG3) = 4;
  QX_NEWCONNECTION("MYCON");
  QX_CONTYPE(1);
  QX_CONSET("MY_INPUT_CHANNEL", 1);
  QX_CONSET("MY_OUTPUT_CHANNEL", 2);
  subshellOf("DATA", "K", "P");
  QX_CONSET("MYCON", 8);
  QX_CONSERVER("TCPIP");
  for (auto [callText, address] : kBindings) QX_NEWR(callText, address);
  QX_CALLR("Circuits\\SYS_C1\\B2\\MAIN");
  return Value();
}

Value QX_DSAP(const Value& server, const Value& address, const Value& port) {
  Frame f("QX_DSAP");
  table(Pub::SAP).append(Value::listOf({server, address, port}));
  return Value();
}

Value QX_SSAP(const Value& server) {
  Frame f("QX_SSAP");
  if (!ownsLevel3Client()) return false;
  List& saps = table(Pub::SAP);
  for (size_t i = 1; i <= saps.size(); ++i) {
    ListRef sap = recordAt(saps, i);
    if (!platform::matches(sap->at(Sap::SAP_SERVER), server, platform::Trimmed | platform::Upper)) continue;
    QX_OOP1("VSL3.SOCKET_ADDRESS", sap->at(Sap::SAP_ADDRESS));
    QX_OOP1("VSL3.SOCKET_PORT", sap->at(Sap::SAP_PORT));
    return true;
  }
  return false;
}

Value QX_STARTBIND() {
  Frame f("QX_STARTBIND");
  if (!QX_SSAP(serverField(Server::SERVER_NAME)).isTrue()) return Value();
  QX_OOP2("VSL3.LISTEN()");
  sys(Sys::LEVEL3_LINK) = true;
  return Value();
}

Value QX_ENDBIND() {
  Frame f("QX_ENDBIND");
  return Value();
}

Value QX_L3CON() {
  Frame f("QX_L3CON");
  bridged("VSL3.CONNECT()");
  return Value();
}

Value QX_L3DIS() {
  Frame f("QX_L3DIS");
  bridged("VSL3.CLOSE()");
  return Value();
}

Value QX_L3SD(const Value& data) {
  Frame f("QX_L3SD");
  bridgedWith(data, "VSL3.SENDDATA()");
  return Value();
}

Value QX_L3SV(const Value& vetoName) {
  Frame f("QX_L3SV");
  bridgedWith(vetoName, "VSL3.SENDVETO()");
  return Value();
}

void registerLevel3Procedures() {
  static const platform::ProcedureDef kProcs[] = {
      {"QX_L3STARTUP", adapt<QX_L3STARTUP>},
      {"QX_IPCLI", adapt<QX_IPCLI>},
      {"QX_DSAP", adapt<QX_DSAP>},
      {"QX_SSAP", adapt<QX_SSAP>},
      {"QX_STARTBIND", adapt<QX_STARTBIND>},
      {"QX_ENDBIND", adapt<QX_ENDBIND>},
      {"QX_L3CON", adapt<QX_L3CON>},
      {"QX_L3DIS", adapt<QX_L3DIS>},
      {"QX_L3SD", adapt<QX_L3SD>},
      {"QX_L3SV", adapt<QX_L3SV>},
      {"KEVTAR1", KEVTAR1},
      {"KEVTAR2", KEVTAR2},
      {"KEVTAR3", KEVTAR3},
      {"KEVTAR4", KEVTAR4},
      {"KEVTAR5", KEVTAR5},
      {"KEVTAR7", KEVTAR7},
      {"KEVTAR8", KEVTAR8},
      {"KEVTAR9", KEVTAR9},
      {"KEVTAR10", KEVTAR10},
  };
  platform::registerProcedures(kProcs);
}

}  // namespace runtime
