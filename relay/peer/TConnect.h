#pragma once
// The TCP form. Reads are cut into whole messages by a frame reader: each
// receive hands over one framed message (header dropped) or one 9-byte
// ping answer, or answers 32 while nothing is complete.

#include "relay/peer/PeerData.h"
#include "relay/peer/SocketConnect.h"
#include "relay/peer/TcpFrameReader.h"

namespace RelayKit::Transport::Internal {

class TConnect : public SocketConnect {
public:
    static constexpr int READ_CAPACITY = 4096;

    explicit TConnect(TransportConnectListener* listener) : SocketConnect(listener) {}

    // A refused frame length is passed on as a failed read (-1).
    int receive(Common::nByte*& bytes, int& length) override;
    int createSocket() override;
    uint16_t defaultPort() const override { return 4530; }
    // True once connected. A socket readable with nothing to read was
    // refused or closed: the connection stops and fails (state 4).
    bool isWritable() override;
    // Both forget a partly read message of the last connection.
    bool startConnection(const Common::RelayString& address) override;
    int stopConnection() override;

    // The largest message a frame may carry.
    void setMaxMessageSize(int bytes) { reader_.setMaxMessageSize(bytes); }
    const TcpFrameReader& frameReader() const { return reader_; }

private:
    void forgetReads();

    Common::nByte buffer_[READ_CAPACITY];
    int readOffset_ = 0;
    int readEnd_ = 0;
    TcpFrameReader reader_{PeerData::MAX_INCOMING_MESSAGE_SIZE};
};

}  // namespace RelayKit::Transport::Internal
