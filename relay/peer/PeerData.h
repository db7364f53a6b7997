#pragma once
// A relay peer's settings and shared state, one per TransportPeer and
// shared by its engines: the listener, channel count, time-outs, warning
// limits, the payload key with its flags, the statistics stopwatch and the
// 41 bytes of the plain init request.

#include <array>
#include <cstdint>

#include "relay/common/Object.h"
#include "relay/peer/TransportListener.h"

namespace RelayKit::Transport::Internal {

class PeerData {
public:
    static constexpr int INIT_BYTES_LENGTH = 41;
    static constexpr int APPLICATION_ID_OFFSET = 9;
    static constexpr int APPLICATION_ID_LENGTH = 32;
    static constexpr int KEY_SIZE = 32;
    // The largest message, fragment set or TCP frame an engine accepts; the
    // relay server takes the same bound.
    static constexpr int MAX_INCOMING_MESSAGE_SIZE = 1048576;

    // The warning limits, in this order.
    enum WarningLimit : int {
        OUTGOING_RELIABLE = 0,
        OUTGOING_UNRELIABLE,
        OUTGOING_ACKS,
        INCOMING_RELIABLE,
        INCOMING_UNRELIABLE,
        SENT_AWAITING_ACK,
        WARNING_LIMIT_COUNT
    };

    // The client id byte of the init request is fixed by the first peer
    // data of the process: 3, or 5 when its selector was non-zero.
    PeerData(TransportListener* listener, uint8_t clientIdSelector);
    ~PeerData();
    PeerData(const PeerData&) = delete;
    PeerData& operator=(const PeerData&) = delete;

    TransportListener* getListener() const { return listener_; }
    uint8_t getChannelCount() const { return channelCount_; }
    void setChannelCount(uint8_t count) { channelCount_ = count; }
    int getDisconnectTimeout() const { return disconnectTimeout_; }
    void setDisconnectTimeout(int ms) { disconnectTimeout_ = ms; }
    int getSendCountLimit() const { return sendCountLimit_; }
    void setSendCountLimit(int count) { sendCountLimit_ = count; }
    int getPingInterval() const { return pingInterval_; }
    void setPingInterval(int ms) { pingInterval_ = ms; }
    uint16_t getWarningLimit(WarningLimit which) const { return warningLimits_[which]; }
    void setWarningLimit(WarningLimit which, uint16_t limit) { warningLimits_[which] = limit; }
    bool getUseCrc() const { return useCrc_; }
    void setUseCrc(bool use) { useCrc_ = use; }
    int getUnreliableBacklogLimit() const { return unreliableBacklogLimit_; }
    void setUnreliableBacklogLimit(int limit) { unreliableBacklogLimit_ = limit; }
    uint8_t getFastResends() const { return fastResends_; }
    void setFastResends(uint8_t count) { fastResends_ = count; }
    int getMaxIncomingMessageSize() const { return maxIncomingMessageSize_; }
    void setMaxIncomingMessageSize(int bytes) { maxIncomingMessageSize_ = bytes; }
    uint8_t getClientIdSelector() const { return clientIdSelector_; }

    // The payload key. Null when none is held.
    const Common::nByte* getKey() const { return hasKey_ ? key_.data() : nullptr; }
    // Installs 32 bytes; `fromExchange` marks a key cleanup discards.
    void setKey(const Common::nByte* key, bool fromExchange);
    // Wipes the key and clears both flags.
    void clearKey();
    bool getKeyFromExchange() const { return keyFromExchange_; }
    bool getEncryptionAvailable() const { return encryptionAvailable_; }
    void setEncryptionAvailable(bool available) { encryptionAvailable_ = available; }

    // The statistics stopwatch: statistics are gathered while it runs.
    bool isStopwatchRunning() const { return stopwatchRunning_; }
    // Zeroes and stops it, then starts it at the relay clock's now.
    void restartStopwatch();
    // Whole milliseconds counted so far.
    uint32_t stopwatchElapsedMs() const;

    const Common::nByte* getInitBytes() const { return initBytes_.data(); }
    // Bytes 9-40: the first 32 bytes of `ascii`, the rest zeroed, so a
    // shorter id leaves nothing of an earlier one.
    void setInitApplicationId(const char* ascii, int length);
    // Bit 7 of byte 5.
    void setInitIPv6(bool ipv6);

private:
    TransportListener* listener_;
    uint8_t channelCount_ = 20;
    int disconnectTimeout_ = 10000;
    int sendCountLimit_ = 5;
    int pingInterval_ = 2000;
    std::array<Common::nByte, KEY_SIZE> key_{};
    bool hasKey_ = false;
    bool keyFromExchange_ = false;
    bool encryptionAvailable_ = false;
    uint16_t warningLimits_[WARNING_LIMIT_COUNT] = {100, 100, 100, 100, 100, 100};
    bool useCrc_ = false;
    uint32_t stopwatchAccumulated_ = 0;
    uint32_t stopwatchStart_ = 0;
    bool stopwatchRunning_ = false;
    int unreliableBacklogLimit_ = 0;
    std::array<Common::nByte, INIT_BYTES_LENGTH> initBytes_{};
    uint8_t fastResends_ = 0;
    uint8_t clientIdSelector_;
    int maxIncomingMessageSize_ = MAX_INCOMING_MESSAGE_SIZE;
};

}  // namespace RelayKit::Transport::Internal
