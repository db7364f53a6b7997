#pragma once
// What a relay peer reports: its log lines (debugOutput), operation
// responses, events, status codes and region ping results. Every call comes
// on the thread that services the peer, and may call back into it.

#include "relay/common/BaseListener.h"
#include "relay/common/EventData.h"
#include "relay/common/OperationResponse.h"
#include "relay/peer/StatusCode.h"

namespace RelayKit::Transport {

class TransportListener : public Common::BaseListener {
public:
    ~TransportListener() override = default;
    virtual void onOperationResponse(const Common::OperationResponse& response) = 0;
    virtual void onStatusChanged(int statusCode) = 0;
    virtual void onEvent(const Common::EventData& event) = 0;
    virtual void onPingResponse(const Common::RelayString& address, unsigned int result) {
        (void)address;
        (void)result;
    }
};

}  // namespace RelayKit::Transport
