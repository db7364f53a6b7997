// Traffic counters and their texts, the game-level statistics timed on a
// faked relay clock, and the reset of their maxima.

#include <gtest/gtest.h>

#include <string>

#include "relay/peer/TrafficStats.h"
#include "relay/peer/TrafficStatsGameLevel.h"
#include "relay/support/RelayFakeClock.h"

using namespace RelayKit::Transport;
using RelayKit::Common::RelayString;

namespace {

std::wstring wideOfStats(const RelayString& s) { return std::wstring(s.data(), s.length()); }

}  // namespace

TEST(TrafficStats, TotalsCountAHeaderPerPacketOfItsEngine) {
    struct Row {
        int header;
        const wchar_t* text;
    } rows[] = {
        {12, L"TotalPacketBytes: 144 TotalCommandBytes: 120 TotalPacketCount: 2 TotalCommandsInPackets: 3"},
        {0, L"TotalPacketBytes: 120 TotalCommandBytes: 120 TotalPacketCount: 2 TotalCommandsInPackets: 3"},
    };
    for (const auto& row : rows) {
        Internal::TrafficStatsCounter counter(row.header);
        counter.countCommand(CommandKind::RELIABLE, 100);
        counter.countCommand(CommandKind::UNRELIABLE, 20);
        counter.countPacket();
        counter.countPacket();
        counter.addCommandsInPackets(3);
        EXPECT_EQ(wideOfStats(counter.toString()), row.text);
    }
}

TEST(TrafficStats, EachKindKeepsItsOwnCountsAndTimes) {
    Internal::TrafficStatsCounter counter(12);
    counter.countCommand(CommandKind::RELIABLE, 1);
    counter.countCommand(CommandKind::UNRELIABLE, 2);
    counter.countCommand(CommandKind::UNRELIABLE, 2);
    counter.countCommand(CommandKind::FRAGMENT, 4);
    counter.countCommand(CommandKind::CONTROL, 8);
    counter.countCommand(7, 1000);  // no such kind
    counter.countCommand(-1, 1000);
    counter.setTimestampOfLastAck(55);
    counter.setTimestampOfLastReliableCommand(66);
    EXPECT_EQ(counter.getReliableCommandCount(), 1);
    EXPECT_EQ(counter.getUnreliableCommandCount(), 2);
    EXPECT_EQ(counter.getFragmentCommandCount(), 1);
    EXPECT_EQ(counter.getControlCommandCount(), 1);
    EXPECT_EQ(counter.getReliableCommandBytes(), 1);
    EXPECT_EQ(counter.getUnreliableCommandBytes(), 4);
    EXPECT_EQ(counter.getFragmentCommandBytes(), 4);
    EXPECT_EQ(counter.getControlCommandBytes(), 8);
    EXPECT_EQ(counter.getTotalCommandBytes(), 17);
    EXPECT_EQ(counter.getTotalCommandCount(), 5);
    EXPECT_EQ(counter.getTimestampOfLastAck(), 55);
    EXPECT_EQ(counter.getTimestampOfLastReliableCommand(), 66);
}

TEST(TrafficStatsGameLevel, LongestGapsAndCallbacksInTheVitalText) {
    RelayFakeClock clock(100);
    Internal::TrafficStatsGameLevelCounter stats;
    stats.dispatchIncomingCommandsCalled();
    clock.set(130);
    stats.dispatchIncomingCommandsCalled();
    clock.set(135);
    stats.dispatchIncomingCommandsCalled();
    stats.updateLongestOpResponseCallback(5, 7);
    stats.updateLongestOpResponseCallback(3, 9);
    EXPECT_EQ(wideOfStats(stats.toStringVitalStats()),
              L"Longest delta between Send: 0ms Dispatch: 30ms. Longest callback OnEv: 0=0ms OnResp: 7=5ms. "
              L"Calls of Send: 0 Dispatch: 3.");

    stats.updateLongestEventCallback(4, 201);
    stats.updateLongestEventCallback(6, 202);
    clock.set(1000);
    stats.sendOutgoingCommandsCalled();
    clock.set(1012);
    stats.sendOutgoingCommandsCalled();
    EXPECT_EQ(stats.getLongestEventCallback(), 6);
    EXPECT_EQ(stats.getLongestEventCallbackCode(), 202);
    EXPECT_EQ(stats.getLongestDeltaBetweenSending(), 12);

    stats.resetMaximumCounters();
    EXPECT_EQ(stats.getLongestDeltaBetweenDispatching(), 0);
    EXPECT_EQ(stats.getLongestDeltaBetweenSending(), 0);
    EXPECT_EQ(stats.getTimestampOfLastDispatchCall(), 0);
    // The first call after a reset measures no gap, however long ago the last was.
    clock.set(5000);
    stats.dispatchIncomingCommandsCalled();
    EXPECT_EQ(wideOfStats(stats.toStringVitalStats()),
              L"Longest delta between Send: 0ms Dispatch: 0ms. Longest callback OnEv: 0=0ms OnResp: 0=0ms. "
              L"Calls of Send: 2 Dispatch: 4.");
}

TEST(TrafficStatsGameLevel, GapsAcrossTheClockWrap) {
    RelayFakeClock clock(4294967290u);
    Internal::TrafficStatsGameLevelCounter stats;
    stats.sendOutgoingCommandsCalled();
    clock.step(16);
    stats.sendOutgoingCommandsCalled();
    EXPECT_EQ(stats.getLongestDeltaBetweenSending(), 16);
}

TEST(TrafficStatsGameLevel, ByteCountsInTheText) {
    Internal::TrafficStatsGameLevelCounter stats;
    stats.countOperation(10);
    stats.countOperation(5);
    stats.countResult(7);
    stats.countEvent(3);
    stats.countEvent(4);
    EXPECT_EQ(stats.getOperationCount(), 2);
    EXPECT_EQ(stats.getResultCount(), 1);
    EXPECT_EQ(stats.getEventCount(), 2);
    EXPECT_EQ(wideOfStats(stats.toString()), L"OperationByteCount: 15 ResultByteCount: 7 EventByteCount: 7");
}
