// A server of the runtime in a child process of its own, running its firing
// loop on a shared folder as a program built on the runtime would. The test
// declares it, names the steps it may ask the child to run (call texts,
// evaluated in the loop), and reads what the child reports through the
// procedures below, which its bound code calls.
//
// Procedures the child's call texts may use:
//   REPORT(a, ...)   reports its arguments, trimmed, joined by blanks
//   RECEIVE()        a receive veto: reports "connect SENDER" (and accepts
//                    it), "data" or "veto", by the request type
//   REPORT_INPUT()   reports "input VALUE" for each data block that the
//                    active server has received, in order
//   REPORT_STATE()   reports "targets=A,B accepted=1,2 number=N"
//   CHECK_SEND(r, t) reports "dropped T" when a send's result r is false
// Console lines come back as "console LINE".
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "channel.h"

namespace processes {

struct PeerPlan {
  // Runs in the child, in the shared folder, on a fresh runtime: the
  // server and what it is made of. The loop's own circuit comes after.
  std::function<void()> declare;
  // Named steps, each a list of call texts run in turn.
  std::map<std::string, std::vector<std::string>> steps;
  // The pause of each firing cycle; 0 runs the loop flat out.
  int cycleMicros = 200;
};

class Peer {
 public:
  // Starts the child and waits until its loop has polled once.
  Peer(const std::string& folder, PeerPlan plan);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // True once the loop runs.
  bool ready() const { return ready_; }
  // Runs a step in the loop; true once it has run.
  bool run(const std::string& step) {
    start(step);
    return finished(step);
  }
  // Asks for a step without waiting, so that several children run theirs
  // at once; `finished` waits until it has run.
  void start(const std::string& step);
  bool finished(const std::string& step);
  // Waits for a reported line that no earlier wait took.
  bool expect(std::string_view line, int timeoutMs = kPatienceMs) {
    return reports_.waitFor(line, timeoutMs).has_value();
  }
  // Every line reported so far but the harness's own.
  std::vector<std::string> reports() const;
  // Every line read so far, the harness's own too, for a failure message.
  std::string log() const;
  // Lets the server read the message table to its end, then ends its loop.
  // The child's exit status: 0 when it ran and ended without a fault.
  int finish();
  // The same, at once, whatever the server has not read yet.
  int end();
  // Ends the child at once with SIGKILL, wherever it is; what it reported
  // before is read to its end.
  void kill();

 private:
  int endOn(const char* line);

  Channel control_;
  Channel reports_;
  pid_t pid_ = 0;
  bool ready_ = false;
};

// Declarations the tests' servers are made of, for the active server.
namespace declare {

// Transport level 2 on the folder, then the server.
void server(const std::string& folder, const std::string& name);
// A data tree DATA\K\S with the input channel "INPUT" on it, and the
// receive veto "RV" handled by RECEIVE().
void receiving();
// A veto of that name whose handler is a resistance already bound, at
// Circuits\CIRCUIT\BRANCH\RESISTANCE.
void veto(const std::string& name, const std::string& circuit, const std::string& branch,
          const std::string& resistance);
// A veto of that name whose handler runs the call text.
void veto(const std::string& name, const std::string& callText);
// A connection named `key` to the targets, keyed "DATA", "K", "P", `key`.
void connection(const std::string& key, const std::vector<std::string>& targets);

}  // namespace declare

}  // namespace processes
