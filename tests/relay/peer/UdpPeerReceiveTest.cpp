// The UDP engine's receiving side over a scripted connection and the fake
// clock: datagram checks, acknowledgements, ordering, fragment sets, the
// server time, server disconnects, the traffic counts, and the bounds a
// broken server meets.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "relay/peer/StatusCode.h"
#include "relay/peer/UdpScript.h"

using RelayKit::Transport::Internal::UdpChannel;
using RelayKit::Transport::Internal::UdpCommand;
namespace UW = RelayKit::Transport::Internal::UdpWire;
namespace US = RelayKit::Transport::Internal::PeerState;
namespace UStatus = RelayKit::Transport::StatusCode;

namespace {

// An event message of `code` without parameters, padded to `size` bytes.
std::vector<uint8_t> eventMessage(uint8_t code, size_t size = 5) {
    std::vector<uint8_t> m = {0xF3, 0x04, code, 0x00, 0x00};
    for (size_t i = m.size(); i < size; ++i) m.push_back(static_cast<uint8_t>(i * 13));
    return m;
}

std::vector<int> eventCodes(const RecordingTransportListener& listener) {
    std::vector<int> codes;
    for (const auto& e : listener.events) codes.push_back(e.code());
    return codes;
}

// Reliable numbers the engine acknowledged in datagrams from `from` on, on `channel`.
std::vector<uint32_t> acknowledged(UdpScript& s, size_t from, uint8_t channel) {
    std::vector<uint32_t> numbers;
    for (size_t i = from; i < s.sends().size(); ++i)
        for (const UdpCommand& c : s.sent(i).commands)
            if (c.commandType == UW::CommandType::ACK && c.channelId == channel)
                numbers.push_back(c.ackReceivedReliableSequenceNumber);
    return numbers;
}

struct Established : UdpScript {
    Established() {
        establish();
        acknowledgeFrom(0);
        service();
        listener.statuses.clear();
        mark = sends().size();
    }
    void dispatchAll() {
        while (peer.dispatchIncomingCommands()) {
        }
    }
    size_t mark = 0;
};

}  // namespace

TEST(UdpPeerReceive, ServerDisconnectReasonsGiveTheirStatus) {
    struct Case {
        uint8_t reason;
        int status;
        bool timeoutLine;
    };
    for (const Case c : {Case{1, UStatus::DISCONNECTED_BY_SERVER_LOGIC, false},
                         Case{3, UStatus::DISCONNECTED_BY_SERVER_USER_LIMIT, false},
                         Case{9, UStatus::DISCONNECTED_BY_SERVER, true}}) {
        SCOPED_TRACE(c.reason);
        Established s;
        s.deliver({UdpScript::disconnectCommand(c.reason, 3)});
        EXPECT_EQ(s.listener.statuses, (std::vector<int>{c.status, UStatus::DISCONNECTED}));
        EXPECT_EQ(s.listener.has(3, L"Server sent disconnect because of a timeout. PeerId: 7"), c.timeoutLine);
        EXPECT_EQ(s.peer.getState(), US::DISCONNECTED);
        // The engine's own DISCONNECT leaves unsequenced, reason 2.
        const UdpDatagram d = s.lastSent();
        ASSERT_EQ(d.commands.size(), 1u);
        EXPECT_EQ(d.commands[0].commandType, UW::CommandType::DISCONNECT);
        EXPECT_EQ(d.commands[0].commandFlags, 2);
        EXPECT_EQ(d.commands[0].detail, 2);
    }
}

TEST(UdpPeerReceive, RefusedDatagramsAreDroppedUnacknowledged) {
    struct Case {
        const char* name;
        uint8_t flags;
        bool badCrc;
        uint32_t challenge;
        int level;
        const wchar_t* line;
    };
    const Case cases[] = {
        {"wrong crc", 0xCC, true, 0, 2, L"Ignored package due to wrong CRC. Incoming: "},
        {"encrypted", 0x01, false, 0, 2, L"Received an encrypted UDP package on a client that does not support UDP package encryption."},
        {"foreign challenge", 0x00, false, 12345, 1, L"rejected incoming. mChallenge does not fit: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Established s;
        ASSERT_FALSE(s.data.getUseCrc());
        s.challenge = c.challenge;
        std::vector<uint8_t> d = s.datagram({UdpScript::reliable(0, 2, eventMessage(1))}, c.flags == 0xCC ? 0xCC : 0);
        d[2] = c.flags;
        if (c.badCrc) d[15] ^= 0x01;
        s.deliver(d);
        s.dispatchAll();
        s.service();
        EXPECT_TRUE(s.listener.has(c.level, c.line));
        EXPECT_TRUE(s.listener.events.empty());
        EXPECT_TRUE(acknowledged(s, s.mark, 0).empty());
    }
}

TEST(UdpPeerReceive, ACrcDatagramIsCheckedWithCrcOffLocally) {
    Established s;
    s.deliver(s.datagram({UdpScript::reliable(0, 2, eventMessage(1))}, 0xCC));
    s.dispatchAll();
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{1}));
}

