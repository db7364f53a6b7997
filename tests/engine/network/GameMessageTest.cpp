// The game network's messages on the wire: the exact bytes of every layout,
// how the frame's outgoing message is marked, refused and flushed, and how an
// arriving message is sorted, held, delivered or dropped with its reason
// counted, malformed and forged ones included.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MatchProbe.h"
#include "engine/core/os/FrameClock.h"
#include "engine/network/GameNetworkMessages.h"

namespace keld {
namespace {

using test::bytesOf;
using test::gameData;
using test::hostInfo;
using test::LoopbackHub;
using test::MatchEventLog;
using test::MatchProbe;
using test::MatchWorld;
using test::pingMessage;
using test::rosterMessage;
namespace gm = gamemessage;

constexpr int kDataReceived = IGameNetwork::GAME_NETWORK_DATA_RECEIVED;

std::vector<uint8_t> headOf(const std::vector<uint8_t>& bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min<size_t>(12, bytes.size()));
}

std::vector<uint8_t> payloadOf(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
    return out;
}

// Two devices in a room; "a" is the one under test, its sends recorded.
struct MessageRoom {
    MatchWorld world;
    LoopbackHub hub{1};
    MatchProbe a{hub, "a", "Ann"};
    MatchProbe b{hub, "b", "Bob"};
    MatchEventLog log;

    MessageRoom() {
        hub.record = true;
        a.enterRoom();
        b.enterRoom();
        log.listenTo(a);
    }
    int64_t drops(GameNetworkDrop reason) const { return a.droppedCount(reason); }
    int64_t allDrops() const {
        int64_t n = 0;
        for (int r = 0; r < static_cast<int>(GameNetworkDrop::Count); ++r) n += a.droppedCount(static_cast<GameNetworkDrop>(r));
        return n;
    }
};

TEST(GameMessageWire, ControlLayoutsHaveTheirExactBytes) {
    std::vector<uint8_t> ping(gm::kPingSize);
    gm::writePing(ping.data(), 5, 30, "Ann");
    EXPECT_EQ(headOf(ping), bytesOf("05000000 1E000000 0000 1AFC"));
    std::vector<uint8_t> alias(64, 0);
    alias[0] = 'A', alias[1] = 'n', alias[2] = 'n';
    EXPECT_EQ(std::vector<uint8_t>(ping.begin() + 12, ping.end()), alias);

    std::vector<uint8_t> report(12);
    gm::writePingReport(report.data(), 97, 31, 90);
    EXPECT_EQ(report, bytesOf("61000000 1F000000 5A00 1BFC"));

    std::vector<uint8_t> start(12);
    gm::writeStart(start.data());
    EXPECT_EQ(start, bytesOf("00000000 00000000 0000 1CFC"));

    // A text fills at most 31 bytes of its field: the zero always follows.
    std::vector<uint8_t> entry(64, 0xAA);
    gm::writeRosterEntry(entry.data(), std::string(40, 'x'), "Bo");
    EXPECT_EQ(entry[30], 'x');
    EXPECT_EQ(entry[31], 0);
    EXPECT_EQ(entry[34], 0);
    EXPECT_EQ(entry[63], 0);
}

TEST(GameMessageWire, TextsAreReadWithinTheirFieldWithOrWithoutAZero) {
    std::vector<uint8_t> field(64, 'z');
    EXPECT_EQ(gm::readText(field.data(), 32), std::string(31, 'z'));
    EXPECT_EQ(gm::readText(field.data(), 64), std::string(63, 'z'));
    field[3] = 0;
    EXPECT_EQ(gm::readText(field.data(), 32), "zzz");
}

TEST(GameMessageWire, AHostInfoCarriesGroupScoreStartAliasAndCustomData) {
    MessageRoom room;
    room.a.setRequestedGroup(150003.0f);
    const uint8_t custom[] = {9, 8, 7, 6};
    room.a.setCustomData(custom, 4);
    room.a.startMatch(false);
    ASSERT_EQ(room.a.hostScore(), 11) << "a model outside the table, no Wi-Fi";
    room.hub.sent.clear();
    room.a.broadcastHostInfo();
    ASSERT_EQ(room.hub.sent.size(), 1u);
    const std::vector<uint8_t>& sent = room.hub.sent[0].bytes;
    EXPECT_TRUE(room.hub.sent[0].reliable);
    ASSERT_EQ(sent.size(), 52u);
    EXPECT_EQ(headOf(sent), bytesOf("F3490200 FFFFFFFF 0400 0B00"));
    EXPECT_EQ(gm::getU32(sent.data() + 12), 1000u) << "the start time in whole seconds";
    std::vector<uint8_t> alias(32, 0);
    alias[0] = 'A', alias[1] = 'n', alias[2] = 'n';
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 16, sent.begin() + 48), alias);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 48, sent.end()), std::vector<uint8_t>(custom, custom + 4));
}

