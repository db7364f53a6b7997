// Whole matches between several networks in one process over the loopback
// hub: the host-info exchange up to the beginning with one seed everywhere,
// the link test over a lossy hub, game data through a lossy hub, and a
// player dropping out of a begun match.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MatchProbe.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"

namespace keld {
namespace {

using test::LoopbackHub;
using test::MatchEventLog;
using test::MatchProbe;
using test::MatchWorld;

constexpr int kBegan = IGameNetwork::GAME_NETWORK_MATCH_BEGAN;

// Remembers the synchronised stream's seed when the match begins.
struct SeedAtBegin : MatchEventLog {
    int32_t seed = 0;
    int began = 0;
    void onBegan(Event* event) {
        if (event->type != kBegan) return;
        seed = getRandomSeed();
        ++began;
    }
    void listenTo(GameNetwork& network) {
        MatchEventLog::listenTo(network);
        network.addEventListenerForAll(SpecificFunctor(this, &SeedAtBegin::onBegan));
    }
};

struct Table {
    std::unique_ptr<MatchWorld> world;
    LoopbackHub hub;
    std::vector<std::unique_ptr<MatchProbe>> devices;
    std::vector<std::unique_ptr<SeedAtBegin>> logs;

    Table(uint64_t seed, int64_t wallSeconds, const std::vector<std::pair<std::string, int64_t>>& members)
        : world(std::make_unique<MatchWorld>(wallSeconds)), hub(seed) {
        for (const auto& [id, offset] : members) {
            devices.push_back(std::make_unique<MatchProbe>(hub, id, "", offset));
            logs.push_back(std::make_unique<SeedAtBegin>());
            logs.back()->listenTo(*devices.back());
            devices.back()->enterRoom();
        }
    }
    ~Table() {
        devices.clear();
        world.reset();
    }
    bool allBegan() const {
        for (const auto& log : logs) {
            if (log->began == 0) return false;
        }
        return true;
    }
    // Frames until every device began, at most `limit`.
    int runUntilBegun(int limit) {
        for (int frames = 1; frames <= limit; ++frames) {
            hub.runFrames(1);
            if (allBegan()) return frames;
        }
        return -1;
    }
};

TEST(LoopbackMatch, ThreeDevicesBeginWithOneSeedAndOneRoster) {
    Table table(11, 100, {{"c", 200}, {"a", 0}, {"b", 100}});
    table.hub.rates.reliableDelay = 0.5;
    for (auto& device : table.devices) device->startMatch(false);
    // 2.5 s after the last host info, at 30 frames a second.
    const int frames = table.runUntilBegun(200);
    ASSERT_GT(frames, 0);
    EXPECT_GE(frames, 75);
    for (size_t i = 0; i < table.devices.size(); ++i) {
        SCOPED_TRACE(table.devices[i]->id());
        EXPECT_EQ(table.logs[i]->seed, 600) << "100 + 200 + 300";
        EXPECT_TRUE(table.devices[i]->isInMatch());
        const MatchProbe& device = *table.devices[i];
        ASSERT_EQ(device.numberedRoster_.size(), 3u);
        int number = 1;
        for (const auto& [id, player] : device.numberedRoster_) EXPECT_EQ(player->playerNumber, number++) << id;
        EXPECT_EQ(device.numberedRoster_.at("a")->displayName, device.id() == "a" ? "Me" : "Player 1");
    }
}

TEST(LoopbackMatch, StartTimesThatOverflowInt32SeedAlikeEverywhere) {
    Table table(12, 1'700'000'000, {{"a", 0}, {"b", 100'000'000}});
    for (auto& device : table.devices) device->startMatch(false);
    ASSERT_GT(table.runUntilBegun(200), 0);
    const int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(1'700'000'000u + 1'800'000'000u));
    EXPECT_EQ(table.logs[0]->seed, expected);
    EXPECT_EQ(table.logs[1]->seed, expected);
}

// One device starts and sends its host info at its first tick; the other
// starts just after that tick and takes it before its own first tick, which
// completes its roster. It answers with its own at once, so both begin, with
// one seed. Both orders of the ids (the candidate first or second).
TEST(LoopbackMatch, AHostInfoTakenBeforeTheFirstTickIsAnsweredWithOurs) {
    for (bool firstIsA : {true, false}) {
        SCOPED_TRACE(firstIsA ? "a starts first" : "b starts first");
        Table table(13, 100, {{"a", 0}, {"b", 50}});
        MatchProbe& first = *table.devices[firstIsA ? 0 : 1];
        MatchProbe& second = *table.devices[firstIsA ? 1 : 0];
        first.startMatch(false);
        // Up to the frame whose tick sent the first host info.
        do {
            table.hub.runFrames(1);
        } while (frameCounter() % GameNetwork::kHostInfoFrames != 0);
        second.startMatch(false);
        table.hub.runFrames(1);
        EXPECT_TRUE(second.isRosterComplete()) << "the first device's host info came before any tick here";
        ASSERT_GT(table.runUntilBegun(200), 0);
        EXPECT_EQ(table.logs[0]->seed, 250) << "100 + 150";
        EXPECT_EQ(table.logs[1]->seed, 250);
    }
}

TEST(LoopbackMatch, GameDataCrossesALossyHubInOrderOrNotAtAll) {
    Table table(13, 100, {{"a", 0}, {"b", 0}});
    for (auto& device : table.devices) device->startMatch(false);
    ASSERT_GT(table.runUntilBegun(200), 0);
    table.hub.rates = {0.2, 0.2, 0.3, 0.0, 3};
    MatchProbe& a = *table.devices[0];
    for (uint8_t i = 1; i <= 60; ++i) {
        ASSERT_TRUE(a.appendToMessage(&i, 1, false));
        table.hub.runFrames(1);
    }
    table.hub.runFrames(10);
    std::vector<uint8_t> seen;
    for (const auto& event : table.logs[1]->events) {
        if (event.type != IGameNetwork::GAME_NETWORK_DATA_RECEIVED) continue;
        ASSERT_EQ(event.data.size(), 1u);
        EXPECT_EQ(event.playerNumber, 1);
        seen.push_back(event.data[0]);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(seen.size(), 60u) << "some were lost";
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]) << "no repeat, no going back";
    EXPECT_GT(a.droppedCount(GameNetworkDrop::StaleSequence) + table.devices[1]->droppedCount(GameNetworkDrop::StaleSequence), 0);
}

// The link test of an online start, with a fifth of all pings lost.
int linkTestEnd(float quality, uint64_t seed) {
    Table table(seed, 100, {{"a", 0}, {"b", 0}});
    table.hub.rates.drop = 0.2;
    for (auto& device : table.devices) {
        device->setAutoStart(true);
        device->setPingQuality(quality);
        device->startMatch(false);
    }
    table.hub.runFrames(300);
    const MatchEventLog& log = *table.logs[0];
    EXPECT_EQ(log.count(IGameNetwork::GAME_NETWORK_START_HANDSHAKE), 1);
    // The test runs to its end either way (300 once an end took the device out of the room).
    EXPECT_EQ(log.count(IGameNetwork::GAME_NETWORK_START_DONE) + log.count(IGameNetwork::GAME_NETWORK_START_DONE_LOCAL), 1);
    const test::SeenEvent* ended = log.last(IGameNetwork::GAME_NETWORK_SESSION_ENDED);
    return ended ? ended->reason : 0;
}

TEST(LoopbackMatch, TheLinkTestJudgesLostPingsByThePingQuality) {
    EXPECT_EQ(linkTestEnd(0.9f, 21), 49);
    EXPECT_EQ(linkTestEnd(0.5f, 21), 0);
}

TEST(LoopbackMatch, ADisconnectedPlayerLeavesAndTheLastOneEndsTheMatch) {
    Table table(14, 100, {{"a", 0}, {"b", 0}});
    for (auto& device : table.devices) device->startMatch(false);
    ASSERT_GT(table.runUntilBegun(200), 0);
    table.hub.disconnect(*table.devices[0]);
    table.hub.runFrames(1);
    const MatchEventLog& log = *table.logs[1];
    std::vector<int> after;
    for (const auto& event : log.events) {
        if (event.type == IGameNetwork::GAME_NETWORK_PLAYER_LEFT || event.type == IGameNetwork::GAME_NETWORK_MATCH_ENDED) {
            after.push_back(event.type);
        }
    }
    EXPECT_EQ(after, (std::vector<int>{IGameNetwork::GAME_NETWORK_PLAYER_LEFT, IGameNetwork::GAME_NETWORK_MATCH_ENDED}));
    EXPECT_EQ(log.last(IGameNetwork::GAME_NETWORK_PLAYER_LEFT)->playerId, "a");
    EXPECT_EQ(log.last(IGameNetwork::GAME_NETWORK_MATCH_ENDED)->reason, 45);
    EXPECT_FALSE(table.devices[1]->isInMatch());
}

}  // namespace
}  // namespace keld
