#include "errors/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "kit/message_box.h"
#include "kit/state.h"
#include "platform/files.h"
#include "platform/frames.h"
#include "platform/text.h"

namespace errors {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLogTitle = "Runtime Errorlog File<br>";
constexpr std::string_view kStyle =
    "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: #000000;}"
    "h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: bold;background-color: #f0f0f0;}"
    ".updated{font-family: sans-serif;color: #cc0000;font-size: 110%;}"
    ".normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: normal;"
    "text-transform: none;text-decoration: none;}</style>";

bool logging() { return kit::state().logging; }

// The folder to make before the log is created: the user's state folder
// when the log goes there, made by the first failure logged rather than at
// every start; "" for any other log, whose folder is never made.
std::string& folderToMake() {
  static std::string folder;
  return folder;
}

bool writable(int handle) { return handle > 0 && logging(); }

// Write errors of the log are ignored.
void put(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(handle, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Creates (or empties) the file at a host path and writes the head; a
// failure shows the name, a text of the system.
int create(const std::string& path, std::string_view name, std::string_view title) {
  int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0) {
    kit::MSGSTOP("Can`t open errorlog file " + std::string(name), "Error");
    return -1;
  }
  std::string t(title);
  put(handle, "<HTML><HEAD><TITLE>" + t + "</TITLE></HEAD>" + std::string(kStyle) + "<BODY>" + std::string(kCrLf));
  put(handle, "<H1 Align=Center>" + t + "</H1><BR>" + std::string(kCrLf));
  return handle;
}

}  // namespace

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void SETERRORLOGFILE(std::string_view fileName) {
  platform::Frame f("_SETERRORLOGFILE");
  std::string& log = kit::state().errorLogFile;
  folderToMake().clear();
  // A name from the program is a system path; the executable's folder is
  // the host's already, and may hold a "\" of its own.
  if (!platform::blank(fileName)) {
    log = platform::hostPath(fileName);
    return;
  }
  const std::string beside = platform::exeFolder();
  const std::string state = platform::userStateFolder();
  if (::access(beside.c_str(), W_OK | X_OK) == 0 || state.empty()) {
    log = beside + "/ErrorLog.htm";
    return;
  }
  folderToMake() = state + "/telmo";
  log = folderToMake() + "/ErrorLog.htm";
}

int HTML_ERRORLOG() {
  platform::Frame f("HTML_ERRORLOG");
  if (!logging()) return -1;
  const std::string& path = kit::state().errorLogFile;
  if (::access(path.c_str(), F_OK) == 0) return openExistingLog();
  if (!folderToMake().empty()) platform::makeFolders(folderToMake());
  int handle = create(path, platform::systemName(path), kLogTitle);
  if (handle > 0) HTML_LINE(handle);
  return handle;
}

int openExistingLog() {
  if (!logging()) return -1;
  int handle = ::open(kit::state().errorLogFile.c_str(), O_RDWR | O_CLOEXEC);
  if (handle > 0) ::lseek(handle, 0, SEEK_END);
  return handle;
}

int HTML_INI(std::string_view fileName, std::string_view title) {
  platform::Frame f("HTML_INI");
  if (!logging()) return -1;
  return create(platform::hostPath(fileName), fileName, title);
}

void HTML_LINETEXT(int handle, std::string_view text) {
  platform::Frame f("HTML_LINETEXT");
  if (!writable(handle)) return;
  put(handle, std::string(platform::trimmedRight(text)) + "<BR>" + std::string(kCrLf));
}

void HTML_LINE(int handle) {
  platform::Frame f("HTML_LINE");
  if (writable(handle)) put(handle, "<HR>" + std::string(kCrLf));
}

void HTML_END(int handle) {
  platform::Frame f("HTML_END");
  if (!writable(handle)) return;
  put(handle, "</BODY></HTML>");
  ::close(handle);
}

}  // namespace errors
