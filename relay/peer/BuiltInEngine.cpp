// The engines a TransportPeer makes unless a maker is installed. The UDP
// engine is not built yet: for it none is made and connect answers false.
#include "relay/peer/TPeer.h"
#include "relay/peer/TransportPeer.h"

namespace RelayKit::Transport::Internal {

std::shared_ptr<PeerBase> makeBuiltInEngine(uint8_t protocol, PeerData& data, Common::Logger& logger) {
    if (protocol == ConnectionProtocol::TCP) return std::make_shared<TPeer>(data, logger);
    return nullptr;
}

}  // namespace RelayKit::Transport::Internal
