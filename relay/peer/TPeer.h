#pragma once
// The TCP engine. TCP delivers whole and in order, so the engine frames
// each message with a 7-byte header, queues messages whole both ways, pings
// while idle or while the server is silent, takes the round trip and the
// server time from the ping answers and ends a connection after a silence.

#include <cstdint>
#include <deque>
#include <vector>

#include "relay/peer/Operation.h"
#include "relay/peer/PeerBase.h"

namespace RelayKit::Transport::Internal {

class TPeer : public PeerBase {
public:
    static constexpr int FRAME_HEADER_SIZE = 7;
    static constexpr int PING_SIZE = 5;
    static constexpr int PING_ANSWER_SIZE = 9;

    TPeer(PeerData& data, Common::Logger& logger);
    ~TPeer() override;

    bool connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                 const Common::Object& customInitData) override;
    void disconnect() override;
    void onConnect(int error) override;
    void onReceiveData(Common::nByte* bytes, int length, int error) override;
    void serviceBasic() override;
    bool sendOutgoingCommands() override;
    bool sendAcksOnly() override;
    bool dispatchIncomingCommands() override;
    bool fetchServerTimestamp() override;
    // `payload` is a whole frame, its first 7 bytes the header to fill.
    bool send(Common::nByte commandType, const Common::nByte* payload, int length, Common::nByte channelId) override;
    // The message behind 7 header bytes (the first 0xFB).
    bool serializeOperation(const Common::OperationRequest& request, std::vector<Common::nByte>& out, bool encrypt,
                            Common::nByte messageType) override;
    void initCallback() override;
    void onTimeResponse(const Common::OperationResponse& response) override;
    void clearAllQueues() override;
    void reset() override;
    int getIncomingReliableCommandsCount() const override { return static_cast<int>(incoming_.size()); }
    int getQueuedIncomingCommands() const override { return static_cast<int>(incoming_.size()); }
    int getQueuedOutgoingCommands() const override { return static_cast<int>(outgoing_.size()); }
    TransportConnect* createConnection(TransportConnectListener* listener) override;
    const Common::nByte* getPingBytes() const override;

    uint32_t getLastPingTime() const { return lastPingTime_; }
    uint32_t getLastReceiveTime() const { return lastReceiveTime_; }
    int getLastOperationBytes() const { return lastOperationBytes_; }
    int getServerTimeOffset() const { return serverTimeOffset_; }
    bool isServerTimeKnown() const { return serverTimeKnown_; }
    bool isWaitingForSend() const { return waitingForSend_; }
    TransportConnect* getConnection() const { return connection_; }

protected:
    // Server time `serverTime`, the client time the server echoed.
    void updateTime(uint32_t serverTime, uint32_t echoedClientTime);
    void sendPing();

    std::deque<Operation> outgoing_;
    std::deque<Operation> incoming_;
    uint32_t lastPingTime_ = 0;
};

}  // namespace RelayKit::Transport::Internal
