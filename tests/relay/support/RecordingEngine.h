#pragma once
// A relay engine for the peer base's tests: a real UdpConnect to a
// UdpFixture. The init request goes out as one datagram; every send call is
// recorded (and sent as a datagram where the socket takes it); each
// received datagram is handed whole to deserializeOperation. The protected
// state the engines own is opened up so tests can stage it.

#include <memory>
#include <vector>

#include "relay/common/RelayTime.h"
#include "relay/peer/PeerBase.h"
#include "relay/peer/TransportPeer.h"
#include "relay/peer/UdpConnect.h"

class RecordingEngine : public RelayKit::Transport::Internal::PeerBase {
public:
    using nByte = RelayKit::Common::nByte;
    struct Sent {
        nByte commandType;
        std::vector<nByte> payload;
        nByte channelId;
    };

    RecordingEngine(RelayKit::Transport::Internal::PeerData& data, RelayKit::Common::Logger& logger, uint8_t protocol)
        : PeerBase(data, logger, protocol, 12) {}

    // The maker tests install; records the protocol asked for.
    static std::shared_ptr<PeerBase> make(uint8_t protocol, RelayKit::Transport::Internal::PeerData& data,
                                          RelayKit::Common::Logger& logger) {
        askedProtocols().push_back(protocol);
        return std::make_shared<RecordingEngine>(data, logger, protocol);
    }
    static std::vector<uint8_t>& askedProtocols() {
        static std::vector<uint8_t> asked;
        return asked;
    }

    bool connect(const RelayKit::Common::RelayString& serverAddress, const RelayKit::Common::RelayString& applicationId,
                 const RelayKit::Common::Object& customInitData) override {
        if (!connection_) connection_ = new RelayKit::Transport::Internal::UdpConnect(this);
        return connectCommon(serverAddress, applicationId, customInitData);
    }
    void onConnect(int error) override {
        PeerBase::onConnect(error);
        if (error) return;
        connection_->send(initRequest_.data(), static_cast<int>(initRequest_.size()));
        if (state_ != RelayKit::Transport::Internal::PeerState::CONNECTED)
            state_ = RelayKit::Transport::Internal::PeerState::CONNECTING;
    }
    void onReceiveData(nByte* bytes, int length, int error) override {
        if (error) {
            state_ = RelayKit::Transport::Internal::PeerState::LOST;
            reportStatus(RelayKit::Transport::StatusCode::RECEIVE_FAILED);
            onDisconnected();
            return;
        }
        lastReceiveClock_ = RelayKit::Common::getTimeMs();
        dispatchBytes_ = length;
        deserializeOperation(bytes, length);
    }
    void initCallback() override {
        if (state_ == RelayKit::Transport::Internal::PeerState::CONNECTING)
            state_ = RelayKit::Transport::Internal::PeerState::CONNECTED;
        PeerBase::initCallback();
    }
    void disconnect() override {
        if (state_ == RelayKit::Transport::Internal::PeerState::DISCONNECTED ||
            state_ == RelayKit::Transport::Internal::PeerState::DISCONNECTING)
            return;
        clearAllQueues();
        stopConnection();
        reportStatus(RelayKit::Transport::StatusCode::DISCONNECTED);
    }
    bool sendOutgoingCommands() override { return false; }
    bool dispatchIncomingCommands() override { return false; }
    bool fetchServerTimestamp() override {
        if (!serverTimeRequestAllowed()) return false;
        ++serverTimeRequests;
        return true;
    }
    int getIncomingReliableCommandsCount() const override { return 0; }
    int getQueuedIncomingCommands() const override { return 0; }
    int getQueuedOutgoingCommands() const override { return 0; }
    bool send(nByte commandType, const nByte* payload, int length, nByte channelId) override {
        sent.push_back(Sent{commandType, std::vector<nByte>(payload, payload + length), channelId});
        lastOperationBytes_ = length;
        if (connection_) connection_->send(payload, length);
        return true;
    }
    void clearAllQueues() override {}
    RelayKit::Transport::Internal::TransportConnect* createConnection(
        RelayKit::Transport::Internal::TransportConnectListener* listener) override {
        return new RelayKit::Transport::Internal::UdpConnect(listener);
    }
    const nByte* getPingBytes() const override { return RelayKit::Transport::Internal::PING_BYTES; }

    void setState(int state) { state_ = state; }
    void setServerTime(int offset) {
        serverTimeOffset_ = offset;
        serverTimeKnown_ = true;
    }
    RelayKit::Transport::Internal::TransportConnect* connection() const { return connection_; }

    std::vector<Sent> sent;
    int serverTimeRequests = 0;
};
