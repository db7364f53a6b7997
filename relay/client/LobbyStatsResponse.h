#pragma once
// The statistics of one lobby: its name and type, the players and the rooms
// in it.

#include "relay/common/Object.h"
#include "relay/common/RelayString.h"

namespace RelayKit::LoadBalancing {

class LobbyStatsResponse : public Common::Base {
public:
    using ToString::toString;

    explicit LobbyStatsResponse(const Common::RelayString& name = Common::RelayString(), Common::nByte type = 0,
                                int peerCount = 0, int roomCount = 0)
        : name_(name), type_(type), peerCount_(peerCount), roomCount_(roomCount) {}
    ~LobbyStatsResponse() override = default;

    const Common::RelayString& getName() const { return name_; }
    Common::nByte getType() const { return type_; }
    int getPeerCount() const { return peerCount_; }
    int getRoomCount() const { return roomCount_; }

    // "{name=L, type=2, peerCount=5, roomCount=1}".
    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

private:
    Common::RelayString name_;
    Common::nByte type_;
    int peerCount_;
    int roomCount_;
};

}  // namespace RelayKit::LoadBalancing
