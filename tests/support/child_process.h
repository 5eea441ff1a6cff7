// Runs a piece of a test in a child process, for what ends the process:
// what the child wrote to standard error comes back with how it ended. A
// child that needs Qt starts it afresh, as long as its parent never did.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace testing_support {

struct ChildEnd {
  int status = 0;
  std::string errors;  // standard error
  bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// The child ends with _exit; 98 when the body threw, 99 when it returned.
// A child that hangs (a box nobody answers) is stopped by its alarm.
template <class F>
ChildEnd inChild(F body) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, "pipe failed"};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    alarm(30);
    try {
      body();
    } catch (...) {
      _exit(98);
    }
    _exit(99);
  }
  close(fds[1]);
  ChildEnd end;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) end.errors.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(pid, &end.status, 0);
  return end;
}

}  // namespace testing_support
