/*
 * Runs a function under its creator's frame name and keeps exceptions from crossing the event
 * dispatcher.
 */
#include "kit/callback.h"

#include <exception>
#include <utility>

#include "kit/application.h"
#include "platform/frames.h"
#include "platform/text.h"

namespace kit {

Callback::Callback(std::string_view creator, std::function<void()> fn)
    : d_(std::make_shared<const Data>(Data{"(b)" + platform::upper(creator), std::move(fn)})) {}

std::string_view Callback::frameName() const { return d_ ? std::string_view(d_->frame) : std::string_view(); }

void Callback::operator()() const {
  if (!d_) return;
  // The function may reassign or destroy this Callback; this reference keeps its data alive until
  // the call ends.
  std::shared_ptr<const Data> keep = d_;
  platform::Frame frame(keep->frame);
  try {
    keep->fn();
  } catch (...) {
    // False means no kit loop is running to rethrow it later.
    if (!detail::deferException(std::current_exception())) throw;
  }
}

}  // namespace kit
