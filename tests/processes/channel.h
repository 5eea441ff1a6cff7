// Lines of text from one process to another through a pipe. The reading
// side keeps every line it has read, and gives up waiting after a time
// limit, so a peer that died or went astray cannot hang a test.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace processes {

inline constexpr int kPatienceMs = 20000;

class Channel {
 public:
  Channel();
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int readEnd() const { return fd_[0]; }
  int writeEnd() const { return fd_[1]; }
  // Each side keeps only its own end; the other is closed.
  void keepReadEnd();
  void keepWriteEnd();

  // Sends a line; a line to a side that has gone is lost.
  void send(std::string_view line);
  // The next line, or nothing when none came within the time limit or the
  // other side has closed. A limit of 0 only takes what is there already.
  std::optional<std::string> next(int timeoutMs = kPatienceMs);
  // The first line read that satisfies the test and that no wait took
  // before, reading on until one comes; nothing when none came in time.
  std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& test,
                                     int timeoutMs = kPatienceMs);
  std::optional<std::string> waitFor(std::string_view line, int timeoutMs = kPatienceMs);
  // Every line read so far.
  const std::vector<std::string>& seen() const { return seen_; }

 private:
  int fd_[2];
  std::string buffer_;
  std::vector<std::string> seen_;
  std::vector<bool> taken_;  // by a wait, one per line seen
};

}  // namespace processes
