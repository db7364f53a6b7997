#pragma once
// The TCP form. Until frames are reassembled here, each read is passed on
// as it comes.

#include "relay/peer/SocketConnect.h"

namespace RelayKit::Transport::Internal {

class TConnect : public SocketConnect {
public:
    static constexpr int READ_CAPACITY = 4096;

    explicit TConnect(TransportConnectListener* listener) : SocketConnect(listener) {}

    int receive(Common::nByte*& bytes, int& length) override;
    int createSocket() override;
    uint16_t defaultPort() const override { return 4530; }
    // True once connected. A socket readable with nothing to read was
    // refused or closed: the connection stops and fails (state 4).
    bool isWritable() override;

private:
    Common::nByte buffer_[READ_CAPACITY];
};

}  // namespace RelayKit::Transport::Internal
