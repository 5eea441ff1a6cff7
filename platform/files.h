// Paths at the file-system boundary. The system's texts are Windows-1256,
// the host's names UTF-8: a name crosses converted, both ways, here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A path of the system as Linux names it: every "\" becomes "/", and the
// text becomes UTF-8.
std::string hostPath(std::string_view systemPath);

// A name of the host (a path as Linux gives it) as a text of the system, to
// be shown or logged: Windows-1256, with '?' for what the page cannot hold.
// Files are still opened by the host's own bytes, never by this.
std::string systemName(std::string_view hostName);

// The folder of the running executable (from /proc/self/exe), as Linux
// names it, without a trailing "/". Not upper-cased: Linux paths are
// case-sensitive.
std::string exeFolder();

// The user's folder for state that outlives a run: $XDG_STATE_HOME, else
// ~/.local/state, without a trailing "/". A relative XDG_STATE_HOME is
// ignored, as the XDG base directory rules ask; "" when there is no HOME
// either.
std::string userStateFolder();

// Makes the folder and those missing above it, each private to the user
// (0700). What cannot be made shows when the folder is used.
void makeFolders(const std::string& path);

}  // namespace platform
