/*
 * Carries lines over a pipe, one per newline. Reading moves bytes from the pipe into a buffer,
 * cuts whole lines off its front and records each in a history. The waits search that history
 * before they read on, so lines may be awaited in another order than they came.
 */
#include "channel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace processes {

namespace {

// The -1 keeps the destructor from closing an end twice, when its number may already belong to
// another file.
void closeEnd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

Channel::Channel() {
  // A peer that has gone shows as a line that never comes, not as a signal.
  static const bool ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)ignored;
  if (pipe2(fd_, O_CLOEXEC) != 0) std::abort();
}

Channel::~Channel() {
  closeEnd(fd_[0]);
  closeEnd(fd_[1]);
}

void Channel::keepReadEnd() { closeEnd(fd_[1]); }

void Channel::keepWriteEnd() { closeEnd(fd_[0]); }

void Channel::send(std::string_view line) {
  std::string bytes = std::string(line) + "\n";
  // Lines are short: a pipe takes one whole, or fails when no one reads.
  if (write(fd_[1], bytes.data(), bytes.size()) < 0 && errno != EPIPE) std::abort();
}

std::optional<std::string> Channel::next(int timeoutMs) {
  // Fixed once, so that bytes trickling in without a newline cannot extend the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // One read may bring several lines: after "a\nb\n" this call returns "a" and the next finds
    // "b" here without polling.
    if (size_t eol = buffer_.find('\n'); eol != std::string::npos) {
      std::string line = buffer_.substr(0, eol);
      buffer_.erase(0, eol + 1);
      seen_.push_back(line);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    struct pollfd p = {fd_[0], POLLIN, 0};
    if (poll(&p, 1, std::max<int>(0, static_cast<int>(left.count()))) != 1) return std::nullopt;
    char buf[4096];
    ssize_t n = read(fd_[0], buf, sizeof buf);
    // At the end of the stream, an unfinished line in the buffer is not handed out.
    if (n <= 0) return std::nullopt;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

std::optional<std::string> Channel::waitFor(const std::function<bool(const std::string&)>& test, int timeoutMs) {
  // Lines read through next() directly have no mark yet; growing the marks adds them as not taken.
  taken_.resize(seen_.size());
  for (size_t i = 0; i < seen_.size(); ++i) {
    if (!taken_[i] && test(seen_[i])) {
      taken_[i] = true;
      return seen_[i];
    }
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    std::optional<std::string> line = next(std::max<int>(0, static_cast<int>(left.count())));
    taken_.resize(seen_.size());
    if (!line) return line;
    if (test(*line)) {
      // next() has just put this line last. Lines that failed the test stay unmarked, so a later
      // wait can still take them.
      taken_.back() = true;
      return line;
    }
  }
}

std::optional<std::string> Channel::waitFor(std::string_view line, int timeoutMs) {
  return waitFor([&](const std::string& l) { return l == line; }, timeoutMs);
}

}  // namespace processes
