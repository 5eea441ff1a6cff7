#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/cp1256.h"

namespace platform {

namespace {

class ProcessTerminal : public Terminal {
 public:
  void write(std::string_view utf8) override {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
  }

  void discardInput() override {
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
  }

  void waitKey() override {
    if (!isatty(STDIN_FILENO)) return;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char c;
    [[maybe_unused]] ssize_t n = read(STDIN_FILENO, &c, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
};

ProcessTerminal& processTerminal() {
  static ProcessTerminal t;
  return t;
}

Terminal*& current() {
  static Terminal* t = &processTerminal();
  return t;
}

// The colour letters, in the order of the ANSI colour numbers.
int ansiColour(std::string_view letters) {
  static constexpr std::string_view kLetters[] = {"N", "R", "G", "GR", "B", "RB", "BG", "W"};
  for (int i = 0; i < 8; ++i) {
    if (kLetters[i] == letters) return i;
  }
  return -1;
}

// One side of a colour setting: letters with "+" (bright) or "*" (blink) anywhere.
void appendSide(std::string& seq, std::string_view side, int base, int brightBase) {
  bool bright = false;
  std::string letters;
  for (char c : side) {
    if (c == '+' || c == '*') {
      bright = bright || c == '+';
    } else if (c != ' ') {
      letters += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  }
  int colour = ansiColour(letters);
  if (colour < 0) return;
  seq += ';' + std::to_string((bright ? brightBase : base) + colour);
}

}  // namespace

void setTerminal(Terminal* t) { current() = t ? t : &processTerminal(); }

void consoleWrite(std::string_view text) { current()->write(toUtf8(text)); }

void consoleLine(std::string_view text) { current()->write(toUtf8(text) + "\n"); }

void consoleColour(std::string_view colours) {
  std::string_view fg = colours.substr(0, colours.find('/'));
  std::string_view bg = colours.find('/') == std::string_view::npos ? "" : colours.substr(colours.find('/') + 1);
  std::string seq = "\x1b[0";
  appendSide(seq, fg, 30, 90);
  appendSide(seq, bg, 40, 100);
  current()->write(seq + "m");
}

void consoleClear() { current()->write("\x1b[2J\x1b[H"); }

void consoleDiscardInput() { current()->discardInput(); }

void consoleWaitKey() { current()->waitKey(); }

void traceScreen(std::span<const std::string> lines) {
  consoleColour("BG+/RB");
  consoleClear();
  consoleDiscardInput();
  for (const std::string& l : lines) consoleLine(l);
  consoleWaitKey();
}

}  // namespace platform
