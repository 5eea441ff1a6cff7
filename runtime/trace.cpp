/*
 * Builds the lines of a trace screen and passes them to the console while the public VISIBLE
 * variable is true.
 */
#include "runtime/trace.h"

#include "platform/console.h"
#include "platform/text.h"
#include "runtime/memory.h"

namespace runtime {

// Read afresh on each call, so a change of the switch applies from the next screen on.
bool traceVisible() { return pub(Pub::VISIBLE).isTrue(); }

void showTrace(std::optional<std::string_view> header, std::initializer_list<TraceField> fields) {
  if (!traceVisible()) return;
  std::vector<std::string> lines;
  if (header) lines.emplace_back(*header);
  lines.emplace_back();
  lines.emplace_back();
  for (const TraceField& f : fields) lines.push_back(std::string(f.label) + platform::fieldText(f.value));
  platform::traceScreen(lines);
}

void showTraceLines(const std::vector<std::string>& lines) {
  if (traceVisible()) platform::traceScreen(lines);
}

}  // namespace runtime
