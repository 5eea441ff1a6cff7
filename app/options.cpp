/*
 * Decides from the command line whether the program runs at all. The words are scanned from left
 * to right and the first option found settles the result, so what follows it is not looked at.
 * Answers go to standard output and the refusal to standard error.
 */
#include "app/options.h"

#include <cstdio>
#include <string_view>

namespace app {

namespace {

constexpr std::string_view kHelp =
    "Usage: telmo [--help | --version]\n"
    "\n"
    "TELMO opens one Arabic window, laid out right to left, with a button for\n"
    "each of eight occasions that shows its remembrance text, an about button\n"
    "and a menu that ends the program. It plays a greeting when it opens.\n"
    "\n"
    "Options:\n"
    "  --help     print this text and end\n"
    "  --version  print the name and version and end\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
    "             the display the window opens on; when none can be reached,\n"
    "             the program says so and ends with exit code 1\n"
    "  FONTCONFIG_FILE\n"
    "             the font configuration; unset, the program's own fonts.conf\n"
    "             beside it, which gives the Arabic letters of Arial the\n"
    "             KacstOffice face (one of your own must do the same)\n"
    "  XDG_RUNTIME_DIR, TMPDIR\n"
    "             Qt's runtime folder; unset, the program makes a private one,\n"
    "             $TMPDIR/telmo-runtime-UID (/tmp when TMPDIR is unset)\n"
    "  XDG_STATE_HOME, HOME\n"
    "             where the error log ErrorLog.htm goes when the program's\n"
    "             folder cannot be written: $XDG_STATE_HOME/telmo/, else\n"
    "             ~/.local/state/telmo/; otherwise it stays beside the program\n";

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
  // Starts at 1 to pass over the program's own name.
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    // A bare "--" ends the options: in "telmo -- --help" the help is not printed and the program
    // runs.
    if (word == "--") return std::nullopt;
    // Plain words, the empty word and a lone "-" are skipped, and the scan goes on to the next
    // word.
    if (word.size() < 2 || word[0] != '-') continue;
    if (word == "--version") {
      std::printf("telmo %s\n", QX_VERSION);
    } else if (word == "--help") {
      std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
    } else {
      std::fprintf(stderr, "telmo: unknown option '%s'; telmo --help lists the options\n", argv[i]);
      return 2;
    }
    // Reached after either answer, so "telmo --version --bogus" prints the version and returns 0
    // without refusing the second option.
    return 0;
  }
  return std::nullopt;
}

}  // namespace app
