#pragma once
// The process-wide STUN servers of the puncher: three IPv4 endpoints of
// which only the first is used (binding requests, and the target of the
// connect that finds the local address). By default all three are
// 127.0.0.1:3478, where keld_relay answers; a LAN caller points them at
// the relay server's host.

#include <netinet/in.h>

#include <array>

namespace RelayKit::Transport::Punchthrough {

using StunServers = std::array<sockaddr_in, 3>;

StunServers defaultStunServers();
void setStunServers(const StunServers& servers);
StunServers getStunServers();
// An IPv4 endpoint from a dotted address and a port; family 0 when the
// text is no IPv4 address.
sockaddr_in stunEndpoint(const char* ip, unsigned short port);

}  // namespace RelayKit::Transport::Punchthrough
