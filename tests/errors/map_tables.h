// Runtime tables for the error map: bindings and map rows as a test lists
// them, loaded over a fresh QX_ON. `application()` is the window procedure's
// part of the program's own tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "errors/error_map.h"
#include "runtime/memory.h"

namespace testing_support {

inline constexpr const char* kWindowAddress = "Circuits\\Main\\Main\\Main";

struct MapTables {
  struct Step {
    std::string address, text;
    double first, last;
  };
  std::vector<std::pair<std::string, std::string>> bindings;  // call text, address
  std::vector<std::pair<std::string, double>> resistances;    // address, base line
  std::vector<std::pair<std::string, std::string>> goals;     // address, goal
  std::vector<Step> steps;

  static MapTables application() {
    return {{{"WIN32EVENTS()", "WIN32EVENTS"}, {"REYRYO1()", kWindowAddress}},
            {{kWindowAddress, 50}},
            {{kWindowAddress, "Main"}},
            {{kWindowAddress, "The First Step", 0, 0},
             {kWindowAddress, "Window Properties", 6, 11},
             {kWindowAddress, "Activate window", 132, 133}}};
  }

  void load() const {
    runtime::QX_ON();
    for (const auto& [callText, address] : bindings) {
      runtime::table(runtime::Pub::RESISTANCES).append(platform::Value::listOf({1, callText, address}));
    }
    for (const auto& [address, base] : resistances) errors::QX_ESARES(address, base);
    for (const auto& [address, goal] : goals) errors::QX_ESAGOAL(address, goal);
    for (const Step& s : steps) errors::QX_ESASTEP(s.address, s.text, s.first, s.last);
  }
};

}  // namespace testing_support
