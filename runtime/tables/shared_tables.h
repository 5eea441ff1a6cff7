// The structures of the two tables that servers in several processes share,
// written once for the runtime, the tool that creates them and any other
// program that shares them (the README gives the same widths).
#pragma once

#include <string_view>

#include "runtime/tables/dbf_file.h"

namespace tables {

struct SharedTable {
  std::string_view fileName;  // used exactly so: Linux names are case-sensitive
  Structure structure;
};

// The server registry: one record per server declared at transport level 2.
inline constexpr FieldSpec kServerRegistryFields[] = {
    {"QX_F1", 64},  // server name
    {"QX_F2", 64},  // server type
    {"QX_F3", 64},  // eigenvalue
};

// The message table: one record per request and target server.
inline constexpr FieldSpec kMessageFields[] = {
    {"OP_CODE", 1},  // 1 connect, 2 send veto, 3 send data, 4 disconnect
    {"QX_R1", 64},   // sender's name
    {"QX_R2", 64},   // sender's server type, or the target's name
    {"QX_R3", 254},  // eigenvalue, veto name or the data
    {"QX_R4", 64},   // target's name (connect), or the connection number as 10-wide text
    {"QX_R5", 5},    // "FALSE" or "TRUE"
};

inline constexpr SharedTable kServerRegistry{"QX1.DBF", kServerRegistryFields};
inline constexpr SharedTable kMessageTable{"QX2.DBF", kMessageFields};
inline constexpr SharedTable kSharedTables[] = {kServerRegistry, kMessageTable};

}  // namespace tables
