// The engines a TransportPeer makes unless a maker is installed. The UDP
// and TCP engines are not built yet: until they are, none is made and
// connect answers false.
#include "relay/peer/TransportPeer.h"

namespace RelayKit::Transport::Internal {

std::shared_ptr<PeerBase> makeBuiltInEngine(uint8_t protocol, PeerData& data, Common::Logger& logger) {
    (void)protocol;
    (void)data;
    (void)logger;
    return nullptr;
}

}  // namespace RelayKit::Transport::Internal
