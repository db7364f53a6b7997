// Two game processes meet through our relay server: the test starts
// keld_relay on 127.0.0.1 with free ports, reads its name server's port from
// the program's first line and plays one side of the scripted battle while a
// copy of this binary plays the other. Each side installs the relay network
// and the lockstep as the program does, becomes a guest, asks for a match of
// two in group 5 and starts it on 299 as the lobby does; both must meet with
// one seed and compute the same checksum after every turn. Then the other
// process quits: this side sees it leave (293) and the match end with 45.
// A control adds one synchronised draw at turn 300 on one side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/Reachability.h"
#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "engine/network/RelayGameNetworkInstall.h"
#include "framework/app/GameApplication.h"
#include "relay/client/NameServerAddress.h"
#include "support/RelayPeerProcess.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tests/framework/app/LockstepBattle.h"

namespace keld {
namespace {

using test::LockstepBattle;

// KELD_RELAY_MATCH_TURNS sets another length (at least 400; 1,000 and more
// in a longer run).
constexpr int kRelayMatchTurns = 600;
constexpr int kRelayControlDrawTurn = 300;
constexpr int kRelayControlTurns = 360;
// Bounds on waits that only a failure reaches.
constexpr int kRelayMeetSeconds = 30;
constexpr int kRelayPeerWaitSeconds = 20;
constexpr float kRelayBufferSeconds = 20.0f;
// Frames while the sides meet (the start's 1.1 s and 2.5 s waits are frame
// time) and at the game's 30 a second while a turn waits.
constexpr int kRelayMeetFrameMs = 10;
constexpr int kRelayGameFrameMs = 33;
constexpr int kRelayEndSeconds = 15;
const char* const kRelayPeerEnv = "KELD_RELAY_MATCH_PEER";

int relayMatchTurns() {
    const char* setting = std::getenv("KELD_RELAY_MATCH_TURNS");
    const int turns = setting ? std::atoi(setting) : 0;
    return turns >= 400 ? turns : kRelayMatchTurns;
}

// This machine without a network: only the loopback answers.
class RelayMatchReachability : public IReachability {
public:
    bool isReachable() override { return false; }
    bool isHostReachable(const std::string& host) override {
        return host == "localhost" || host.rfind("127.", 0) == 0;
    }
};

struct RelayMatchController : ILockstepController {
    LockstepBattle* battle = nullptr;
    void executeAction(const LockstepAction& a) override { battle->execute(a.actionId, a.playerNumber, a.params); }
};

struct RelaySideResult {
    std::vector<int32_t> checksums;
    int32_t seed = 0;
    int32_t localPlayer = 0;
    int32_t syncError = 0;
    int32_t finished = 0;
    int32_t playerLeft = 0;
    int32_t endReason = 0;
    double turnsPerSecond = 0.0;
    std::vector<int> events;
};

// Records what the lobby would hear: the start's end, the match's end and a
// player who left.
struct RelaySideEvents : ReferenceObject {
    bool startDone = false;
    bool playerLeft = false;
    int endReason = 0;
    std::vector<int> types;
    void onEvent(Event* event) {
        if (event->type != IGameNetwork::GAME_NETWORK_DATA_RECEIVED) types.push_back(event->type);
        if (event->type == IGameNetwork::GAME_NETWORK_START_DONE) startDone = true;
        if (event->type == IGameNetwork::GAME_NETWORK_PLAYER_LEFT) playerLeft = true;
        if (event->type == IGameNetwork::GAME_NETWORK_MATCH_ENDED) {
            endReason = static_cast<DataEvent*>(event)->getInt("reason");
        }
    }
};

// Frames every `frameMs` until the condition holds; false after `seconds`.
// In a match the network is serviced between them (before
// it, each update counts down the start's time-out, which counts frames).
bool relayFramesUntil(test::HeadlessGameApplication* app, GameNetwork* net, int seconds, int frameMs,
                      bool (*done)(void*), void* context) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    auto nextFrame = Clock::now() + std::chrono::milliseconds(frameMs);
    while (!done(context)) {
        if (Clock::now() > end) return false;
        if (Clock::now() >= nextFrame) {
            app->runFrame();
            nextFrame = Clock::now() + std::chrono::milliseconds(frameMs);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (net->isInMatch()) net->update();
        }
    }
    return true;
}

bool relayTurnReady(void*) { return !lockstepWaiting; }

// One side: `quits` leaves soon after its turns; the other waits for its end.
RelaySideResult runRelaySide(uint16_t namePort, const std::string& deviceId, int extraDrawTurn, int turns,
                             bool quits) {
    RelaySideResult result;
    test::resetGameAppState();
    setFrameRate(30.0f);
    Device device;
    device.deviceId = deviceId;
    Device* const savedDevice = Device::instance();
    Device::setInstance(&device);
    const RelayKit::Common::RelayString savedServer = RelayKit::LoadBalancing::defaultNameServerAddress();
    RelayKit::LoadBalancing::setDefaultNameServerAddress(("127.0.0.1:" + std::to_string(namePort)).c_str());
    IReachability::setInstance(new RelayMatchReachability);
    GenericOSPluginRelayGameNetwork* net = installRelayGameNetwork();
    net->setRegion("us");
    RelaySideEvents events;
    net->addEventListenerForAll(SpecificFunctor(&events, &RelaySideEvents::onEvent));
    auto* app = new test::HeadlessGameApplication();
    net->authenticate(0.0f);
    // The frame clock's step is fixed: frames waiting on the other side keep
    // the game's pace, so the turn loop's connection buffer counts real time.
    app->connectionBufferMax = app->connectionBuffer = kRelayBufferSeconds;
    const bool guest = relayFramesUntil(app, net, 5, kRelayMeetFrameMs, [](void* n) {
        return static_cast<GenericOSPluginRelayGameNetwork*>(n)->isAuthenticated(true);
    }, net);
    if (guest && net->requestMatch(2, 2, 5, 0.0f) &&
        relayFramesUntil(app, net, kRelayMeetSeconds, kRelayMeetFrameMs,
                         [](void* e) { return static_cast<RelaySideEvents*>(e)->startDone; }, &events)) {
        net->startMatch(false);
        relayFramesUntil(app, net, kRelayMeetSeconds, kRelayMeetFrameMs, [](void* n) {
            return static_cast<GenericOSPluginRelayGameNetwork*>(n)->isInMatch();
        }, net);
    }
    if (net->isInMatch()) {
        result.seed = getRandomSeed();
        result.localPlayer = net->localPlayerNumber();
        LockstepBattle battle(result.seed);
        battle.localPlayer = result.localPlayer;
        battle.extraDrawTurn = extraDrawTurn;
        RelayMatchController controller;
        controller.battle = &battle;
        lockstep().setLockstepApplication(&controller);
        app->set3DLayer(&battle);
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < turns * 4 && static_cast<int>(battle.checksums.size()) < turns; ++frame) {
            app->runFrame();
            if (!net->isInMatch()) break;
            if (lockstepWaiting) relayFramesUntil(app, net, kRelayPeerWaitSeconds, kRelayGameFrameMs, &relayTurnReady, nullptr);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.finished = static_cast<int>(battle.checksums.size()) >= turns ? 1 : 0;
        result.checksums = battle.checksums;
        result.syncError = lockstep().hasSyncError() ? 1 : 0;
        result.turnsPerSecond = seconds > 0.0 ? double(battle.checksums.size()) / seconds : 0.0;
        if (quits) {
            // Long enough for the other side to take our last records.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
            relayFramesUntil(app, net, 2, kRelayGameFrameMs, [](void* t) {
                return std::chrono::steady_clock::now() >= *static_cast<std::chrono::steady_clock::time_point*>(t);
            }, const_cast<std::chrono::steady_clock::time_point*>(&until));
        } else {
            relayFramesUntil(app, net, kRelayEndSeconds, kRelayGameFrameMs, [](void* e) {
                return static_cast<RelaySideEvents*>(e)->endReason != 0;
            }, &events);
        }
        app->set3DLayer(nullptr);
        lockstep().setLockstepApplication(nullptr);
    }
    result.playerLeft = events.playerLeft ? 1 : 0;
    result.endReason = events.endReason;
    result.events = events.types;
    removeRelayGameNetwork();
    test::resetGameAppState();
    IReachability::resetInstance();
    RelayKit::LoadBalancing::setDefaultNameServerAddress(savedServer);
    Device::setInstance(savedDevice);
    return result;
}

// The result as bytes on the pipe.
void putRelayResult(std::string& out, const RelaySideResult& r) {
    const int32_t head[] = {r.seed, r.localPlayer, r.syncError, r.finished, r.playerLeft, r.endReason,
                            static_cast<int32_t>(r.checksums.size())};
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    out.append(reinterpret_cast<const char*>(r.checksums.data()), r.checksums.size() * sizeof(int32_t));
}

bool getRelayResult(const std::string& in, RelaySideResult& r) {
    int32_t head[7];
    if (in.size() < sizeof head) return false;
    std::memcpy(head, in.data(), sizeof head);
    if (head[6] < 0 || (in.size() - sizeof head) / sizeof(int32_t) != size_t(head[6])) return false;
    r.seed = head[0];
    r.localPlayer = head[1];
    r.syncError = head[2];
    r.finished = head[3];
    r.playerLeft = head[4];
    r.endReason = head[5];
    r.checksums.resize(size_t(head[6]));
    if (head[6] > 0) std::memcpy(r.checksums.data(), in.data() + sizeof head, size_t(head[6]) * sizeof(int32_t));
    return true;
}

// The spawned side. Skipped unless spawned.
TEST(RelayMatchPeer, RunsTheOtherPlayer) {
    test::PeerChannel channel;
    if (!channel.fromEnvironment(kRelayPeerEnv)) GTEST_SKIP() << "runs only as the other process of a relay match";
    int port = 0, extraDraw = -1, turns = 0;
    ASSERT_EQ(std::sscanf(channel.setting.c_str(), "%d,%d,%d", &port, &extraDraw, &turns), 3);
    const RelaySideResult r = runRelaySide(static_cast<uint16_t>(port), "peer", extraDraw, turns, true);
    std::string out;
    putRelayResult(out, r);
    ASSERT_TRUE(test::writeAllTo(channel.out, out));
    close(channel.out);
    close(channel.in);
}

struct RelayTwoSides {
    RelaySideResult ours, theirs;
    bool ok = false;
};

RelayTwoSides runRelayMatch(int extraDrawTurn, int turns) {
    RelayTwoSides sides;
    test::RelayServerProcess relay;
    if (relay.namePort() == 0) return sides;
    test::PeerProcess peer;
    if (!peer.start("RelayMatchPeer.RunsTheOtherPlayer", kRelayPeerEnv,
                    std::to_string(relay.namePort()) + "," + std::to_string(extraDrawTurn) + "," +
                        std::to_string(turns))) {
        return sides;
    }
    sides.ours = runRelaySide(relay.namePort(), "host", -1, turns, false);
    // The child closes its end just before it exits; one that sent nothing
    // within the wait is stopped.
    const std::string bytes = peer.readAll(60);
    const bool exited = peer.finish(bytes.empty() ? 0 : 60);
    sides.ok = getRelayResult(bytes, sides.theirs) && exited;
    return sides;
}

TEST(RelayMatch, TwoProcessesMeetAtTheRelayServerAndPlayTheSameTurns) {
    const int turns = relayMatchTurns();
    const RelayTwoSides m = runRelayMatch(-1, turns);
    ASSERT_TRUE(m.ok) << "the other process ran and reported";
    ASSERT_TRUE(m.ours.finished) << ::testing::PrintToString(m.ours.events) << " " << m.ours.checksums.size();
    ASSERT_TRUE(m.theirs.finished);
    EXPECT_EQ(m.ours.seed, m.theirs.seed);
    EXPECT_EQ(m.ours.localPlayer + m.theirs.localPlayer, 3) << "relay players 1 and 2";
    for (size_t t = 0; t < size_t(turns); ++t) ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    EXPECT_EQ(m.ours.syncError, 0);
    EXPECT_EQ(m.theirs.syncError, 0);
    // The other process quit.
    EXPECT_EQ(m.ours.playerLeft, 1);
    EXPECT_EQ(m.ours.endReason, GameNetwork::kReasonPlayerLeft) << ::testing::PrintToString(m.ours.events);
    std::printf("relay match: %d turns, %.0f turns a second\n", turns, m.ours.turnsPerSecond);
}

TEST(RelayMatch, OneExtraSynchronisedDrawSplitsTheTurnsWithASyncError) {
    const RelayTwoSides m = runRelayMatch(kRelayControlDrawTurn, kRelayControlTurns);
    ASSERT_TRUE(m.ok);
    ASSERT_GT(m.ours.checksums.size(), size_t(kRelayControlDrawTurn));
    ASSERT_GT(m.theirs.checksums.size(), size_t(kRelayControlDrawTurn));
    for (size_t t = 0; t + 1 < size_t(kRelayControlDrawTurn); ++t) {
        ASSERT_EQ(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    const size_t common = std::min(m.ours.checksums.size(), m.theirs.checksums.size());
    for (size_t t = size_t(kRelayControlDrawTurn) - 1; t < common; ++t) {
        EXPECT_NE(m.ours.checksums[t], m.theirs.checksums[t]) << "turn " << t;
    }
    EXPECT_TRUE(m.ours.syncError && m.theirs.syncError);
}

}  // namespace
}  // namespace keld
