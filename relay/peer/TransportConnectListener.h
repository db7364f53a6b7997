#pragma once
// What a connection reports, always from its owner's poll (`service`).

#include "relay/common/Object.h"

namespace RelayKit::Transport::Internal {

class TransportConnectListener {
public:
    virtual ~TransportConnectListener() = default;
    // 0 connected, -1 failed (the connection's error says why).
    virtual void onConnect(int error) = 0;
    // `bytes` live only during the call. error 0 with data, -1 or 540 once
    // the connection failed or the other side closed.
    virtual void onReceiveData(Common::nByte* bytes, int length, int error) = 0;
    virtual void onSendCompleted(int error) = 0;
};

}  // namespace RelayKit::Transport::Internal
