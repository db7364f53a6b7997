// The reliable UDP wire module and the channel: the CRC, every command's
// form read back, the parse bounds, the connect data, and the channel's
// ordering, duplicates, window and fragment sets.

#include <gtest/gtest.h>

#include <vector>

#include "relay/peer/UdpChannel.h"
#include "relay/peer/UdpWire.h"

using RelayKit::Transport::Internal::UdpChannel;
using RelayKit::Transport::Internal::UdpCommand;
namespace UW = RelayKit::Transport::Internal::UdpWire;

namespace {

UdpCommand wireCommand(uint8_t type, uint8_t flags, uint32_t number, std::vector<uint8_t> payload = {}) {
    UdpCommand c = UW::makeCommand(type, flags, 3, payload.data(), static_cast<int>(payload.size()));
    c.reliableSequenceNumber = number;
    return c;
}

UdpCommand fragmentOf(uint32_t start, uint32_t count, uint32_t number, uint32_t total, uint32_t offset, size_t bytes) {
    UdpCommand c = UW::makeCommand(UW::CommandType::FRAGMENT, 1, 0, nullptr, 0);
    c.payload.assign(bytes, static_cast<uint8_t>(0x40 + number));
    c.reliableSequenceNumber = start + number;
    c.startSequenceNumber = start;
    c.fragmentCount = count;
    c.fragmentNumber = number;
    c.totalLength = total;
    c.fragmentOffset = offset;
    c.fragmentsRemaining = count;
    c.commandLength = static_cast<uint32_t>(UW::wireSize(c));
    return c;
}

}  // namespace

TEST(UdpWire, CrcIsTheUninvertedReflectedCrc32) {
    const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(UW::crc(text, 9), 0xCBF43926u ^ 0xFFFFFFFFu);
    EXPECT_EQ(UW::crc(nullptr, 0), 0xFFFFFFFFu);
    std::vector<uint8_t> d(40, 0x5A);
    UW::sealCrc(d.data(), 40);
    uint32_t incoming = 0;
    uint32_t local = 0;
    EXPECT_TRUE(UW::checkCrc(d.data(), 40, incoming, local));
    d[30] ^= 1;
    UW::sealCrc(d.data(), 40);
    d[39] ^= 0x80;
    EXPECT_FALSE(UW::checkCrc(d.data(), 40, incoming, local));
    EXPECT_NE(incoming, local);
}

TEST(UdpWire, EveryCommandReadsBackAsWritten) {
    std::vector<UdpCommand> commands;
    UdpCommand ack = wireCommand(UW::CommandType::ACK, 0, 0);
    ack.ackReceivedReliableSequenceNumber = 0x01020304;
    ack.ackReceivedSentTime = 0xA0B0C0D0;
    commands.push_back(ack);
    commands.push_back(wireCommand(UW::CommandType::SEND_RELIABLE, 1, 77, {1, 2, 3}));
    UdpCommand unreliable = wireCommand(UW::CommandType::SEND_UNRELIABLE, 0, 76, {9, 8});
    unreliable.unreliableSequenceNumber = 0x11223344;
    commands.push_back(unreliable);
    commands.push_back(fragmentOf(10, 3, 1, 3000, 1151, 1151));
    commands.push_back(wireCommand(UW::CommandType::PING, 1, 5));
    commands.push_back(wireCommand(UW::CommandType::SERVER_TIME, 1, 6));
    UdpCommand disconnect = wireCommand(UW::CommandType::DISCONNECT, 2, 0);
    disconnect.detail = 2;
    commands.push_back(disconnect);
    std::vector<uint8_t> bytes;
    for (const UdpCommand& c : commands) UW::appendCommand(c, bytes);
    int offset = 0;
    for (const UdpCommand& expected : commands) {
        SCOPED_TRACE(static_cast<int>(expected.commandType));
        UdpCommand got;
        uint16_t peerId = 0;
        const int used = UW::parseCommand(bytes.data() + offset, static_cast<int>(bytes.size()) - offset, got, peerId);
        ASSERT_EQ(used, UW::wireSize(expected));
        EXPECT_EQ(got.commandLength, static_cast<uint32_t>(used));
        EXPECT_EQ(got.commandType, expected.commandType);
        EXPECT_EQ(got.channelId, expected.channelId);
        EXPECT_EQ(got.commandFlags, expected.commandFlags);
        EXPECT_EQ(got.detail, expected.detail);
        EXPECT_EQ(got.reliableSequenceNumber, expected.reliableSequenceNumber);
        EXPECT_EQ(got.unreliableSequenceNumber, expected.unreliableSequenceNumber);
        EXPECT_EQ(got.ackReceivedReliableSequenceNumber, expected.ackReceivedReliableSequenceNumber);
        EXPECT_EQ(got.ackReceivedSentTime, expected.ackReceivedSentTime);
        EXPECT_EQ(got.startSequenceNumber, expected.startSequenceNumber);
        EXPECT_EQ(got.fragmentCount, expected.fragmentCount);
        EXPECT_EQ(got.fragmentNumber, expected.fragmentNumber);
        EXPECT_EQ(got.totalLength, expected.totalLength);
        EXPECT_EQ(got.fragmentOffset, expected.fragmentOffset);
        EXPECT_EQ(got.fragmentsRemaining, expected.fragmentCount);
        EXPECT_EQ(got.payload, expected.payload);
        offset += used;
    }
    EXPECT_EQ(offset, static_cast<int>(bytes.size()));
}

