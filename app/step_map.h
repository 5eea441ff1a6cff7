// The step map of the window resistance: which goal and step of
// "Circuits\Main\Main\Main" each source line of the window procedure
// belongs to, for the error reporter. The rows are made from four kinds of
// block (button, label, procedure, and the fixed rows of the window and its
// menu), in lines relative to the base line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/controls.h"

namespace app {

inline constexpr std::string_view kWindowAddress = "Circuits\\Main\\Main\\Main";
inline constexpr std::string_view kWindowGoal = "Main";
inline constexpr int kBaseLine = 50;

struct StepRow {
  std::string text;  // Windows-1256
  int first;         // both 0: a heading row
  int last;
};

// The 119 rows, in the order in which they are stored.
std::vector<StepRow> windowSteps();

// The last relative line of a control's properties row; the window
// procedure's statement that defines the control stands there.
int propertiesEnd(const ControlSpec& c);

}  // namespace app
