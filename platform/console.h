// The console: line output, colours, clearing and waiting for a key, behind
// one small interface so that tests can watch what the system prints.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {

// Where console output goes and where keys come from. The default one is
// the process's terminal: standard output, and standard input for keys.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // UTF-8 bytes, escape sequences included.
  virtual void write(std::string_view utf8) = 0;
  // Ends any pending input and discards it.
  virtual void discardInput() = 0;
  // Waits for one key press; returns at once when input is no terminal.
  virtual void waitKey() = 0;
};

// Replaces the terminal; nullptr restores the process's own. The caller
// keeps ownership.
void setTerminal(Terminal* t);

// A text of the system (Windows-1256) on the console, converted to UTF-8.
void consoleWrite(std::string_view text);
// The text and a line end.
void consoleLine(std::string_view text);
// A colour in the letters of the system's colour settings, such as "BG+/RB"
// (bright cyan on magenta): foreground/background, "+" for bright.
void consoleColour(std::string_view colours);
// Clears the screen and puts the cursor at row 0, column 0.
void consoleClear();
void consoleDiscardInput();
void consoleWaitKey();

// The trace screen of the declaring procedures: colour "BG+/RB", the screen
// cleared, pending input discarded, the lines written, then a wait for one
// key (which returns at once without a terminal).
void traceScreen(std::span<const std::string> lines);

}  // namespace platform