TEST(UdpPeerReceive, ADuplicateIsAcknowledgedTwiceAndDispatchedOnce) {
    Established s;
    s.deliver({UdpScript::reliable(0, 2, eventMessage(1))});
    s.deliver({UdpScript::reliable(0, 2, eventMessage(1)), UdpScript::reliable(0, 3, eventMessage(2))});
    EXPECT_TRUE(s.peer.dispatchIncomingCommands());
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{1}));
    EXPECT_TRUE(s.peer.dispatchIncomingCommands());
    EXPECT_FALSE(s.peer.dispatchIncomingCommands());
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{1, 2}));
    s.service();
    EXPECT_EQ(acknowledged(s, s.mark, 0), (std::vector<uint32_t>{2, 2, 3}));
}

TEST(UdpPeerReceive, FragmentSetsAreJoinedWhateverTheOrder) {
    const std::vector<uint8_t> message = eventMessage(9, 3000);
    struct Case {
        const char* name;
        std::vector<int> order;
    };
    for (const Case& c : {Case{"in order", {0, 1, 2}}, Case{"reversed", {2, 1, 0}}, Case{"first last", {1, 2, 0}},
                          Case{"first between", {2, 0, 1}}}) {
        SCOPED_TRACE(c.name);
        Established s;
        s.peer.resetTrafficStats();
        const std::vector<UdpCommand> set = UdpScript::fragments(1, 1, message);
        ASSERT_EQ(set.size(), 3u);
        for (int i : c.order) {
            EXPECT_TRUE(s.listener.events.empty());
            s.deliver({set[static_cast<size_t>(i)]});
            s.dispatchAll();
        }
        EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{9}));
        EXPECT_EQ(s.peer.getGameLevelStats().getEventByteCount(), 3000 + 12 * 3);
        EXPECT_EQ(s.peer.getChannels()[1].incomingReliableSequenceNumber, 3u);
        EXPECT_TRUE(s.peer.getChannels()[1].incomingReliable.empty());
    }
}

TEST(UdpPeerReceive, AnUnreliableCommandWaitsForItsReliableNumber) {
    Established s;
    // Ahead: reliable number 2 not yet dispatched on channel 0.
    s.deliver({UdpScript::unreliable(0, 2, 1, eventMessage(5))});
    s.dispatchAll();
    EXPECT_TRUE(s.listener.events.empty());
    s.deliver({UdpScript::reliable(0, 2, eventMessage(4))});
    s.dispatchAll();
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{4, 5}));
    // Behind: reliable number 1 is past.
    s.deliver({UdpScript::unreliable(0, 1, 2, eventMessage(6))});
    s.dispatchAll();
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{4, 5}));
    // An older unreliable number, and a repeat of one queued.
    s.deliver({UdpScript::unreliable(0, 2, 1, eventMessage(7))});
    s.dispatchAll();
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{4, 5}));
}

