// A fresh runtime for each test: the procedures registered, a clean public
// store, QX_ON run, the console recorded, and a log that test procedures
// write their calls into.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/names.h"
#include "platform/text.h"
#include "runtime/memory.h"
#include "runtime/procedures.h"
#include "support/recording_terminal.h"
#include "support/value_printer.h"

namespace testing_support {

inline std::vector<std::string>& callLog() {
  static std::vector<std::string> log;
  return log;
}

// LOG(a, b, ...): appends its arguments, trimmed field texts joined by ",",
// to the call log and returns its first argument. Bound to addresses as
// "LOG('P1')", it shows which code ran and in what order.
inline platform::Value logCall(platform::Args a) {
  std::string entry;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i) entry += ",";
    entry += std::string(platform::trimmed(platform::fieldText(a[i])));
  }
  callLog().push_back(entry);
  return platform::arg(a, 0);
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      runtime::registerRuntimeProcedures();
      platform::registerProcedure("LOG", logCall);
      return true;
    }();
    (void)registered;
    // A clean public store, so that no test sees what an earlier one left.
    platform::clearPublicVariables();
    runtime::QX_ON();
    callLog().clear();
  }

  void TearDown() override { platform::removeErrorHandler(); }

  static runtime::List& table(runtime::Pub p) { return runtime::table(p); }
  static platform::ListRef record(runtime::Pub p, size_t i) { return runtime::recordAt(runtime::table(p), i); }
  static void setModes(double data, double vessel, double link) {
    runtime::pub(runtime::Pub::FLAG) = data;
    runtime::pub(runtime::Pub::FLAG2) = vessel;
    runtime::pub(runtime::Pub::FLAG3) = link;
  }

  RecordingTerminal terminal;
};

// Runs f and returns the generic code of the run-time error it raised, or 0.
template <class F>
int raisedCode(F&& f) {
  try {
    f();
  } catch (const platform::RuntimeError& e) {
    return e.error().genCode;
  }
  return 0;
}

}  // namespace testing_support