TEST(UdpWire, ACommandMustFitItsTypeAndTheBytesLeft) {
    struct Case {
        uint8_t type;
        uint32_t length;
        int left;
        int used;
    };
    const Case cases[] = {
        {UW::CommandType::ACK, 19, 40, 0},          {UW::CommandType::ACK, 20, 40, 20},
        {UW::CommandType::VERIFYCONNECT, 13, 40, 0}, {UW::CommandType::VERIFYCONNECT, 14, 40, 14},
        {UW::CommandType::SEND_RELIABLE, 11, 40, 0}, {UW::CommandType::SEND_RELIABLE, 12, 40, 12},
        {UW::CommandType::SEND_UNRELIABLE, 15, 40, 0}, {UW::CommandType::SEND_UNRELIABLE, 16, 40, 16},
        {UW::CommandType::FRAGMENT, 31, 40, 0},      {UW::CommandType::FRAGMENT, 32, 40, 32},
        {UW::CommandType::SEND_RELIABLE, 41, 40, 0}, {UW::CommandType::SEND_RELIABLE, 0xFFFFFFFF, 40, 0},
        {UW::CommandType::PING, 0xFFFFFFFF, 40, 12}, {UW::CommandType::CONNECT, 44, 12, 12},
        {UW::CommandType::PING, 12, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.length << " " << c.left);
        std::vector<uint8_t> bytes(64, 0);
        bytes[0] = c.type;
        UW::writeUint32(bytes.data() + 4, c.length);
        UdpCommand got;
        uint16_t peerId = 0;
        EXPECT_EQ(UW::parseCommand(bytes.data(), c.left, got, peerId), c.used);
    }
}

TEST(UdpWire, VerifyConnectCarriesThePeerIdAndConnectTheSettings) {
    std::vector<uint8_t> bytes(44, 0);
    bytes[0] = UW::CommandType::VERIFYCONNECT;
    UW::writeUint32(bytes.data() + 4, 44);
    bytes[12] = 0x12;
    bytes[13] = 0x34;
    UdpCommand got;
    uint16_t peerId = 0;
    EXPECT_EQ(UW::parseCommand(bytes.data(), 44, got, peerId), 44);
    EXPECT_EQ(peerId, 0x1234);
    uint8_t data[32];
    UW::writeConnectData(data, 4);
    EXPECT_EQ(UW::readUint32(data), 1200u);
    EXPECT_EQ(UW::readUint32(data + 8), 4u);
}

