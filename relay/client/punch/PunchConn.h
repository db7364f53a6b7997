#pragma once
// One remote player's punch: its state, the two addresses it is pinged at
// and the ping count that ends in success (a pong) or in giving up.

#include <netinet/in.h>

#include <cstdint>
#include <optional>

#include "relay/common/ToString.h"

namespace RelayKit::Transport::Internal::Punchthrough {

namespace PunchState {
enum : int { NEW = 0, OFFER_SENT = 1, PUNCHING = 2, ESTABLISHED = 3, UNREACHABLE = 4, FAILED = 5 };
}

class PunchConn : public Common::Base {
public:
    using ToString::toString;

    PunchConn();
    explicit PunchConn(int player);

    // externalAddress once useExternal is set, else internalAddress.
    const std::optional<sockaddr_in>& targetAddress() const {
        return useExternal ? externalAddress : internalAddress;
    }

    Common::RelayString& toString(Common::RelayString& out, bool withTypes) const override;

    int state = PunchState::NEW;
    int player = 0;
    bool useExternal = false;
    std::optional<sockaddr_in> internalAddress;
    std::optional<sockaddr_in> externalAddress;
    uint32_t lastPingTime = 0;
    uint32_t lastSendTime;
    int pingCount = 0;
    int maxPings = 10;
    int switchAfter = 5;
    bool offerPending = false;
    bool answerPending = false;
};

// Same IP and port.
bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b);

}  // namespace RelayKit::Transport::Internal::Punchthrough
