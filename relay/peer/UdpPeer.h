#pragma once
// The UDP engine: the peer's messages travel as commands inside datagrams
// of at most 1,200 bytes, numbered per channel, acknowledged and resent
// when reliable, split into fragments when large and joined again on
// arrival; it keeps the round trip and the server time, pings while idle
// and runs the connect and disconnect handshakes. Everything runs on the
// thread that services the peer.

#include <cstdint>
#include <deque>
#include <vector>

#include "relay/common/RelayTime.h"
#include "relay/peer/PeerBase.h"
#include "relay/peer/UdpChannel.h"
#include "relay/peer/UdpCommand.h"

namespace RelayKit::Transport::Internal {

class UdpPeer : public PeerBase {
public:
    static constexpr int PACKET_HEADER_SIZE = 12;
    // firstSentTime of a command whose retry time is not running.
    static constexpr uint32_t UNSET_TIME = 0x7FFFFFFF;

    UdpPeer(PeerData& data, Common::Logger& logger);
    ~UdpPeer() override;

    bool connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                 const Common::Object& customInitData) override;
    void disconnect() override;
    void onConnect(int error) override;
    void onReceiveData(Common::nByte* bytes, int length, int error) override;
    bool sendOutgoingCommands() override;
    bool sendAcksOnly() override;
    bool dispatchIncomingCommands() override;
    bool fetchServerTimestamp() override;
    bool send(Common::nByte commandType, const Common::nByte* payload, int length, Common::nByte channelId) override;
    void clearAllQueues() override;
    void reset() override;
    void cleanup() override;
    // Summed over the user channels; -1 without channels.
    int getIncomingReliableCommandsCount() const override;
    int getQueuedIncomingCommands() const override;
    int getQueuedOutgoingCommands() const override;
    TransportConnect* createConnection(TransportConnectListener* listener) override;
    const Common::nByte* getPingBytes() const override;

    // Readers for tests and tools.
    uint32_t getPeerTime() const { return peerTime_; }
    uint32_t getNextResendCheck() const { return nextResendCheck_; }
    uint32_t getServerSentTime() const { return serverSentTime_; }
    uint32_t getChallenge() const { return challenge_; }
    uint32_t getLastAckTime() const { return lastAckTime_; }
    int getLastOperationBytes() const { return lastOperationBytes_; }
    int getServerTimeOffset() const { return serverTimeOffset_; }
    bool isServerTimeKnown() const { return serverTimeKnown_; }
    bool isWaitingForSend() const { return waitingForSend_; }
    TransportConnect* getConnection() const { return connection_; }
    bool hasChannels() const { return !channels_.empty(); }
    // Index channelCount is the internal channel.
    const std::vector<UdpChannel>& getChannels() const { return channels_; }
    const std::deque<UdpCommand>& getSentCommands() const { return sent_; }
    const std::deque<UdpCommand>& getAcknowledgements() const { return acks_; }

protected:
    bool sendInFragments(const Common::nByte* payload, int length, Common::nByte channelId);
    bool queueOutgoingReliableCommand(UdpCommand command);
    bool queueOutgoingUnreliableCommand(UdpCommand command);
    void queueOutgoingAcknowledgement(UdpCommand ack);
    void queueSentReliableCommand(const UdpCommand& command);
    // The removed command into `removed` when found.
    bool removeSentReliableCommand(uint32_t number, uint8_t channelId, UdpCommand& removed);
    // Commands from the front of `queue` into the datagram; the number left.
    int serializeToBuffer(std::deque<UdpCommand>& queue);
    void sendDatagram();
    // Steps 1-4 shared by both sends: false when nothing may be sent.
    bool startDatagram();
    // The least first resend interval: the allowed sends then span the
    // disconnect time-out whatever the round trip.
    uint32_t minimumResendInterval() const;
    // Whether the command may be acknowledged.
    bool execute(const UdpCommand& command);
    // Whether it was queued; `acknowledge` false when it must not be.
    bool queueIncomingCommand(const UdpCommand& command, bool& acknowledge);
    UdpChannel* channelFor(uint8_t channelId);
    uint32_t clockPeerTime() const { return Common::getTimeMs() - timeBase_; }

    std::vector<UdpChannel> channels_;
    std::deque<UdpCommand> acks_;
    std::deque<UdpCommand> sent_;
    std::vector<Common::nByte> datagram_;
    int bytesUsed_ = 0;
    uint8_t commandsInDatagram_ = 0;
    uint32_t peerTime_ = 0;
    uint32_t nextResendCheck_ = 0;
    uint32_t serverSentTime_ = 0;
    uint32_t lastAckTime_ = 0;
    Common::RelayTime lastRestart_;
    // Counts every reset and cleanup: a datagram whose commands end or
    // restart the connection stops at that command.
    uint32_t generation_ = 0;
    std::vector<UdpCommand> parsed_;
};

}  // namespace RelayKit::Transport::Internal
