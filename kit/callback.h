// A procedure that the kit calls back (a button's action, a menu item's
// action, a window's initialisation), with the name of the procedure that
// made it: the call runs in a frame named "(b)" + that name, so that the
// error reporter sees it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

class Callback {
 public:
  Callback() = default;
  Callback(std::string_view creator, std::function<void()> fn);

  explicit operator bool() const { return static_cast<bool>(d_); }
  // The frame name, "(b)" + the creator's name upper-cased.
  std::string_view frameName() const;

  // Runs it in its frame. Under one of the kit's event loops an exception
  // that escapes it (a stop of the program, a run-time error without a
  // handler) ends those loops and goes on from where they were entered, so
  // that it never crosses the event dispatcher.
  void operator()() const;

 private:
  struct Data {
    std::string frame;
    std::function<void()> fn;
  };
  std::shared_ptr<const Data> d_;  // shared, so a call outlives the release of its owner
};

}  // namespace kit
