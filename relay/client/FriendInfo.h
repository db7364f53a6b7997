#pragma once
// One answer of a friend search: the user id, whether the friend is online
// and the room the friend is in (empty when none).

#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

class FriendInfo : public Common::Base {
public:
    using ToString::toString;

    explicit FriendInfo(const Common::RelayString& userID = Common::RelayString(), bool isOnline = false,
                        const Common::RelayString& room = Common::RelayString())
        : userID_(userID), isOnline_(isOnline), room_(room) {}
    ~FriendInfo() override = default;

    const Common::RelayString& getUserID() const { return userID_; }
    bool getIsOnline() const { return isOnline_; }
    const Common::RelayString& getRoom() const { return room_; }

    // "{ann off}", "{ann on, not in a room}", "{ann on, in room r1}".
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

private:
    Common::RelayString userID_;
    bool isOnline_;
    Common::RelayString room_;
};

}  // namespace RelayKit::LoadBalancing
