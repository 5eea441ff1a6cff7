// A terminal that keeps what the system writes and counts the key waits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace testing_support {

class RecordingTerminal : public platform::Terminal {
 public:
  RecordingTerminal() { platform::setTerminal(this); }
  // Clears the terminal instead of restoring an earlier one, so lifetimes of two recorders must
  // not overlap.
  ~RecordingTerminal() override { platform::setTerminal(nullptr); }

  void write(std::string_view utf8) override { out += utf8; }
  void discardInput() override { ++discards; }
  void waitKey() override { ++waits; }

  // The lines written, escape sequences removed.
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::string cur;
    for (size_t i = 0; i < out.size(); ++i) {
      // A sequence runs up to its first ASCII letter: in "\x1b[2Jok" the scan stops at J, leaving
      // "ok". One cut off at the end of the output drops the rest.
      if (out[i] == '\x1b') {
        while (i < out.size() && !((out[i] >= 'A' && out[i] <= 'Z') || (out[i] >= 'a' && out[i] <= 'z'))) ++i;
        // The loop's own increment steps over the closing letter.
        continue;
      }
      if (out[i] == '\n') {
        result.push_back(cur);
        cur.clear();
      } else {
        cur += out[i];
      }
    }
    // An unfinished last line counts, but a final newline adds no empty one.
    if (!cur.empty()) result.push_back(cur);
    return result;
  }

  std::string out;
  int discards = 0;
  int waits = 0;
};

}  // namespace testing_support
