// The engines a TransportPeer makes unless a maker is installed: the TCP
// engine for protocol 1, the UDP engine for anything else.
#include "relay/peer/TPeer.h"
#include "relay/peer/TransportPeer.h"
#include "relay/peer/UdpPeer.h"

namespace RelayKit::Transport::Internal {

std::shared_ptr<PeerBase> makeBuiltInEngine(uint8_t protocol, PeerData& data, Common::Logger& logger) {
    if (protocol == ConnectionProtocol::TCP) return std::make_shared<TPeer>(data, logger);
    return std::make_shared<UdpPeer>(data, logger);
}

}  // namespace RelayKit::Transport::Internal