TEST(GameMessageWire, AHostInfoOfScoreZeroSendsNoGroup) {
    MessageRoom room;
    room.a.setInvitedMatch(true);
    room.a.setRequestedGroup(150003.0f);
    room.a.startMatch(false);
    ASSERT_EQ(room.a.hostScore(), 0);
    room.hub.sent.clear();
    room.a.broadcastHostInfo();
    ASSERT_EQ(room.hub.sent.size(), 1u);
    EXPECT_EQ(headOf(room.hub.sent[0].bytes), bytesOf("FFFFFFFF FFFFFFFF 0000 0000"));
}

TEST(GameMessageWire, ANearbyHostSendsItsRosterInIdOrder) {
    MessageRoom room;
    room.a.nearby = true;
    room.a.localSessionMode_ = 0;
    room.a.addPlayer("z", "Zed", -1, false);
    room.a.buildNumberedRoster();
    room.hub.sent.clear();
    room.a.broadcastRoster();
    ASSERT_EQ(room.hub.sent.size(), 1u);
    const std::vector<uint8_t>& sent = room.hub.sent[0].bytes;
    ASSERT_EQ(sent.size(), 12u + 2 * 64);
    EXPECT_EQ(headOf(sent), bytesOf("FFFFFFFF FFFFFFFF 0000 19FC"));
    std::string id, alias;
    gm::readRosterEntry(sent.data() + 12, id, alias);
    EXPECT_EQ(id + "/" + alias, "a/Ann");
    gm::readRosterEntry(sent.data() + 76, id, alias);
    EXPECT_EQ(id + "/" + alias, "z/Zed");

    // A client of the session, or a device in a room, sends none.
    room.hub.sent.clear();
    room.a.localSessionMode_ = 1;
    room.a.broadcastRoster();
    room.a.nearby = false;
    room.a.broadcastRoster();
    EXPECT_TRUE(room.hub.sent.empty());
}

TEST(GameMessageWire, AnOnlineAutoStartSendsTheStartMessageReliably) {
    MessageRoom room;
    room.a.setAutoStart(true);
    room.a.startMatch(false);
    ASSERT_EQ(room.hub.sent.size(), 1u);
    EXPECT_EQ(room.hub.sent[0].bytes, bytesOf("00000000 00000000 0000 1CFC"));
    EXPECT_TRUE(room.hub.sent[0].reliable);
    EXPECT_EQ(room.a.getStartState(), GameNetwork::kStartPinging);
}

// ---- The outgoing message ----

TEST(GameMessageFraming, TwoUnreliableHalvesOverTheLimitGoReliablyWithoutSequence) {
    MessageRoom room;
    room.a.beginAt({"b"});
    const std::vector<uint8_t> half = payloadOf(500);
    EXPECT_TRUE(room.a.appendToMessage(half.data(), 500, false));
    EXPECT_FALSE(room.a.isMessageReliable());
    EXPECT_TRUE(room.a.appendToMessage(half.data(), 500, false));
    EXPECT_TRUE(room.a.isMessageReliable()) << "1000 > 960";
    room.a.flushMessage();
    ASSERT_EQ(room.hub.sent.size(), 1u);
    EXPECT_TRUE(room.hub.sent[0].reliable);
    EXPECT_EQ(headOf(room.hub.sent[0].bytes), bytesOf("E8030000 FFFFFFFF 0000 FFFF"));
    EXPECT_EQ(room.hub.sent[0].bytes.size(), 1012u);
    EXPECT_EQ(std::vector<uint8_t>(room.hub.sent[0].bytes.begin() + 512, room.hub.sent[0].bytes.end()), half);
    EXPECT_EQ(room.a.messageLength(), 0);
    EXPECT_FALSE(room.a.isMessageReliable());
}

