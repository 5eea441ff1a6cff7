/*
 * Forks a child that runs a server's firing loop and steers it over two channels: control lines
 * name steps or ask for the end, and report lines answer them. In the child, runChild builds the
 * loop's circuit and PEER_TICK takes the control lines once per cycle. The procedures reach
 * channels, plan and deadline through the global `child`, which stays null in the test's process,
 * so the reporting ones must run only in the child.
 */
#include "peer.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <utility>

#include "child_exit.h"
#include "plain_table.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/eval.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/circuits.h"
#include "runtime/datatree.h"
#include "runtime/firing.h"
#include "runtime/links.h"
#include "runtime/memory.h"
#include "runtime/procedures.h"
#include "runtime/servers.h"
#include "runtime/transport.h"

namespace processes {

using platform::Args;
using platform::Value;
using namespace runtime;

namespace {

constexpr auto kLifetime = std::chrono::seconds(60);

// What the child process runs on: set once, after the fork.
struct Child {
  Channel* control;
  Channel* reports;
  const PeerPlan* plan;
  std::string table;
  std::chrono::steady_clock::time_point deadline;
  bool started = false;
  bool finishing = false;
  bool timedOut = false;
};
Child* child = nullptr;

void report(const std::string& line) { child->reports->send(line); }

// A child keeps only its own ends of its channels: an end of another
// child's channel held here would keep that one from seeing its peer go.
void closeAllBut(int a, int b) {
  // Both descriptors must be 3 or more, so that the standard streams stay open. With a = 7 and b =
  // 4 the swap gives 4 and 7, and 3, 5 to 6 and 8 upwards are closed. An empty range, such as 3 to
  // 2, closes nothing.
  if (a > b) std::swap(a, b);
  close_range(3, a - 1, 0);
  close_range(a + 1, b - 1, 0);
  close_range(b + 1, ~0U, 0);
}

std::string text(const Value& v) { return std::string(platform::trimmed(platform::fieldText(v))); }

// The texts of a list joined by commas; a value that is no list as it is.
std::string joined(const Value& v) {
  if (!v.isList()) return text(v);
  std::string out;
  for (size_t i = 1; i <= v.list()->size(); ++i) out += (i > 1 ? "," : "") + text(v.list()->at(i));
  return out;
}

// Console lines go back to the test.
class ReportingTerminal : public platform::Terminal {
 public:
  // Text after the last newline waits in line_: writing "ab" and then "c\nd" reports "console abc"
  // and keeps "d".
  void write(std::string_view utf8) override {
    for (char c : utf8) {
      if (c != '\n') {
        line_ += c;
        continue;
      }
      report("console " + line_);
      line_.clear();
    }
  }
  void discardInput() override {}
  void waitKey() override {}