TEST(UdpPeerReceive, TheServerTimeComesFromTheTimeRequestsAcknowledgement) {
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow);
        UdpScript s;
        s.establish();
        const UdpDatagram d = s.lastSent();
        const auto request = std::find_if(d.commands.begin(), d.commands.end(),
                                          [](const UdpCommand& c) { return c.commandType == UW::CommandType::SERVER_TIME; });
        ASSERT_NE(request, d.commands.end());
        s.peer.setRoundTrip(10, 0);
        s.clock.step(slow ? 20 : 6);  // the sample: 7 or 21 ms
        s.serverTime = 777000;
        const size_t from = s.sends().size();
        s.deliver({UdpScript::ackOf(*request, d.header.sentTime)});
        const uint32_t sample = s.peer.getPeerTime() - d.header.sentTime;
        EXPECT_EQ(sample, slow ? 21u : 7u);
        EXPECT_EQ(s.peer.isServerTimeKnown(), !slow);
        if (!slow) {
            EXPECT_EQ(s.peer.getServerTime(), static_cast<int>(777000 + sample / 2));
            s.clock.step(250);
            EXPECT_EQ(s.peer.getServerTime(), static_cast<int>(777000 + sample / 2 + 250));
        } else {
            s.service();
            bool again = false;
            for (size_t i = from; i < s.sends().size(); ++i)
                for (const UdpCommand& c : s.sent(i).commands) again |= c.commandType == UW::CommandType::SERVER_TIME;
            EXPECT_TRUE(again);
        }
    }
}

TEST(UdpPeerReceive, TrafficCountsOfAConnection) {
    UdpScript s;
    s.peer.resetTrafficStats();
    s.open();
    s.service();
    const UdpDatagram first = s.lastSent();
    s.deliver({UdpScript::ackOf(first.commands.at(0), first.header.sentTime), UdpScript::verify(7)});
    s.service();
    const UdpDatagram init = s.lastSent();
    s.deliver({UdpScript::ackOf(init.commands.at(1), init.header.sentTime), UdpScript::reliable(0, 1, {0xF3, 0x01})});
    s.peer.dispatchIncomingCommands();
    s.service();
    const auto& out = s.peer.getOutgoingStats();
    const auto& in = s.peer.getIncomingStats();
    const int initSize = 12 + static_cast<int>(s.peer.getInitRequest().size());
    // Out: CONNECT, the init request and two ACKs as control; the time request as reliable.
    EXPECT_EQ(out.getControlCommandCount(), 4);
    EXPECT_EQ(out.getControlCommandBytes(), 44 + initSize + 20 + 20);
    EXPECT_EQ(out.getReliableCommandCount(), 1);
    EXPECT_EQ(out.getReliableCommandBytes(), 12);
    EXPECT_EQ(out.getTotalPacketCount(), 3);
    EXPECT_EQ(out.getTotalCommandsInPackets(), 5);
    EXPECT_EQ(out.getTotalPacketBytes(), out.getTotalCommandBytes() + 3 * 12);
    // In: two ACKs and the VERIFYCONNECT as control, the init response as reliable.
    EXPECT_EQ(in.getControlCommandCount(), 3);
    EXPECT_EQ(in.getControlCommandBytes(), 20 + 44 + 20);
    EXPECT_EQ(in.getReliableCommandCount(), 1);
    EXPECT_EQ(in.getReliableCommandBytes(), 14);
    EXPECT_EQ(in.getTotalPacketCount(), 2);
    EXPECT_EQ(in.getTotalCommandsInPackets(), 4);
    EXPECT_EQ(s.peer.getGameLevelStats().getOperationCount(), 1);
    EXPECT_NE(in.getTimestampOfLastAck(), 0);
}

TEST(UdpPeerReceive, ACommandThatDoesNotFitEndsItsDatagram) {
    Established s;
    std::vector<uint8_t> d = s.datagram({UdpScript::reliable(0, 2, eventMessage(1)), UdpScript::reliable(0, 3, eventMessage(2)),
                                         UdpScript::reliable(0, 4, eventMessage(3))});
    // The second command claims fewer bytes than a SENDRELIABLE's header.
    UW::writeUint32(d.data() + 12 + 17 + 4, 11);
    s.deliver(d);
    s.dispatchAll();
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{1}));
    // One claiming more bytes than are left.
    d = s.datagram({UdpScript::reliable(0, 3, eventMessage(2))});
    UW::writeUint32(d.data() + 12 + 4, 18);
    s.deliver(d);
    s.dispatchAll();
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{1}));
    s.service();
    EXPECT_EQ(acknowledged(s, s.mark, 0), (std::vector<uint32_t>{2}));
}