TEST(GameMessageFraming, AReliableAppendFollowedByASmallUnreliableOneSendsUnreliablyAtTheFrame) {
    MessageRoom room;
    room.a.beginAt({"b"});
    for (int i = 0; i < 7; ++i) countFrame();
    const std::vector<uint8_t> piece = payloadOf(10);
    EXPECT_TRUE(room.a.appendToMessage(piece.data(), 10, true));
    EXPECT_TRUE(room.a.appendToMessage(piece.data(), 10, false));
    EXPECT_FALSE(room.a.isMessageReliable());
    room.a.flushMessage();
    ASSERT_EQ(room.hub.sent.size(), 1u);
    EXPECT_FALSE(room.hub.sent[0].reliable);
    EXPECT_EQ(headOf(room.hub.sent[0].bytes), bytesOf("14000000 07000000 0000 FFFF"));
}

TEST(GameMessageFraming, RefusedAppendsLeaveTheMessageAsItWas) {
    MessageRoom room;
    const std::vector<uint8_t> big = payloadOf(961);
    EXPECT_FALSE(room.a.appendToMessage(big.data(), 10, true)) << "before the match";
    EXPECT_EQ(room.a.messageLength(), 0);

    room.a.beginAt({"b"});
    room.a.setKeepMessagesReliable(false);
    EXPECT_TRUE(room.a.appendToMessage(big.data(), 900, false));
    EXPECT_FALSE(room.a.appendToMessage(big.data(), 61, false)) << "961 > 960 with the mark off";
    EXPECT_EQ(room.a.messageLength(), 900);
    EXPECT_FALSE(room.a.isMessageReliable());
    EXPECT_FALSE(room.a.appendToMessage(big.data(), -1, false));
    EXPECT_FALSE(room.a.appendToMessage(nullptr, 4, true));
    EXPECT_EQ(room.a.messageLength(), 900);

    // Past the reliable limit the mark an append set is taken back too.
    room.a.setKeepMessagesReliable(true);
    std::vector<uint8_t> huge(static_cast<size_t>(room.a.maxLargeMessageSize()));
    EXPECT_FALSE(room.a.appendToMessage(huge.data(), room.a.maxLargeMessageSize(), false));
    EXPECT_EQ(room.a.messageLength(), 900);
    EXPECT_FALSE(room.a.isMessageReliable());
    EXPECT_TRUE(room.a.appendToMessage(huge.data(), room.a.maxLargeMessageSize() - 900, true));
    EXPECT_EQ(room.a.messageLength(), room.a.maxLargeMessageSize());
}

TEST(GameMessageFraming, WritesStayInsideTheUsedBytes) {
    MessageRoom room;
    room.a.beginAt({"b"});
    const std::vector<uint8_t> piece = payloadOf(8);
    ASSERT_TRUE(room.a.appendToMessage(piece.data(), 8, false));
    const uint8_t patch[] = {0xEE, 0xEF};
    EXPECT_TRUE(room.a.writeIntoMessage(patch, 6, 2));
    EXPECT_EQ(room.a.messageBytes()[6], 0xEE);
    EXPECT_FALSE(room.a.writeIntoMessage(patch, 7, 2));
    EXPECT_FALSE(room.a.writeIntoMessage(patch, -1, 1));
    EXPECT_EQ(room.a.messageBytes()[7], 0xEF);
}

TEST(GameMessageFraming, NothingIsFlushedOutsideAMatchOrWhileHostInfosAreAwaited) {
    MessageRoom room;
    room.a.flushMessage();
    room.a.beginAt({"b"});
    room.a.awaitedHostInfos_ = 1;
    room.a.flushMessage();
    EXPECT_TRUE(room.hub.sent.empty());
}

// ---- Receiving ----

