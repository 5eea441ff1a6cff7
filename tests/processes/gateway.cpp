// tcpip_gateway FOLDER: a stand-in for the network gateway, the server
// "TCPIP" that level-3 clients reach through the message table. It is a
// process of its own with its own opens and locks of FOLDER/QX2.DBF, so the
// tests meet the runtime from outside as the real gateway would. There is
// no network: what it would do on a socket is written to the transcript,
// and what would come from the network is asked for on standard input.
//
// Records addressed to "TCPIP" (name trimmed, letter case aside):
//   op 1   a connect request: accepted (QX_R5 "TRUE"), the record stays
//   op 3   an operand of the connection's next command: gathered, deleted
//   op 2   a command (QX_R3) with the operands gathered: deleted
//   op 4   the connection's end: its connect record and this one deleted
// Ops 2 to 4 are served only on a known connection and from its peer.
//
// Standard input, one command a line:
//   data N TEXT        data from the network, on connection N to its peer
//   veto N NAME        a veto name from the network, on connection N
//   hangup N           the network side ends connection N
//   connect SERVER     a call from the network for a listening SERVER
//   forge SENDER ...   one of the above written in SENDER's name
//   quit
//
// Standard output, the transcript, one line per event:
//   ready                  the table is open; every record is served from 1 on
//   connect N PEER         PEER's connect request N, accepted
//   COMMAND N OPERANDS...  a command on connection N, with its operands
//   disconnect N           PEER ended connection N
//   refused R WHY          a record addressed to TCPIP, not served
//   wrote R                a record written from standard input
//   accepted R             the connect request R was accepted
//   served R               the record R written here was deleted by its server
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plain_table.h"

namespace {

constexpr const char* kName = "TCPIP";

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// A connection number as the table carries it: right-aligned, 10 wide.
std::string numberText(uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10u", n);
  return buf;
}

uint32_t leadingNumber(const std::string& s) { return static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10)); }

struct Connection {
  std::string peer;
  std::vector<std::string> operands;
};

class Gateway {
 public:
  explicit Gateway(const std::string& folder) : table_(folder + "/QX2.DBF") {}

  // Serves every record past the cursor, then looks at the records it wrote.
  void step() {
    for (uint32_t count = table_.count(); cursor_ < count;) serve(++cursor_);
    watch();
  }
  // False once told to quit.
  bool command(const std::string& line);

 private:
  void serve(uint32_t recno);
  void serveConnect(uint32_t recno, const plain::Record& r);
  void serveOnConnection(uint32_t recno, const plain::Record& r);
  void remove(uint32_t recno);
  void watch();
  void write(const std::string& sender, const std::string& op, std::istringstream& args);
  uint32_t append(std::initializer_list<std::pair<const char*, std::string>> fields);

  plain::Table table_;
  uint32_t cursor_ = 0;
  std::map<uint32_t, Connection> connections_;
  std::set<uint32_t> written_;  // watched until deleted
  std::set<uint32_t> asked_;    // connect requests made here, watched until accepted
};

void Gateway::serve(uint32_t recno) {
  plain::Record r = table_.read(recno);
  if (r.deleted) return;
  std::string op = r.get("OP_CODE");
  if (op == "1") {
    if (upper(r.get("QX_R4")) == kName) serveConnect(recno, r);
  } else if (op == "2" || op == "3" || op == "4") {
    if (upper(r.get("QX_R2")) == kName) serveOnConnection(recno, r);
  }
}

void Gateway::serveConnect(uint32_t recno, const plain::Record& r) {
  if (!table_.update(recno, [](plain::Record& c) { c.set("QX_R5", "TRUE"); })) {
    say("refused " + std::to_string(recno) + " lock failed");
    return;
  }
  connections_[recno] = {r.get("QX_R1"), {}};
  say("connect " + std::to_string(recno) + " " + r.get("QX_R1"));
}