TEST(UdpChannelQueue, ReliableCommandsAreOrderedOnceEachWithinTheWindow) {
    UdpChannel channel;
    using Q = UdpChannel::Queued;
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, 3), 100), Q::QUEUED);
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, 1), 100), Q::QUEUED);
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, 2), 100), Q::QUEUED);
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, 2), 100), Q::DUPLICATE);
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, UdpChannel::kReceiveWindow + 1), 100), Q::OUT_OF_WINDOW);
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, UdpChannel::kReceiveWindow), 100), Q::QUEUED);
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 3, 9), 100), Q::NOT_SEQUENCED);
    std::vector<uint32_t> order;
    for (const UdpCommand& c : channel.incomingReliable) order.push_back(c.reliableSequenceNumber);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, UdpChannel::kReceiveWindow}));
    std::vector<uint8_t> message;
    int bytes = 0;
    bool hasPayload = false;
    for (uint32_t n = 1; n <= 3; ++n) {
        ASSERT_EQ(channel.takeNext(0, message, bytes, hasPayload), UdpChannel::Take::MESSAGE);
        EXPECT_EQ(channel.incomingReliableSequenceNumber, n);
    }
    EXPECT_EQ(channel.takeNext(0, message, bytes, hasPayload), UdpChannel::Take::NOTHING);
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, 2), 100), Q::OLD_RELIABLE);
    // The window moves with what was handed over.
    EXPECT_EQ(channel.queueIncoming(wireCommand(6, 1, UdpChannel::kReceiveWindow + 3), 100), Q::QUEUED);
}

TEST(UdpChannelQueue, TheBacklogLimitDropsTheOldestUnreliable) {
    UdpChannel channel;
    for (uint32_t n = 1; n <= 5; ++n) {
        UdpCommand c = wireCommand(7, 0, 0, {static_cast<uint8_t>(n)});
        c.unreliableSequenceNumber = n;
        channel.queueIncoming(c, 100);
    }
    std::vector<uint8_t> message;
    int bytes = 0;
    bool hasPayload = false;
    ASSERT_EQ(channel.takeNext(2, message, bytes, hasPayload), UdpChannel::Take::MESSAGE);
    EXPECT_EQ(message, (std::vector<uint8_t>{4}));
    EXPECT_EQ(bytes, 17);
}

TEST(UdpChannelQueue, FragmentCountsFollowEveryArrivalOrder) {
    const std::vector<std::vector<uint32_t>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 2, 0}, {2, 0, 3, 1}, {0, 3, 1, 2}};
    for (const auto& order : orders) {
        UdpChannel channel;
        std::vector<uint8_t> message;
        int bytes = 0;
        bool hasPayload = false;
        for (size_t i = 0; i < order.size(); ++i) {
            const uint32_t n = order[i];
            channel.queueIncoming(fragmentOf(1, 4, n, 3500, n * 1000, n == 3 ? 500 : 1000), 100);
            const UdpChannel::Take take = channel.takeNext(0, message, bytes, hasPayload);
            EXPECT_EQ(take, i + 1 == order.size() ? UdpChannel::Take::MESSAGE : UdpChannel::Take::NOTHING);
        }
        ASSERT_EQ(message.size(), 3500u);
        for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(message[n * 1000], 0x40 + n);
        EXPECT_EQ(bytes, 3500 + 12 * 4);
        EXPECT_EQ(channel.incomingReliableSequenceNumber, 4u);
    }
}

TEST(UdpChannelQueue, ASetLedByAnotherFragmentIsPassed) {
    UdpChannel channel;
    // Number 1 claims a set that starts at 5: it can never complete.
    UdpCommand stray = fragmentOf(5, 2, 0, 100, 0, 10);
    stray.reliableSequenceNumber = 1;
    channel.queueIncoming(stray, 100);
    channel.queueIncoming(wireCommand(6, 1, 2, {7}), 100);
    std::vector<uint8_t> message;
    int bytes = 0;
    bool hasPayload = false;
    EXPECT_EQ(channel.takeNext(0, message, bytes, hasPayload), UdpChannel::Take::BAD_SET);
    EXPECT_EQ(channel.takeNext(0, message, bytes, hasPayload), UdpChannel::Take::MESSAGE);
    EXPECT_EQ(message, (std::vector<uint8_t>{7}));
}
