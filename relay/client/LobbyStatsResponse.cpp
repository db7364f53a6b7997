#include "relay/client/LobbyStatsResponse.h"

namespace RelayKit::LoadBalancing {

Common::RelayString& LobbyStatsResponse::toString(Common::RelayString& out, bool) const {
    out += L"{name=";
    out += name_;
    out += L", type=";
    out += static_cast<unsigned int>(type_);
    out += L", peerCount=";
    out += peerCount_;
    out += L", roomCount=";
    out += roomCount_;
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
