#pragma once
// What both relay engines share: the peer state, the connect and init
// handshake, the service loop, the checks and framing of an outgoing
// operation, the routing of received messages to the listener, round-trip
// and server-time bookkeeping, the key exchange and the region ping
// results. Engines (UDP, TCP) fill the transport; everything runs on the
// thread that services the peer.

#include <cstdint>
#include <memory>
#include <vector>

#include "relay/common/Logger.h"
#include "relay/common/OperationRequest.h"
#include "relay/peer/KeyExchange.h"
#include "relay/peer/PeerData.h"
#include "relay/peer/RegionPing.h"
#include "relay/peer/TrafficStats.h"
#include "relay/peer/TrafficStatsGameLevel.h"
#include "relay/peer/TransportConnect.h"

namespace RelayKit::Transport::Internal {

namespace PeerState {
enum : int { DISCONNECTED = 0, CONNECTING = 1, INITIALISING = 2, CONNECTED = 3, DISCONNECTING = 4, LOST = 6 };
}

namespace ConnectionProtocol {
enum : uint8_t { UDP = 0, TCP = 1 };
}

// The message layout: magic, type (bit 7: the body is encrypted), body.
namespace MessageType {
enum : Common::nByte {
    INIT = 0,
    INIT_RESPONSE = 1,
    OPERATION = 2,
    OPERATION_RESPONSE = 3,
    EVENT = 4,
    INTERNAL_OPERATION = 6,
    INTERNAL_OPERATION_RESPONSE = 7,
};
inline constexpr Common::nByte MAGIC = 0xF3;
inline constexpr Common::nByte ENCRYPTED = 0x80;
}  // namespace MessageType

namespace InternalOperation {
enum : Common::nByte { EXCHANGE_KEYS = 0, SERVER_TIME = 1 };
}

// What opCustom hands to send.
namespace SendCommand {
enum : Common::nByte { RELIABLE = 6, UNRELIABLE = 7 };
}

class PeerBase : public TransportConnectListener {
public:
    struct InitValues {
        Common::RelayString serverAddress;
        Common::RelayString applicationId;
        Common::Object customInitData;
        uint8_t clientIdSelector = 0;
        bool ipv6 = false;
    };

    // `data` and `logger` are the front end's and outlive the engine.
    PeerBase(PeerData& data, Common::Logger& logger, uint8_t connectionProtocol, int packetHeaderSize);
    ~PeerBase() override;
    PeerBase(const PeerBase&) = delete;
    PeerBase& operator=(const PeerBase&) = delete;

    void onConnect(int error) override;
    void onReceiveData(Common::nByte* bytes, int length, int error) override = 0;
    void onSendCompleted(int error) override;
    virtual bool connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                         const Common::Object& customInitData) = 0;
    virtual void disconnect() = 0;
    virtual void service(bool dispatchIncomingCommands);
    virtual void serviceBasic();
    virtual bool sendOutgoingCommands() = 0;
    virtual bool sendAcksOnly() { return false; }
    virtual bool dispatchIncomingCommands() = 0;
    virtual bool opCustom(const Common::OperationRequest& request, bool sendReliable, Common::nByte channelId,
                          bool encrypt, Common::nByte messageType);
    virtual bool fetchServerTimestamp() = 0;
    virtual bool establishEncryption();
    virtual bool pingServer(const Common::RelayString& address, unsigned int attempts);
    virtual int getIncomingReliableCommandsCount() const = 0;
    virtual int getQueuedIncomingCommands() const = 0;
    virtual int getQueuedOutgoingCommands() const = 0;
    virtual void stopConnection();
    virtual void cleanup();
    virtual void reset();
    virtual void onDisconnected();
    // Queues one payload; false when it could not be queued.
    virtual bool send(Common::nByte commandType, const Common::nByte* payload, int length,
                      Common::nByte channelId) = 0;
    // The whole message into `out`; false (logged) when a key or value
    // cannot be written.
    virtual bool serializeOperation(const Common::OperationRequest& request, std::vector<Common::nByte>& out,
                                    bool encrypt, Common::nByte messageType);
    // Checks and routes one received message; false when refused.
    virtual bool deserializeOperation(const Common::nByte* bytes, int length);
    // `message` is the whole message; its body of `bodyLength` bytes starts
    // at offset 2.
    virtual void deserializeOperationResponse(const Common::nByte* message, bool encrypted, int bodyLength,
                                              Common::nByte messageType);
    virtual void deserializeEvent(const Common::nByte* message, bool encrypted, int bodyLength);
    virtual void updateRoundTripTimeAndVariance(int sample);
    virtual void clearAllQueues() = 0;
    virtual bool exchangeKeys();
    virtual void deriveSharedKey(const Common::OperationResponse& response);
    virtual void onTimeResponse(const Common::OperationResponse& response) { (void)response; }
    virtual void initCallback();
    virtual TransportConnect* createConnection(TransportConnectListener* listener) = 0;
    virtual const Common::nByte* getPingBytes() const = 0;