void Gateway::serveOnConnection(uint32_t recno, const plain::Record& r) {
  uint32_t number = leadingNumber(r.get("QX_R4"));
  std::string sender = r.get("QX_R1");
  auto it = connections_.find(number);
  if (it == connections_.end() || upper(it->second.peer) != upper(sender)) {
    say("refused " + std::to_string(recno) + " from " + sender + " on " + std::to_string(number));
    return;
  }
  Connection& c = it->second;
  std::string op = r.get("OP_CODE");
  remove(recno);
  if (op == "3") {
    c.operands.push_back(r.get("QX_R3"));
  } else if (op == "2") {
    std::string line = upper(r.get("QX_R3")) + " " + std::to_string(number);
    for (const std::string& o : c.operands) line += " " + o;
    c.operands.clear();
    say(line);
  } else {
    remove(number);
    connections_.erase(it);
    say("disconnect " + std::to_string(number));
  }
}

void Gateway::remove(uint32_t recno) {
  if (!table_.markDeleted(recno)) say("refused " + std::to_string(recno) + " lock failed");
}

void Gateway::watch() {
  for (auto it = asked_.begin(); it != asked_.end();) {
    if (table_.read(*it).get("QX_R5") != "TRUE") {
      ++it;
      continue;
    }
    say("accepted " + std::to_string(*it));
    it = asked_.erase(it);
  }
  for (auto it = written_.begin(); it != written_.end();) {
    if (!table_.read(*it).deleted) {
      ++it;
      continue;
    }
    say("served " + std::to_string(*it));
    it = written_.erase(it);
  }
}

uint32_t Gateway::append(std::initializer_list<std::pair<const char*, std::string>> fields) {
  plain::Record r = table_.blank();
  for (const auto& [name, value] : fields) r.set(name, value);
  uint32_t recno = table_.append(r);
  if (recno == 0) {
    say("lock failed");
    return 0;
  }
  written_.insert(recno);
  say("wrote " + std::to_string(recno));
  return recno;
}

// The records that come from the network side, in `sender`'s name.
void Gateway::write(const std::string& sender, const std::string& op, std::istringstream& args) {
  if (op == "connect") {
    std::string server;
    args >> server;
    if (uint32_t recno = append({{"OP_CODE", "1"}, {"QX_R1", sender}, {"QX_R2", "Gateway"}, {"QX_R3", "0"},
                                 {"QX_R4", server}, {"QX_R5", "FALSE"}})) {
      connections_[recno] = {server, {}};
      asked_.insert(recno);
    }
    return;
  }
  uint32_t number = 0;
  args >> number;
  auto it = connections_.find(number);
  if (it == connections_.end()) {
    say("unknown connection " + std::to_string(number));
    return;
  }
  std::string rest;
  std::getline(args >> std::ws, rest);
  const std::string peer = it->second.peer;
  if (op == "data" || op == "veto") {
    append({{"OP_CODE", op == "data" ? "3" : "2"}, {"QX_R1", sender}, {"QX_R2", peer}, {"QX_R3", rest},
            {"QX_R4", numberText(number)}, {"QX_R5", "FALSE"}});
  } else if (op == "hangup") {
    // A forged hang-up does not end the gateway's own connection.
    if (append({{"OP_CODE", "4"}, {"QX_R1", sender}, {"QX_R2", peer}, {"QX_R4", numberText(number)}}) &&
        sender == kName) {
      connections_.erase(it);
    }
  } else {
    say("unknown command " + op);
  }
}

bool Gateway::command(const std::string& line) {
  std::istringstream args(line);
  std::string op, sender = kName;
  args >> op;
  if (op == "quit") return false;
  if (op == "forge") args >> sender >> op;
  write(sender, op, args);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tcpip_gateway FOLDER\n", stderr);
    return 2;
  }
  try {
    Gateway gateway(argv[1]);
    say("ready");
    std::string pending;
    for (;;) {
      gateway.step();
      struct pollfd in = {STDIN_FILENO, POLLIN, 0};
      if (poll(&in, 1, 1) <= 0) continue;
      char buf[4096];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) return 0;  // the test has gone
      pending.append(buf, static_cast<size_t>(n));
      for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 1);
        if (!gateway.command(line)) return 0;
        gateway.step();
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tcpip_gateway: %s\n", e.what());
    return 1;
  }
}
