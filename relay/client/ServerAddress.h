#pragma once
// Where the client connects: a host, with the default port of the server
// kind and protocol added when none is given, and the alternative-port
// rewrite of addresses handed out by the servers.

#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

namespace ServerType {
enum : int { NameServer = 0, MasterServer = 1, GameServer = 2 };
}  // namespace ServerType

// `protocol` 0 UDP, 1 TCP; alternative ports apply to UDP only.
unsigned short defaultPort(int serverType, unsigned char protocol, bool alternativePorts);

// "host" -> "host:port"; "host:port" unchanged; an IPv6 literal (two or
// more colons) "[literal]:port"; "[literal]" gets ":port";
// "[literal]:port" unchanged.
Common::RelayString buildServerAddress(const Common::RelayString& address, int serverType, unsigned char protocol,
                                       bool alternativePorts);

// A received master (5055) or game (5056) server address moved to the
// alternative port when those are used over UDP; otherwise unchanged.
Common::RelayString receivedServerAddress(const Common::RelayString& address, int serverType, unsigned char protocol,
                                          bool alternativePorts);

}  // namespace RelayKit::LoadBalancing
