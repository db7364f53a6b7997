#include "relay/client/AuthenticationValues.h"

namespace RelayKit::LoadBalancing {

Common::RelayString& AuthenticationValues::toString(Common::RelayString& out, bool) const {
    out += L"{";
    out += static_cast<unsigned int>(type_);
    for (int i = 0; i < 3; ++i) {
        out += L" ";
        out += MASK;
    }
    out += L" ";
    out += userID_;
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
