/*
 * Forks the gateway program with its standard input and output on two channels, then pairs each
 * command with the transcript line that answers it.
 */
#include "gateway_process.h"

#include <unistd.h>

#include "child_exit.h"

namespace processes {

GatewayProcess::GatewayProcess(const std::string& folder) {
  pid_ = fork();
  if (pid_ == 0) {
    dup2(commands_.readEnd(), STDIN_FILENO);
    dup2(transcript.writeEnd(), STDOUT_FILENO);
    execl(TCPIP_GATEWAY, TCPIP_GATEWAY, folder.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  commands_.keepWriteEnd();
  transcript.keepReadEnd();
  ready_ = transcript.waitFor("ready").has_value();
}

GatewayProcess::~GatewayProcess() {
  if (pid_ > 0) awaitExit(pid_, 0);
}

uint32_t GatewayProcess::send(std::string_view command) {
  commands_.send(command);
  std::optional<std::string> answer = transcript.waitFor([](const std::string& line) {
    return line.starts_with("wrote ") || line.starts_with("unknown ") || line == "lock failed";
  });
  // "wrote 7" gives 7; an unknown connection or command, or a failed lock, gives 0.
  return answer && answer->starts_with("wrote ") ? static_cast<uint32_t>(std::stoul(answer->substr(6))) : 0;
}

int GatewayProcess::finish() {
  commands_.send("quit");
  pid_t pid = pid_;
  // Cleared so that the destructor does not wait for the same child again.
  pid_ = 0;
  return awaitExit(pid);
}

}  // namespace processes
