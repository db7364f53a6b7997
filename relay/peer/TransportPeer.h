#pragma once
// The relay client's one connection object. It owns the settings and a
// shared handle to the protocol engine (UDP or TCP), made by an engine
// maker; every line it logs goes to the listener's debugOutput.

#include <cstdint>
#include <memory>
#include <vector>

#include "relay/common/Logger.h"
#include "relay/common/OperationRequest.h"
#include "relay/peer/PeerBase.h"
#include "relay/peer/PeerData.h"
#include "relay/peer/TransportListener.h"

namespace RelayKit::Transport {

class TransportPeer {
public:
    // Makes the engine of a protocol (0 UDP, 1 TCP) over the peer's data and
    // logger; null when none can be made.
    using EngineMaker = std::shared_ptr<Internal::PeerBase> (*)(uint8_t protocol, Internal::PeerData& data,
                                                               Common::Logger& logger);

    TransportPeer(TransportListener* listener, uint8_t connectionProtocol);
    virtual ~TransportPeer();
    TransportPeer(const TransportPeer&) = delete;
    TransportPeer& operator=(const TransportPeer&) = delete;

    virtual bool connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId);
    virtual void disconnect();
    virtual void service(bool dispatchIncomingCommands = true);
    virtual void serviceBasic();
    virtual bool opCustom(const Common::OperationRequest& request, bool sendReliable, Common::nByte channelId = 0,
                          bool encrypt = false);
    virtual bool sendOutgoingCommands();
    virtual bool sendAcksOnly();
    virtual bool dispatchIncomingCommands();
    virtual bool establishEncryption();
    virtual void fetchServerTimestamp();
    virtual void resetTrafficStats();
    virtual void resetTrafficStatsMaximumCounters();
    virtual Common::RelayString vitalStatsToString(bool all) const;
    virtual bool pingServer(const Common::RelayString& address, unsigned int attempts);
    // Installs the first 32 bytes as the payload key (kept across
    // disconnects). False, the key unchanged, for fewer than 32 bytes.
    virtual bool setEncryptionSecret(const std::vector<Common::nByte>& secret);
    virtual bool connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                         const Common::Object& customInitData);

    int getRoundTripTime() const;
    int getServerTime() const;
    int getPeerState() const;
    // Commands queued to be sent; 0 without an engine.
    int getQueuedOutgoingCommands() const;
    void setLogLevel(int level) { logger_.setDebugLevel(level); }
    uint8_t getConnectionProtocol() const { return connectionProtocol_; }
    // The next connect makes an engine of this protocol when the current
    // one was made for another.
    void setConnectionProtocol(uint8_t protocol) { connectionProtocol_ = protocol; }
    Internal::PeerData& getPeerData() { return *data_; }
    const Internal::PeerData& getPeerData() const { return *data_; }
    Common::Logger& getLogger() { return logger_; }
    // The current engine; null when none could be made.
    const std::shared_ptr<Internal::PeerBase>& getEngine() const { return engine_; }

    // Replaces the engine maker process-wide; null restores the built-in
    // one.
    static void setEngineMaker(EngineMaker maker);

private:
    void createPeerBase();

    Common::Logger logger_;
    std::unique_ptr<Internal::PeerData> data_;
    std::shared_ptr<Internal::PeerBase> engine_;
    // What engine_ was made for, which may be a value no engine knows.
    uint8_t engineProtocol_ = 0;
    uint8_t connectionProtocol_;
};

namespace Internal {
// The built-in maker: UdpPeer for 0, TPeer for 1; null while an engine is
// not built.
std::shared_ptr<PeerBase> makeBuiltInEngine(uint8_t protocol, PeerData& data, Common::Logger& logger);
}  // namespace Internal

}  // namespace RelayKit::Transport