TEST(GameMessageReceive, SequencedDataMustBeNewerAndOfItsDeclaredLength) {
    MessageRoom room;
    room.a.beginAt({"b"});
    room.a.receive("b", gameData({1, 2, 3}, 9));
    room.a.receive("b", gameData({4}, 7));
    room.a.receive("b", gameData({5, 6}, -1));
    room.a.receive("b", gameData({7}, 9));
    room.a.update();
    ASSERT_EQ(room.log.count(kDataReceived), 2);
    EXPECT_EQ(room.log.events[0].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(room.log.events[0].playerId, "b");
    EXPECT_EQ(room.log.events[0].playerNumber, 2);
    EXPECT_EQ(room.log.events[1].data, (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(room.drops(GameNetworkDrop::StaleSequence), 2);
    EXPECT_EQ(room.a.lastSequence_.at("b"), 9);
}

TEST(GameMessageReceive, AFirstSequencedMessageOfTheWrongLengthLeavesNoSequence) {
    MessageRoom room;
    room.a.beginAt({"b"});
    room.a.receive("b", gameData(payloadOf(12), 3, 10));
    room.a.update();
    EXPECT_EQ(room.log.count(kDataReceived), 0);
    EXPECT_EQ(room.a.lastSequence_.count("b"), 0u);
    EXPECT_EQ(room.drops(GameNetworkDrop::LengthMismatch), 1);
}

TEST(GameMessageReceive, ExtraHeaderBytesAreSkippedAndAnUnknownSenderHasNoNumber) {
    MessageRoom room;
    room.a.beginAt({"b"});
    room.a.receive("q", gameData({1, 2}, -1, 0, 3));
    room.a.update();
    ASSERT_EQ(room.log.count(kDataReceived), 1);
    EXPECT_EQ(room.log.events[0].data, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(room.log.events[0].playerNumber, -1);
}

TEST(GameMessageReceive, DataBeforeTheMatchIsHeldOnePerSender) {
    MessageRoom room;
    room.a.receive("b", gameData({1}, 1));
    room.a.receive("b", gameData({2, 2}, 2));
    room.a.receive("c", gameData({3}, 1));
    ASSERT_EQ(room.a.heldMessageCount(), 2u);
    EXPECT_EQ(room.a.heldMessages_.at("hostb"), gameData({2, 2}, 2));
    room.a.update();
    EXPECT_EQ(room.log.count(kDataReceived), 0);
}

TEST(GameMessageReceive, ARosterOutsideTheRosterPhaseIsHeldNotApplied) {
    MessageRoom room;
    room.a.nearby = true;
    room.a.localSessionMode_ = 1;
    room.a.receive("h", rosterMessage({{"a", "Ann"}, {"h", "Host"}}));
    EXPECT_EQ(room.a.heldMessageCount(), 1u);
    EXPECT_TRUE(room.a.players_.empty());
    EXPECT_TRUE(room.a.numberedRoster_.empty());
}

// Every layout is bounded before it is read: a message too short for it is
// dropped with its reason, whatever it claims.
TEST(GameMessageReceive, MalformedMessagesAreDroppedByReason) {
    enum Phase { Begun, RosterPhase, NearbyClientRoster, BeforeMatch };
    struct Row {
        const char* what;
        Phase phase;
        std::vector<uint8_t> bytes;
        GameNetworkDrop reason;
    };
    std::vector<uint8_t> partialRoster = rosterMessage({{"a", "Ann"}});
    partialRoster.resize(partialRoster.size() + 10);
    std::vector<uint8_t> shortHostInfo = hostInfo(20, 5, "Bob", {}, {1, 2, 3, 4});
    shortHostInfo.resize(50);
    std::vector<uint8_t> hugeExtra = hostInfo(20, 5, "Bob");
    hugeExtra[8] = 0xFF, hugeExtra[9] = 0xFF;
    std::vector<uint8_t> tinyHostInfo = hostInfo(20, 5, "Bob");
    tinyHostInfo.resize(40);
    std::vector<uint8_t> bareExtra = gameData({}, 1, 0, 0);
    bareExtra[8] = bareExtra[9] = 0xFF;
    std::vector<uint8_t> unsequencedExtra = gameData({1, 2}, -5, 2, 0);
    unsequencedExtra[8] = 10;
    std::vector<uint8_t> shortPing = pingMessage(1, 1, "Bob");
    shortPing.resize(75);
    const std::vector<Row> rows = {
        {"eleven bytes", Begun, std::vector<uint8_t>(11, 0xFF), GameNetworkDrop::TooShort},
        {"extraLength 65535 on a bare header", Begun, bareExtra, GameNetworkDrop::ExtraPastData},
        {"negative sequence, extra past the end", Begun, unsequencedExtra, GameNetworkDrop::ExtraPastData},
        {"host info under 48 bytes", RosterPhase, tinyHostInfo, GameNetworkDrop::TooShort},
        {"host info custom data past the end", RosterPhase, shortHostInfo, GameNetworkDrop::ExtraPastData},
        {"host info extraLength 65535", RosterPhase, hugeExtra, GameNetworkDrop::ExtraPastData},
        {"game data in the roster phase", RosterPhase, gameData({1}, 1), GameNetworkDrop::WrongPhase},
        {"roster with a partial entry", NearbyClientRoster, partialRoster, GameNetworkDrop::LengthMismatch},
        {"ping under 76 bytes", BeforeMatch, shortPing, GameNetworkDrop::TooShort},
        {"start without invitation or code", BeforeMatch, bytesOf("00000000 00000000 0000 1CFC"),
         GameNetworkDrop::WrongPhase},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MessageRoom room;
        const std::vector<uint8_t>& bytes = row.bytes;
        switch (row.phase) {
            case Begun:
                room.a.beginAt({"b"});
                break;
            case RosterPhase:
                room.a.startMatch(false);
                ASSERT_EQ(room.a.awaitedHostInfos(), 1);
                break;
            case NearbyClientRoster:
                room.a.nearby = true;
                room.a.localSessionMode_ = 1;
                room.a.awaitedHostInfos_ = 1;
                break;
            case BeforeMatch:
                break;
        }
        const size_t roster = room.a.numberedRoster_.size();
        room.a.receive("b", bytes);
        room.a.update();
        EXPECT_EQ(room.drops(row.reason), 1);
        EXPECT_EQ(room.allDrops(), 1);
        EXPECT_EQ(room.log.count(kDataReceived), 0);
        EXPECT_EQ(room.a.heldMessageCount(), 0u);
        EXPECT_EQ(room.a.numberedRoster_.size(), roster);
    }
}

TEST(GameMessageReceive, APlayerWhoLeftIsNotHeard) {
    MessageRoom room;
    room.a.beginAt({"b", "c"});
    room.a.removeDepartedPlayer("b");
    room.a.receive("b", gameData({1}, -1));
    room.a.receive("b", pingMessage(1, 1, "Bob"));
    room.a.update();
    EXPECT_EQ(room.log.count(kDataReceived), 0);
    EXPECT_EQ(room.drops(GameNetworkDrop::DepartedSender), 2);
}

// Only a nearby session's host hands out the roster.
TEST(GameMessageReceive, ForgedRostersChangeNoOnesPlayers) {
    MessageRoom room;
    room.a.startMatch(false);
    ASSERT_EQ(room.a.awaitedHostInfos(), 1);
    const auto before = room.a.numberedRoster_;
    room.a.receive("b", rosterMessage({{"a", "Mallory"}, {"b", "Bob"}, {"x", "Extra"}}));
    EXPECT_EQ(room.drops(GameNetworkDrop::RosterNotFromHost), 1);
    EXPECT_EQ(room.a.numberedRoster_, before);
    EXPECT_EQ(room.a.awaitedHostInfos(), 1);

    // A host info's entries are ignored; the host info itself counts.
    room.a.receive("b", hostInfo(20, 5, "Bob", {{"a", "Mallory"}, {"x", "Extra"}}));
    EXPECT_EQ(room.drops(GameNetworkDrop::RosterNotFromHost), 2);
    EXPECT_EQ(room.a.numberedRoster_, before);
    EXPECT_EQ(room.a.players_.count("x"), 0u);
    EXPECT_EQ(room.a.localPlayer().alias, "Ann");
    EXPECT_EQ(room.a.awaitedHostInfos(), 0);
    EXPECT_EQ(room.a.findPlayerById("b", false)->hostScore, 20);
}

TEST(GameMessageReceive, ANearbyClientTakesTheHostsRosterAndNumbersIt) {
    MessageRoom room;
    room.a.nearby = true;
    room.a.localSessionMode_ = 1;
    room.a.awaitedHostInfos_ = 1;
    room.a.receive("h", rosterMessage({{"h", "Host"}, {"a", "Ann"}, {"c", "Cy"}}));
    EXPECT_EQ(room.a.numberedRoster_.size(), 3u);
    EXPECT_EQ(room.a.localPlayerNumber(), 1);
    EXPECT_EQ(room.a.findPlayerById("h", false)->playerNumber, 3);
    EXPECT_EQ(room.a.findPlayerById("h", false)->hostScore, 100) << "the sender's own entry";
    EXPECT_EQ(room.a.awaitedHostInfos(), 2) << "three entries, the local one applied";
    room.a.update();
    EXPECT_EQ(room.log.count(IGameNetwork::GAME_NETWORK_ROSTER_CHANGED), 1);
}

TEST(GameMessageReceive, HeldHostInfosAreReplayedOnceTheRosterPhaseBegins) {
    MessageRoom room;
    room.a.receive("b", hostInfo(20, 5, "Bobby", {}, {4, 4}));
    ASSERT_EQ(room.a.heldMessageCount(), 1u);
    room.a.startMatch(false);
    EXPECT_EQ(room.a.heldMessageCount(), 0u);
    EXPECT_EQ(room.a.awaitedHostInfos(), 0);
    EXPECT_EQ(room.a.startTimeSum_, 1005u);
    EXPECT_EQ(room.a.findPlayerById("b", false)->alias, "Bobby");
    EXPECT_EQ(room.a.getCustomDataSizeById("b"), 2);
}

}  // namespace
}  // namespace keld
