#include "relay/client/LobbyStatsRequest.h"

namespace RelayKit::LoadBalancing {

Common::RelayString& LobbyStatsRequest::toString(Common::RelayString& out, bool) const {
    out += L"{name=";
    out += name_;
    out += L", type=";
    out += static_cast<unsigned int>(type_);
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
