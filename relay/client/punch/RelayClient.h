#pragma once
// What the puncher needs of the client it punches for: the local player
// number and a relay channel to one peer.

#include <cstdint>
#include <vector>

#include "relay/common/RelayVector.h"

namespace RelayKit::Transport::Punchthrough {

class RelayClient {
public:
    virtual ~RelayClient() = default;
    virtual int getLocalID() = 0;
    // Success of handing the bytes to the relay for `players`.
    virtual bool sendRelay(const std::vector<uint8_t>& message, const Common::RelayVector<int>& players) = 0;
};

}  // namespace RelayKit::Transport::Punchthrough
