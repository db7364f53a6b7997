#pragma once
// One reliable UDP command in memory. Copied by value into and out of the
// queues, payload included.

#include <cstdint>
#include <vector>

namespace RelayKit::Transport::Internal {

struct UdpCommand {
    uint8_t commandFlags = 0;
    uint8_t commandType = 0;
    uint8_t channelId = 0;
    uint8_t detail = 4;
    uint8_t sentCount = 0;
    uint32_t commandLength = 0;
    uint32_t startSequenceNumber = 0;
    uint32_t fragmentCount = 0;
    uint32_t fragmentNumber = 0;
    uint32_t totalLength = 0;
    uint32_t fragmentOffset = 0;
    uint32_t fragmentsRemaining = 0;
    uint32_t reliableSequenceNumber = 0;
    uint32_t unreliableSequenceNumber = 0;
    // Outgoing: the last send; incoming: the datagram's sentTime.
    uint32_t sentTime = 0;
    uint32_t firstSentTime = 0;
    uint32_t resendInterval = 0;
    uint32_t ackReceivedReliableSequenceNumber = 0;
    uint32_t ackReceivedSentTime = 0;
    std::vector<uint8_t> payload;

    bool isReliable() const { return (commandFlags & 1) != 0; }
};

}  // namespace RelayKit::Transport::Internal
