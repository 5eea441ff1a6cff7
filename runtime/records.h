// Field positions of the runtime's positional records, one enum per kind of
// record, named as its fields are. Positions are 1-based.
#pragma once

#include <cstddef>

namespace runtime {

namespace Server {
enum : size_t {
  SERVER_NAME = 1,
  SERVER_TYPE,
  SERVER_EIGENVALUE,
  ATOMS_NUMBER,
  SHELLS_NUMBER,
  SUBSHELLS_NUMBER,
  ELECTRONS_NUMBER,
  VESSELS_NUMBER,
  REACTIONS_NUMBER,
  CIRCUITS_NUMBER,
  BRANCHES_NUMBER,
  RESISTANCES_NUMBER,
  VETOS_NUMBER,
  CHANNELS_NUMBER,
  CONNECTIONS_NUMBER,
  SHUTDOWN,
  RESTART,
  FIRE_ORDER,
  WITH_CIRCUIT,
  WITH_BRANCH,
  ICH_NAME,
  CONNECTION_ACCEPTED,
  RECEIVE_VETO,
  SEND_VETO,
  REQUEST_TYPE,
  RECEIVED_VETO,
  READ_CURSOR,
  PENDING_CONNECTION,
  ACCEPTED_LIST,
  CONNECTION_NUMBER,
  FIRST_POLL,
  START_RESISTANCE,
  CLASSES_NUMBER,
  OBJECTS_NUMBER,
  WITH_OBJECT,
  WITH_OBJECT_ID,
  IN_METHOD,
  THIS_OBJECT,
  // True in the server that started the level-3 client: only its
  // operations go through the client.
  LEVEL3_CLIENT,
  // Beside CONNECTION_NUMBER: {peer name, number} of each peer's own
  // connection, so that every record to a target carries its number.
  CONNECTION_NUMBERS,
  // {peer name, number} of each connection this server opened (the target)
  // or accepted (the requester): only that peer sends on it.
  CONNECTION_PEERS,
};
}  // namespace Server

// An entry of a server's CONNECTION_NUMBERS or CONNECTION_PEERS: a peer
// and a connection number.
namespace PeerConnection {
enum : size_t { PEER_NAME = 1, CONNECTION };
}

// Resistance binding: an address tied to a call text.
namespace Binding {
enum : size_t { SERVER_INDEX = 1, FUNCTION_NAME, RESISTANCE_ADDRESS };
}

// Idle resistance entry.
namespace Idle {
enum : size_t { SERVER_INDEX = 1, RESISTANCE_ADDRESS };
}

namespace Circuit {
enum : size_t { SERVER_INDEX = 1, CIRCUIT_ID, CIRCUIT_NAME, MAIN_RESISTANCE, CIRCUIT_SWITCH };
}

namespace Branch {
enum : size_t { SERVER_INDEX = 1, CIRCUIT_ID, BRANCH_ID, BRANCH_NAME, PARALLEL, BRANCH_SWITCH };
}

// Resistance position.
namespace Res {
enum : size_t { SERVER_INDEX = 1, CIRCUIT_ID, BRANCH_ID, RESISTANCE_ID, RESISTANCE_NAME };
}

namespace Atom {
enum : size_t { SERVER_INDEX = 1, ATOM_ID, ATOM_NAME };
}

namespace Shell {
enum : size_t { SERVER_INDEX = 1, ATOM_ID, SHELL_ID, SHELL_NAME };
}

namespace Subshell {
enum : size_t { SERVER_INDEX = 1, ATOM_ID, SHELL_ID, SUBSHELL_ID, SUBSHELL_NAME };
}

namespace Electron {
enum : size_t {
  SERVER_INDEX = 1,
  ATOM_ID,
  SHELL_ID,
  SUBSHELL_ID,
  ELECTRON_ID,
  ELECTRON_TYPE,
  ELECTRON_NAME,
  ELECTRON_VALUE,
};
}

namespace Vessel {
enum : size_t { SERVER_INDEX = 1, VESSEL_ID, VESSEL_NAME };
}

namespace VesselAtom {
enum : size_t { SERVER_INDEX = 1, VESSEL_ID, ATOM_NAME };
}

namespace Reaction {
enum : size_t { SERVER_INDEX = 1, REACTION_ID, REACTION_NAME };
}

namespace ReactionItem {
enum : size_t { SERVER_INDEX = 1, REACTION_ID, ITEM_TYPE, ITEM_NAME };
}

namespace Veto {
enum : size_t { SERVER_INDEX = 1, VETO_ID, VETO_NAME, VETO_TYPE, C_NAME, B_NAME, R_NAME };
}

namespace Channel {
enum : size_t { SERVER_INDEX = 1, CHANNEL_ID, CHANNEL_NAME, CHANNEL_TYPE, A_NAME, SH_NAME, SUB_NAME };
}

// Setting k of a connection is field 4 + k.
namespace Connection {
enum : size_t {
  SERVER_INDEX = 1,
  CONNECTION_ID,
  CONNECTION_NAME,
  CONNECTION_TYPE,
  CON_INPUT_CHANNEL,
  CON_OUTPUT_CHANNEL,
  CON_SETTING3,
  CON_SETTING4,
  CON_ATOM,
  CON_SHELL,
  CON_SUBSHELL,
  CON_ELECTRON,
  CON_SERVERS,
};
}

namespace Network {
enum : size_t { NET_NAME = 1, NET_TYPE, NET_MEMBERS };
}

namespace Member {
enum : size_t { MEMBER_NAME = 1, MEMBER_TYPE, MEMBER_EIGENVALUE };
}

// Event handler entry of an event system.
namespace Handler {
enum : size_t { HANDLER_ADDRESS = 1, HANDLER_SERVER_TYPE, HANDLER_NETWORK, SERVER_INDEX };
}

// Virtual data file definition.
namespace Vdf {
enum : size_t { VDF_NAME = 1, DET_ATOM, DET_SHELL, DET_SUBSHELL, DATA_ATOM, DATA_SHELL, DATA_SUBSHELL };
}

namespace Area {
enum : size_t { AREA_NO = 1, VDF_NAME };
}

// Field definition of a virtual data file.
namespace Field {
enum : size_t { FIELD_NAME = 1, FIELD_TYPE, FIELD_WIDTH };
}

namespace Class {
enum : size_t { SERVER_INDEX = 1, CLASS_ID, CLASS_NAME, MOTHER_CLASS, ATTRIBUTE_SOURCE, METHOD_SOURCE };
}

namespace Object {
enum : size_t { SERVER_INDEX = 1, OBJECT_ID, OBJECT_NAME, OBJECT_CLASS_NAME, OBJECT_CLASS_ID, OBJECT_ATTRIBUTES };
}

namespace Attribute {
enum : size_t { ATTR_NAME = 1, ATTR_TYPE, ATTR_WIDTH, ATTR_VALUE };
}

// Service access point.
namespace Sap {
enum : size_t { SAP_SERVER = 1, SAP_ADDRESS, SAP_PORT };
}

// Error-map rows.
namespace EsRes {
enum : size_t { RESISTANCE_ADDRESS = 1, BASE_LINE };
}
namespace EsGoal {
enum : size_t { RESISTANCE_ADDRESS = 1, GOAL_NAME };
}
namespace EsStep {
enum : size_t { RESISTANCE_ADDRESS = 1, STEP_TEXT, FIRST_LINE, LAST_LINE };
}

// Slots of the system memory QX_SYSMEM.
namespace Sys {
enum : size_t {
  SEL_ATOM = 1,
  SEL_SHELL,
  SEL_SUBSHELL,
  DOMAIN_LIST,
  DOMAIN_POS,
  LIST_NAME,
  VDF_NAME,
  AREA_NO,
  VDF_FIELDS,
  VDF_DET_ATOM,
  VDF_DET_SHELL,
  VDF_DET_SUBSHELL,
  VDF_RECNO,
  VDF_RECCOUNT,
  VDF_DATA_ATOM,
  VDF_DATA_SHELL,
  VDF_DATA_SUBSHELL,
  SEARCH_FOUND,
  SEARCH_COND,
  FIRE_CIRCUIT,
  FIRE_BRANCH,
  FIRE_RESISTANCE,
  SEL_CONNECTION,
  TARGET_SERVERS,
  SENDER_NAME,
  SENDER_TYPE,
  SENDER_EIGENVALUE,
  TRANSPORT_LEVEL,
  SHARED_FOLDER,
  EVENT_SWITCH,
  NET_TYPE,
  CURRENT_NET,
  HANDLER_RESULT,
  DATA_SERVER_FUNC,
  CODE_SERVER_FUNC,
  VETO_SERVER_FUNC,
  FOURTH_SERVER_FUNC,
  HOST_ALIAS,
  HOST_RECNO,
  TABLE_OPEN,
  TABLE_ALIAS,
  POLLING,
  LEVEL3_ON,
  LEVEL3_LINK,
  VESSEL_ATOMS,
  VESSEL_POS,
  REACT_VESSELS,
  REACT_ATOMS,
  REACT_SHELLS,
  REACT_SUBSHELLS,
  REACT_VESSEL_POS,
  REACT_ATOM_POS,
  REACT_SHELL_POS,
  REACT_SUBSHELL_POS,
  kSlots = REACT_SUBSHELL_POS,
};
}  // namespace Sys

}  // namespace runtime