TEST(UdpPeerReceive, NothingAfterACommandThatEndsTheConnectionIsTaken) {
    Established s;
    // The listener connects again from the 1025 of the server's DISCONNECT.
    s.listener.onStatus = [&](int status) {
        if (status != UStatus::DISCONNECTED) return;
        s.listener.onStatus = nullptr;
        s.open();
    };
    s.deliver({UdpScript::disconnectCommand(1, 3), UdpScript::reliable(0, 2, eventMessage(1)),
               UdpScript::reliable(0, 1, eventMessage(2))});
    EXPECT_EQ(s.peer.getState(), US::CONNECTING);
    EXPECT_TRUE(s.peer.getAcknowledgements().empty());
    EXPECT_EQ(s.peer.getQueuedIncomingCommands(), 0);
    s.dispatchAll();
    EXPECT_TRUE(s.listener.events.empty());
}

TEST(UdpPeerReceive, TheDisconnectsAcknowledgementEndsItsDatagram) {
    Established s;
    s.peer.disconnect();
    s.service();
    const UdpDatagram d = s.lastSent();
    ASSERT_EQ(d.commands.at(0).commandType, UW::CommandType::DISCONNECT);
    s.deliver({UdpScript::ackOf(d.commands[0], d.header.sentTime), UdpScript::reliable(0, 2, eventMessage(1))});
    EXPECT_EQ(s.peer.getState(), US::DISCONNECTED);
    EXPECT_TRUE(s.peer.getAcknowledgements().empty());
    EXPECT_EQ(s.listener.statuses, (std::vector<int>{UStatus::DISCONNECTED}));
}

TEST(UdpPeerReceive, ReliableCommandsFarAheadAreLeftUnacknowledged) {
    Established s;
    const uint32_t window = UdpChannel::kReceiveWindow;
    s.deliver({UdpScript::reliable(0, 1 + window, eventMessage(1)), UdpScript::reliable(0, 2 + window, eventMessage(2))});
    s.service();
    EXPECT_EQ(acknowledged(s, s.mark, 0), (std::vector<uint32_t>{1 + window}));
    EXPECT_EQ(s.peer.getIncomingReliableCommandsCount(), 1);
}

TEST(UdpPeerReceive, AnIncomingUnreliableQueueIsBounded) {
    Established s;
    s.data.setWarningLimit(RelayKit::Transport::Internal::PeerData::INCOMING_UNRELIABLE, 2000);
    // All wait for reliable number 5, which never comes.
    for (uint32_t n = 1; n <= UdpChannel::kReceiveWindow + 10; ++n) s.deliver({UdpScript::unreliable(3, 5, n, eventMessage(1))});
    EXPECT_EQ(s.peer.getQueuedIncomingCommands(), static_cast<int>(UdpChannel::kReceiveWindow));
}

TEST(UdpPeerReceive, IncomingWarningsComeBeforeTheCommandPastTheLimit) {
    Established s;
    s.data.setWarningLimit(RelayKit::Transport::Internal::PeerData::INCOMING_RELIABLE, 3);
    s.data.setWarningLimit(RelayKit::Transport::Internal::PeerData::INCOMING_UNRELIABLE, 3);
    for (uint32_t n = 3; n <= 7; ++n) s.deliver({UdpScript::reliable(2, n, eventMessage(1))});
    for (uint32_t n = 1; n <= 5; ++n) s.deliver({UdpScript::unreliable(2, 9, n, eventMessage(1))});
    EXPECT_EQ(s.listener.statuses, (std::vector<int>{UStatus::INCOMING_RELIABLE_WARNING, UStatus::INCOMING_UNRELIABLE_WARNING}));
}