    uint8_t getConnectionProtocol() const { return connectionProtocol_; }
    int getState() const { return state_; }
    // What callers see: 2 while connected but not yet initialised, 4 for
    // a lost connection.
    int getPeerState() const;
    short getPeerId() const { return peerId_; }
    bool isInitialised() const { return initialised_; }
    int getRoundTripTime() const { return roundTripTime_; }
    int getRoundTripTimeVariance() const { return roundTripTimeVariance_; }
    // The server's clock now, 0 until it is known.
    int getServerTime() const;
    bool isKeyExchangeRunning() const { return keyExchange_ != nullptr; }
    const std::vector<Common::nByte>& getInitRequest() const { return initRequest_; }
    const InitValues& getInitValues() const { return initValues_; }
    const TrafficStats& getIncomingStats() const { return incomingStats_; }
    const TrafficStats& getOutgoingStats() const { return outgoingStats_; }
    const TrafficStatsGameLevel& getGameLevelStats() const { return gameLevelStats_; }
    // New zeroed counters (the header size kept) and a restarted stopwatch.
    void resetTrafficStats();
    void resetTrafficStatsMaximumCounters() { gameLevelStats_.resetMaximumCounters(); }
    Common::RelayString vitalStatsToString(bool all) const;

protected:
    // What both engines do once their connection object exists.
    bool connectCommon(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                       const Common::Object& customInitData);
    // False, with the level-2 line and 1030, while disconnected.
    bool serverTimeRequestAllowed();
    void reportStatus(int statusCode);
    bool statisticsRunning() const { return data_.isStopwatchRunning(); }

    PeerData& data_;
    Common::Logger& logger_;
    short peerId_ = -1;
    uint32_t challenge_ = 0;
    Common::RelayString serverAddress_;
    int state_ = PeerState::DISCONNECTED;
    // Made by the engine on its first connect; one reference held.
    TransportConnect* connection_ = nullptr;
    uint32_t timeBase_ = 0;
    uint32_t lastReceiveTime_ = 0;
    int serverTimeOffset_ = 0;
    bool serverTimeKnown_ = false;
    int roundTripTime_ = 300;
    int roundTripTimeVariance_ = 0;
    uint32_t lastReceiveClock_ = 0;
    int lastOperationBytes_ = 0;
    int dispatchBytes_ = 0;
    bool waitingForSend_ = false;
    bool initialised_ = false;
    TrafficStatsCounter incomingStats_;
    TrafficStatsCounter outgoingStats_;
    TrafficStatsGameLevelCounter gameLevelStats_;
    // Shared with the ping threads, which outlive nothing of the peer.
    std::shared_ptr<PingResults> pingResults_;
    std::vector<Common::nByte> initRequest_;
    uint8_t connectionProtocol_;
    int packetHeaderSize_;
    // The private side of a running key exchange; null when none runs.
    std::unique_ptr<KeyExchange> keyExchange_;
    InitValues initValues_;

private:
    void prepareInitRequest();
    // The body to read: in place, or decrypted into `plain`. False (logged)
    // when it does not decrypt.
    bool bodyOf(const Common::nByte* message, bool encrypted, int bodyLength, Common::nByte type,
                std::vector<Common::nByte>& plain, const Common::nByte*& body, int& length) const;
};

}  // namespace RelayKit::Transport::Internal
