// The stand-in gateway (tcpip_gateway) run as a program of its own on a
// shared folder: commands go to its standard input, its transcript comes
// back from its standard output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "channel.h"

namespace processes {

class GatewayProcess {
 public:
  // Starts the gateway and waits until it has opened the table.
  explicit GatewayProcess(const std::string& folder);
  ~GatewayProcess();

  bool ready() const { return ready_; }

  // A command of the network side ("data 1 hello"); the number of the
  // record it wrote, 0 when it wrote none.
  uint32_t send(std::string_view command);
  // Waits for a transcript line; false when it did not come.
  bool expect(std::string_view line) { return transcript.waitFor(line).has_value(); }
  // Waits until its server has deleted a record that the gateway wrote.
  bool served(uint32_t recno) { return expect("served " + std::to_string(recno)); }
  // Quits and returns the exit status.
  int finish();

  Channel transcript;

 private:
  Channel commands_;
  pid_t pid_ = 0;
  bool ready_ = false;
};

}  // namespace processes
