#include "relay/client/FriendInfo.h"

namespace RelayKit::LoadBalancing {

Common::RelayString& FriendInfo::toString(Common::RelayString& out, bool) const {
    out += L"{";
    out += userID_;
    if (!isOnline_) {
        out += L" off}";
        return out;
    }
    out += L" on, ";
    if (room_.length() > 0) {
        out += L"in room ";
        out += room_;
    } else {
        out += L"not in a room";
    }
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
