// Windows for the kit's tests: each test names its own (the control table
// lives as long as the process) and releases them at its end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/window_widget.h"
#include "platform/cp1256.h"
#include "platform/error.h"

namespace testing_support {

class KitTest : public ::testing::Test {
 protected:
  // A window of the main window's outer size (527 x 475), its ex-style set
  // before any child. Its name is the test's name plus the suffix.
  kit::Handle defineWindow(const std::string& suffix = "", int32_t exStyle = 0, kit::Callback onInit = {},
                           bool main = false) {
    kit::WindowDef def;
    def.name = windowName(suffix);
    def.place = {10, 10, 527, 475};
    def.title = "test";
    def.background = {0, 0, 0};
    def.onInit = std::move(onInit);
    def.main = main;
    kit::Handle h = kit::DEFINEWINDOW(def);
    if (!main) windows_.push_back(h);
    qx_kit_set_window_long(h, kit::kGwlExStyle, exStyle);
    return h;
  }

  static std::string windowName(const std::string& suffix = "") {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
  }

  void TearDown() override {
    for (kit::Handle h : windows_) kit::releaseWindow(h);
  }

 private:
  std::vector<kit::Handle> windows_;
};

// The kit's own failures, without an error reporter, are run-time errors of
// subsystem "KIT"; the description, or "" when nothing was raised.
template <class F>
std::string kitFailure(F&& f) {
  try {
    f();
  } catch (const platform::RuntimeError& e) {
    return e.error().subsystem == platform::Value("KIT") ? e.error().description.text() : "other";
  }
  return "";
}

}  // namespace testing_support
