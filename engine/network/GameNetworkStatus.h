#pragma once
// The network status the screens read (the top layer's ping readout), answered
// from whichever game network is current: a platform network installed later
// is followed without installing anything again.

#include <string>

#include "engine/app/NetworkStatus.h"

namespace keld {

class GameNetworkStatus final : public INetworkStatus {
public:
    std::string getServiceName() const override;
    int getRoundTripTime() const override;
    bool isInRoom() const override;
};

}  // namespace keld
