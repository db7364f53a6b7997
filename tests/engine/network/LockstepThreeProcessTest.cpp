// Three processes in one lockstep match (this test binary and two copies of
// it, a socket between each two): the third player acts every turn and
// leaves at a turn drawn from a seed, its leave a turn action, or drops out
// there (its link to player 2 failing a few frames first, then every socket
// closed without a leave); the two that stay must compute the same
// checksums for 200 turns past it and agree on the last turn they ran of a
// dropped player, and the third the same as theirs for every turn it ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/network/Lockstep.h"
#include "tests/support/LockstepTurnDriver.h"
#include "tests/support/SocketMeshGameNetwork.h"
#include "tests/support/TwoProcessMatch.h"

namespace keld {
namespace {

using test::MatchResult;
using test::TwoProcessMatch;

const char* const kThreePeerEnv = "KELD_LOCKSTEP_THREE_PEER";
constexpr int kLeaver = 3;
constexpr int kTurnsAfterLeave = 200;
// The leave turn is the open turn when the leaver asks: at most this far
// past the turn it asked in.
constexpr int kLeaveLead = 15;

std::string meshPlayerId(int player) { return std::string(1, char('a' + player - 1)); }

// Whether the other player who stays reported running turns up to target
// (or is gone already).
bool otherStayerRan(const Lockstep& lock, int player, int target) {
    const LockstepPeer* other = lock.peer(player == 1 ? 2 : 1);
    return other == nullptr || other->executedTurn >= target;
}

// One player's side; the setting is "<leave at>,<seed>,<drop>" (drop 1: the
// third player drops instead of leaving). Numbers: the leave turn as this
// side saw it, the frames run, and with a drop the dropped player's last
// turn as agreed here (-1 if not) or, for the dropper, the last turn it ran.
MatchResult runThreeSide(int player, const std::vector<int>& sockets, const std::string& setting) {
    MatchResult result;
    int leaveAt = 0, seed = 0, drop = 0;
    if (std::sscanf(setting.c_str(), "%d,%d,%d", &leaveAt, &seed, &drop) != 3 || sockets.size() != 3) {
        for (int fd : sockets) {
            if (fd >= 0) close(fd);
        }
        return result;
    }
    resetFrameClock();
    setFrameRate(30.0f);
    std::vector<test::SocketMeshGameNetwork::Link> links;
    for (int q = 1; q <= 3; ++q) {
        if (q != player) links.push_back({meshPlayerId(q), sockets[size_t(q - 1)], q == kLeaver});
    }
    test::SocketMeshGameNetwork net(meshPlayerId(player), links);
    net.beginWithPeers();
    int leaveTurn = -1, lockLeaveTurn = -1;
    int frames = 0;
    {
        test::LockstepTurnDriver driver(net, uint64_t(seed) * 31 + uint64_t(player), 0, 0);
        // The leaver acts every turn: any turn the others took apart shows.
        if (player == kLeaver) driver.actionEvery = 1;
        Lockstep& lock = driver.lock();
        const int target = leaveAt + kLeaveLead + kTurnsAfterLeave;
        test::FramePauses pauses = test::FramePauses::fromEnvironment(player);
        int waitingRun = 0;
        // A dropper's frames from its failed link to its drop.
        const int dropAfter = 1 + seed % 8;
        int linkFailedAt = -1;
        for (; frames < target * 4 + 400; ++frames) {
            const auto start = std::chrono::steady_clock::now();
            net.update();
            countFrame();
            for (int id = GlobalEvents::UPDATE; id <= GlobalEvents::UPDATE_END; ++id) {
                if (id != GlobalEvents::AFTER_UPDATE_SCENE) GlobalEvents::dispatchEvent(id);
            }
            pauses.pause();
            if (player == kLeaver && drop) {
                if (linkFailedAt < 0 && lock.pendingTurn() >= leaveAt) {
                    linkFailedAt = frames;
                    net.muteLink(meshPlayerId(2));
                }
                if (linkFailedAt >= 0 && frames >= linkFailedAt + dropAfter) {
                    // Gone at once, whatever is still on the way.
                    driver.active = false;
                    result.numbers = {-1, 0, lock.pendingTurn() - 1};
                    net.leaveRoom(true);
                    break;
                }
            } else if (player == kLeaver) {
                if (lock.pendingTurn() >= leaveAt) lock.leaveMatch();
                if (lock.leaveConfirmed()) {
                    // Leaves the room at once, as a dropped link would.
                    driver.active = false;
                    net.leaveRoom(true);
                    break;
                }
            } else if (static_cast<int>(driver.checksums.size()) >= target && otherStayerRan(lock, player, target)) {
                // Leaving before the other stayer ran its last turns would
                // strand it: the actions it still waits on may not be sent.
                break;
            }
            if (lock.isTurnReady()) {
                waitingRun = 0;
                continue;
            }
            // Two players waiting on a third that is still starting answer
            // each other every frame: waiting frames in a row last a frame
            // time each, as the paced game's do.
            if (++waitingRun > 1) std::this_thread::sleep_until(start + std::chrono::duration<double>(frameStep()));
            if (!net.awaitInput(TwoProcessMatch::kPeerWaitMs)) break;
        }
        // The leave turn as this device ran it: the turn of the leave action.
        for (const LockstepAction& a : driver.trace) {
            if (a.playerNumber == kLeaver && a.actionId == Lockstep::LOCKSTEP_LEAVE) leaveTurn = a.turn;
        }
        lockLeaveTurn = lock.leaveTurn();
        if (player != kLeaver) {
            const LockstepGone* gone = lock.gonePlayer(kLeaver);
            result.numbers = {-1, 0, gone && gone->agreed ? gone->lastTurn : -1};
        }
        result.checksums = driver.checksums;
        result.actions = static_cast<int32_t>(driver.trace.size());
        result.syncError = lock.syncErrorTurn() >= 0 ? 1 : 0;
        result.finished = player == kLeaver ? !net.isInRoom() : static_cast<int>(driver.checksums.size()) >= target;
    }
    if (player == kLeaver) leaveTurn = lockLeaveTurn;
    result.numbers.resize(3, -1);
    result.numbers[0] = leaveTurn;
    result.numbers[1] = frames;
    result.seed = seed;
    net.leaveRoom(true);
    resetFrameClock();
    return result;
}

// A copy: player 2 or 3. Skipped unless spawned.
TEST(LockstepThreePeer, RunsAnotherPlayer) {
    if (!TwoProcessMatch::serveMesh(kThreePeerEnv, runThreeSide)) {
        GTEST_SKIP() << "runs only as another process of a three-player match";
    }
}

TEST(LockstepThreeProcesses, ALeaverAtASeededTurnLeavesTheOtherTwoInStep) {
    for (const int seed : {12}) {
        SCOPED_TRACE(seed);
        const int leaveAt = 20 + int((uint32_t(seed) * 2654435761u) % 150u);
        const TwoProcessMatch::MeshSides m =
            TwoProcessMatch::runMesh(3, "LockstepThreePeer.RunsAnotherPlayer", kThreePeerEnv,
                                     std::to_string(leaveAt) + "," + std::to_string(seed) + ",0", runThreeSide);
        ASSERT_TRUE(m.ok) << "the other processes ran and reported";
        const MatchResult& a = m.results[0];
        const MatchResult& b = m.results[1];
        const MatchResult& leaver = m.results[2];
        ASSERT_TRUE(a.finished && b.finished && leaver.finished)
            << a.checksums.size() << ", " << b.checksums.size() << " and " << leaver.checksums.size() << " turns";
        const int leaveTurn = int(leaver.numbers[0]);
        EXPECT_GE(leaveTurn, leaveAt);
        EXPECT_EQ(a.numbers[0], leaveTurn) << "every device saw the same leave turn";
        EXPECT_EQ(b.numbers[0], leaveTurn);
        const size_t common = std::min(a.checksums.size(), b.checksums.size());
        ASSERT_GE(common, size_t(leaveTurn + kTurnsAfterLeave));
        for (size_t t = 0; t < common; ++t) ASSERT_EQ(a.checksums[t], b.checksums[t]) << "turn " << t;
        // The leaver ran its leave turn and no later one with the others.
        ASSERT_GE(leaver.checksums.size(), size_t(leaveAt));
        for (size_t t = 0; t < leaver.checksums.size(); ++t) {
            ASSERT_EQ(leaver.checksums[t], a.checksums[t]) << "the leaver's turn " << t;
        }
        EXPECT_EQ(a.syncError + b.syncError + leaver.syncError, 0);
    }
}

// The third player's link to player 2 fails at a seeded turn and a few
// frames later it is gone without a leave: player 1 then holds more of its
// actions than player 2. Both run them through the same last turn, no
// earlier than a turn the dropper ran, and stay in step for 200 turns past.
TEST(LockstepThreeProcesses, APlayerWhoseLinkDropsAtASeededTurnLeavesTheOtherTwoInStep) {
    for (const int seed : {5}) {
        SCOPED_TRACE(seed);
        const int dropAt = 20 + int((uint32_t(seed) * 2654435761u) % 150u);
        const TwoProcessMatch::MeshSides m =
            TwoProcessMatch::runMesh(3, "LockstepThreePeer.RunsAnotherPlayer", kThreePeerEnv,
                                     std::to_string(dropAt) + "," + std::to_string(seed) + ",1", runThreeSide);
        ASSERT_TRUE(m.ok) << "the other processes ran and reported";
        const MatchResult& a = m.results[0];
        const MatchResult& b = m.results[1];
        const MatchResult& dropper = m.results[2];
        ASSERT_TRUE(a.finished && b.finished) << a.checksums.size() << " and " << b.checksums.size() << " turns in "
                                              << a.numbers[1] << " and " << b.numbers[1] << " frames";
        const int64_t lastTurn = a.numbers[2];
        EXPECT_GE(lastTurn, dropper.numbers[2]) << "no earlier than the dropper's last turn run";
        EXPECT_EQ(b.numbers[2], lastTurn) << "both agreed on the dropper's last turn";
        const size_t common = std::min(a.checksums.size(), b.checksums.size());
        ASSERT_GE(common, size_t(lastTurn + kTurnsAfterLeave));
        for (size_t t = 0; t < common; ++t) ASSERT_EQ(a.checksums[t], b.checksums[t]) << "turn " << t;
        ASSERT_GE(dropper.checksums.size(), size_t(dropAt));
        for (size_t t = 0; t < dropper.checksums.size(); ++t) {
            ASSERT_EQ(dropper.checksums[t], a.checksums[t]) << "the dropper's turn " << t;
        }
        EXPECT_EQ(a.syncError + b.syncError + dropper.syncError, 0);
    }
}

}  // namespace
}  // namespace keld
