#pragma once
// The UDP form: one datagram a read, always writable once connected.

#include "relay/peer/SocketConnect.h"

namespace RelayKit::Transport::Internal {

class UdpConnect : public SocketConnect {
public:
    static constexpr int DATAGRAM_CAPACITY = 1200;

    explicit UdpConnect(TransportConnectListener* listener) : SocketConnect(listener) {}

    int receive(Common::nByte*& bytes, int& length) override;
    int createSocket() override;
    uint16_t defaultPort() const override { return 5055; }
    bool isWritable() override { return true; }

private:
    Common::nByte datagram_[DATAGRAM_CAPACITY];
};

}  // namespace RelayKit::Transport::Internal
