// The command line of telmo. Without options the program runs as it always
// has, and words that are not options change nothing; --version and --help
// answer and end the program, and any other option is refused.
#pragma once

#include <optional>

namespace app {

// The exit code when the command line has been answered (0) or refused (2),
// after printing the answer or one line that says why; nothing when the
// program is to run.
std::optional<int> answerCommandLine(int argc, char** argv);

}  // namespace app