 private:
  std::string line_;
};

// The done line, which finished() waits for, goes out only when every call text has returned. An
// unknown name gets no done line.
void runStep(const std::string& name) {
  auto it = child->plan->steps.find(name);
  if (it == child->plan->steps.end()) {
    report("unknown step " + name);
    return;
  }
  for (const std::string& callText : it->second) platform::evaluate(callText);
  report("done " + name);
}

// Once the test has asked it to finish, the loop ends when the server has
// read every record of the message table.
bool readToTheEnd() {
  // The count is read from the file on each call, so records appended after the finish request
  // matter too: a cursor of 12 ends the loop at 12 records, but not once a 13th is there.
  return serverField(Server::READ_CURSOR).number() >= plain::Table(child->table).count();
}

// The position of the loop's own circuit: one per firing cycle.
Value PEER_TICK(Args) {
  // Reported from the first cycle, so that a ready peer is one whose loop has begun to fire.
  if (!child->started) {
    child->started = true;
    report("ready");
  }
  while (std::optional<std::string> line = child->control->next(0)) {
    if (*line == "finish") {
      // Only a flag, as the server may need more cycles to read what is left.
      child->finishing = true;
    } else if (*line == "end") {
      QX_SHUTDOWN();
    } else {
      runStep(*line);
    }
  }
  // Tested before the finish request, so a server that never reaches the table's end still stops,
  // with exit status 3.
  if (std::chrono::steady_clock::now() > child->deadline) {
    child->timedOut = true;
    report("timed out");
    QX_SHUTDOWN();
  } else if (child->finishing && readToTheEnd()) {
    QX_SHUTDOWN();
  }
  if (child->plan->cycleMicros > 0) usleep(static_cast<useconds_t>(child->plan->cycleMicros));
  return Value();
}

Value REPORT(Args a) {
  std::string line;
  for (size_t i = 0; i < a.size(); ++i) line += (i ? " " : "") + text(a[i]);
  report(line);
  return Value();
}

Value CHECK_SEND(Args a) {
  if (!a.empty() && a[0] == Value(false)) report("dropped " + (a.size() > 1 ? text(a[1]) : ""));
  return Value();
}

Value RECEIVE(Args) {
  if (QX_RTCON().isTrue()) {
    // Sent before the acceptance, so a test that has read this line cannot yet count on an
    // accepted connection.
    report("connect " + text(QX_GSSNAME()));
    QX_ACCCON();
  } else {
    report(QX_RTSD().isTrue() ? "data" : "veto");
  }
  return Value();
}

Value REPORT_INPUT(Args) {
  List& vars = table(Pub::VARS);
  for (size_t i = 1; i <= vars.size(); ++i) {
    ListRef e = recordAt(vars, i);
    if (ownedByActive(*e) && e->at(Electron::ELECTRON_NAME) == Value("DATA_BLOCK")) {
      report("input " + text(e->at(Electron::ELECTRON_VALUE)));
    }
  }
  return Value();
}

Value REPORT_STATE(Args) {
  report("targets=" + joined(sys(Sys::TARGET_SERVERS)) + " accepted=" + joined(serverField(Server::ACCEPTED_LIST)) +
         " number=" + text(serverField(Server::CONNECTION_NUMBER)));
  return Value();
}

// The static's initializer runs once per process, however many peers a test makes. It runs before
// the fork, so each child inherits the registered procedures.
void registerOnce() {
  static bool done = [] {
    runtime::registerRuntimeProcedures();
    static const platform::ProcedureDef kProcs[] = {
        {"PEER_TICK", PEER_TICK},       {"REPORT", REPORT},           {"RECEIVE", RECEIVE},
        {"REPORT_INPUT", REPORT_INPUT}, {"REPORT_STATE", REPORT_STATE}, {"CHECK_SEND", CHECK_SEND},
    };
    platform::registerProcedures(kProcs);
    return true;
  }();
  (void)done;
}

void setModes(double data, double vessel, double link) {
  pub(Pub::FLAG) = data;
  pub(Pub::FLAG2) = vessel;
  pub(Pub::FLAG3) = link;
}

int runChild(const std::string& folder) {
  QX_ON();
  if (chdir(folder.c_str()) != 0) return 2;
  ReportingTerminal terminal;
  platform::setTerminal(&terminal);
  child->plan->declare();
  // The plan's declarations may leave other modes behind, as receiving() leaves 4, 3, 3, so they
  // are set again before the loop's circuit is made.
  setModes(4, 3, 2);
  QX_NEWCIRCUIT("PEER");
  QX_MSWITCH("ON");
  QX_NEWBRANCH("B");
  QX_BSWITCH("ON");
  QX_NRESIS("TICK");
  QX_NEWR("PEER_TICK()", "Circuits\\PEER\\B\\TICK");
  QX_FIREON();
  return child->timedOut ? 3 : 0;
}

}  // namespace

Peer::Peer(const std::string& folder, PeerPlan plan) {
  registerOnce();
  pid_ = fork();
  if (pid_ == 0) {
    control_.keepReadEnd();
    reports_.keepWriteEnd();
    closeAllBut(control_.readEnd(), reports_.writeEnd());
    // `child` points at this local and at the plan parameter; both last because the child leaves
    // this block only through _exit.
    Child state{&control_, &reports_, &plan, folder + "/QX2.DBF", std::chrono::steady_clock::now() + kLifetime};
    child = &state;
    // Exit status: 0 for a loop that ended normally, 2 when the folder cannot be entered, 3 on a
    // time-out, 98 on a program stop, 99 after an exception.
    int code = 99;
    try {
      code = runChild(folder);
    } catch (const platform::RuntimeError& e) {
      report(std::string("error ") + e.what());
    } catch (const platform::ProgramStop&) {
      report("stopped");
      code = 98;
    } catch (const std::exception& e) {
      report(std::string("error ") + e.what());
    }
    // Keeps the child from returning into the test and from running exit handlers inherited from
    // its process.
    _exit(code);
  }
  control_.keepWriteEnd();
  reports_.keepReadEnd();
  ready_ = reports_.waitFor("ready").has_value();
}

Peer::~Peer() {
  // pid_ is 0 after finish, end or kill and -1 after a failed fork, so no child is waited for
  // twice.
  if (pid_ > 0) awaitExit(pid_, 0);
}

void Peer::start(const std::string& step) { control_.send(step); }

bool Peer::finished(const std::string& step) { return reports_.waitFor("done " + step).has_value(); }

std::vector<std::string> Peer::reports() const {
  std::vector<std::string> out;
  for (const std::string& line : reports_.seen()) {
    if (line != "ready" && !line.starts_with("done ")) out.push_back(line);
  }
  return out;
}

std::string Peer::log() const {
  std::string out;
  for (const std::string& line : reports_.seen()) out += (out.empty() ? "" : " | ") + line;
  return out;
}

int Peer::finish() { return endOn("finish"); }

int Peer::end() { return endOn("end"); }

int Peer::endOn(const char* line) {
  control_.send(line);
  // Reads what the child still reports, up to its end, so that it never
  // waits on a full pipe.
  while (reports_.next()) {
  }
  pid_t pid = pid_;
  pid_ = 0;
  return awaitExit(pid);
}

void Peer::kill() {
  // The reverse of endOn's order: the child need not answer, so it is ended first and its
  // remaining lines are read afterwards.
  if (pid_ > 0) awaitExit(pid_, 0);
  pid_ = 0;
  while (reports_.next()) {
  }
}

namespace declare {

void server(const std::string& folder, const std::string& name) {
  QX_SVSL("2");
  QX_SVSP(folder);
  QX_NEWSERVER(name, "Slave", "0");
}

void receiving() {
  setModes(1, 1, 1);
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  setModes(4, 3, 3);
  QX_NEWCHANNEL("INPUT");
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("S");
  veto("RV", "RECEIVE()");
  QX_RECVETO("RV");
}

void veto(const std::string& name, const std::string& circuit, const std::string& branch,
          const std::string& resistance) {
  setModes(4, 3, 3);
  QX_NEWVETO(name);
  QX_NEWCIRCUIT(circuit);
  QX_NEWBRANCH(branch);
  QX_NRESIS(resistance);
}

void veto(const std::string& name, const std::string& callText) {
  veto(name, "VETOS", "B", name);
  // The resistance takes the veto's name, so vetoes can share one circuit and branch: "RV" is
  // bound at Circuits\VETOS\B\RV.
  QX_NEWR(callText, "Circuits\\VETOS\\B\\" + name);
}

void connection(const std::string& key, const std::vector<std::string>& targets) {
  setModes(4, 3, 4);
  QX_NEWCONNECTION(key);
  QX_NEWATOM("DATA");
  QX_NEWSHELL("K");
  QX_NEWSUBSHELL("P");
  QX_CONSET(key, 8);
  for (const std::string& t : targets) QX_CONSERVER(t);
}

}  // namespace declare

}  // namespace processes