TEST(UdpPeerReceive, UnsoundFragmentsAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(UdpCommand&);
    };
    const Case cases[] = {
        {"number equal to the count", [](UdpCommand& c) { c.fragmentNumber = c.fragmentCount; }},
        {"total 0", [](UdpCommand& c) { c.totalLength = 0; }},
        {"total past the limit", [](UdpCommand& c) { c.totalLength = 1048577; }},
        {"count 0", [](UdpCommand& c) { c.fragmentCount = 0; }},
        {"count past the total", [](UdpCommand& c) { c.fragmentCount = c.totalLength + 1; }},
        {"numbers past 32 bits", [](UdpCommand& c) { c.startSequenceNumber = 0xFFFFFFFFu; }},
        {"bytes past the total", [](UdpCommand& c) { c.fragmentOffset = c.totalLength - 10; }},
        {"offset at the total", [](UdpCommand& c) { c.fragmentOffset = c.totalLength; }},
    };
    // The unsound fragment first or last, leading its set or not: the set
    // is dropped and counted, and the channel goes on to the next message.
    for (const Case& c : cases) {
        for (int order = 0; order < 4; ++order) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(order);
            Established s;
            std::vector<UdpCommand> set = UdpScript::fragments(0, 2, eventMessage(3, 2000));
            const bool leading = order & 1;
            c.spoil(set[leading ? 0 : 1]);
            const UdpCommand next = UdpScript::reliable(0, 4, eventMessage(8));
            if (order & 2)
                s.deliver({set[1], set[0], next});
            else
                s.deliver({set[0], set[1], next});
            s.dispatchAll();
            EXPECT_TRUE(s.listener.has(1, L"Error: Received fragment has bad size"));
            EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{8}));
            EXPECT_EQ(s.peer.getIncomingReliableCommandsCount(), 0);
            EXPECT_GE(s.peer.getIncomingStats().getDroppedFragmentSets(), 1);
        }
    }
}

TEST(UdpPeerReceive, AnUnsoundFragmentDropsASetStillMissingOthers) {
    // Three fragments: the middle one unsound and first to come, then the
    // first; the last never comes. The set is dropped all the same.
    Established s;
    std::vector<UdpCommand> set = UdpScript::fragments(0, 2, eventMessage(3, 3000));
    ASSERT_EQ(set.size(), 3u);
    set[1].totalLength = 0;
    s.deliver({set[1], set[0], UdpScript::reliable(0, 5, eventMessage(8))});
    s.dispatchAll();
    EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{8}));
    EXPECT_EQ(s.peer.getIncomingStats().getDroppedFragmentSets(), 1);
    // The missing last one, late: behind the channel, not held.
    s.deliver({set[2]});
    s.dispatchAll();
    EXPECT_EQ(s.peer.getIncomingReliableCommandsCount(), 0);
}

TEST(UdpPeerReceive, ASetThatDisagreesWithItselfIsDroppedWhole) {
    for (bool count : {false, true}) {
        SCOPED_TRACE(count);
        Established s;
        std::vector<UdpCommand> set = UdpScript::fragments(0, 2, eventMessage(3, 2000));
        if (count)
            set[1].fragmentCount = 3;
        else
            set[1].totalLength = 2001;
        s.deliver({set[1], set[0], UdpScript::reliable(0, 4, eventMessage(8))});
        s.dispatchAll();
        EXPECT_TRUE(s.listener.has(1, L"Error: Received fragment has bad size"));
        EXPECT_EQ(eventCodes(s.listener), (std::vector<int>{8}));
        EXPECT_EQ(s.peer.getIncomingReliableCommandsCount(), 0);
        EXPECT_EQ(s.peer.getIncomingStats().getDroppedFragmentSets(), 1);
    }
}

TEST(UdpPeerReceive, AReceiveErrorRestartsTheSocketUnlessOneDidLately) {
    Established s;
    ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(5), true, 0, false, 2));
    s.peer.sendOutgoingCommands();
    ASSERT_TRUE(s.peer.isWaitingForSend());
    const size_t sent = s.sends().size();
    // The stopped socket never reports that send: the engine must not wait for it.
    s.peer.onReceiveData(nullptr, 0, -1);
    EXPECT_EQ(s.connection().stops, 1);
    EXPECT_EQ(s.connection().starts, 2);
    EXPECT_EQ(s.peer.getState(), US::CONNECTED);
    EXPECT_FALSE(s.peer.isWaitingForSend());
    ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(6), true, 0, false, 2));
    s.service();
    EXPECT_EQ(s.sends().size(), sent + 1);
    // Past the disconnect time-out another error restarts again; within it, the connection ends.
    s.clock.step(10001);
    s.peer.onReceiveData(nullptr, 0, -1);
    EXPECT_EQ(s.connection().starts, 3);
    EXPECT_TRUE(s.listener.statuses.empty());
    s.clock.step(9999);
    s.peer.onReceiveData(nullptr, 0, -1);
    EXPECT_EQ(s.listener.statuses, (std::vector<int>{UStatus::RECEIVE_FAILED, UStatus::DISCONNECTED}));
    EXPECT_EQ(s.peer.getState(), US::DISCONNECTED);
}
