// Senders in processes of their own send at once to one server that polls,
// serves and deletes as they write; then the table they leave is read by
// Debian's dbfread, a reader that shares nothing with the runtime's engine,
// and every record in it is matched with what the senders sent and the
// server served.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace processes {

struct Flood {
  std::string serverFolder;                // the shared folder as the server's process reaches it
  std::vector<std::string> senderFolders;  // the same, one per sender, as each reaches it
  int sends = 500;                         // data messages per sender
  std::string table;                       // the message table's file, as the reader reads it
  // When above 0: the first sender is killed with SIGKILL, wherever it is,
  // once the table holds that many records, and the others go on.
  unsigned killAt = 0;

  bool killed(size_t k) const { return killAt > 0 && k == 1; }
};

struct FloodOutcome {
  int sent = 0;           // data sends that ran to their end
  int dropped = 0;        // of them, those that returned false
  int deletesFailed = 0;  // records the server served but could not mark deleted
  int served = 0;         // data messages the server took in
  int killedAfter = 0;    // the killed sender's last data in the table
};

// Runs the flood and checks what it left: each dropped send returned false
// and has its console line; every other send is in the table once, whole,
// and served once; the killed sender's sends are so up to the last of them
// that the table holds; the table's count agrees with its size. Prints the
// figures, and records them as properties of the test.
void runFlood(const Flood& flood, FloodOutcome* outcome);

}  // namespace processes
