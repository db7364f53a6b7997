// Two processes in lockstep over a nearby session on the loopback: this test
// binary hosts a LocalLink and spawns itself as the client that finds it and
// connects; each side runs the scripted battle with the lockstep over a game
// network whose messages ride on the link's reliable stream. Both must
// compute the same checksum after every turn, with no sync error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/GameNetwork.h"
#include "engine/network/Lockstep.h"
#include "platform/linux/gameservice/LinkTestPorts.h"
#include "platform/linux/gameservice/LocalLink.h"
#include "support/PeerProcess.h"
#include "tests/framework/app/GameAppTestSupport.h"
#include "tests/framework/app/LockstepBattle.h"

namespace keld::linux_platform {
namespace {

// KELD_LOCAL_LINK_TURNS sets another length.
constexpr int kLocalLinkTurns = 300;
constexpr const char* kLocalLinkPeerEnv = "KELD_LOCAL_LINK_PEER";
constexpr const char* kLocalLinkSession = "keld-lockstep-check";
// Real time either side may spend finding the other and on the whole match.
constexpr double kLocalLinkMeetSeconds = 10.0;
constexpr double kLocalLinkMatchSeconds = 60.0;
// Real time a waiting frame may wait for the other side's next message.
constexpr double kLocalLinkPeerWaitSeconds = 1.0;

int localLinkTurns() {
    const char* setting = std::getenv("KELD_LOCAL_LINK_TURNS");
    const int turns = setting ? std::atoi(setting) : 0;
    return turns > 0 ? turns : kLocalLinkTurns;
}

double localLinkNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A room of two over a connected LocalLink: the link's reports arrive in
// update(), each message to receiveMessage.
class LocalLinkGameNetwork : public GameNetwork, public LocalLinkListener {
public:
    LocalLinkGameNetwork(LocalLink& link, std::string peerId) : link_(link), peerId_(std::move(peerId)) {
        setUpLocalPlayer();
        authenticated_ = true;
    }
    bool isConnected() override { return link_.isConnected(peerId_); }
    bool isInRoom() override { return isConnected(); }
    bool isInMatch() override { return isConnected() && matchStarted_; }
    bool supportsOnlineMatches() override { return true; }
    int32_t otherPlayerCount() override { return isConnected() ? 1 : 0; }
    int32_t matchPlayerCount() override { return otherPlayerCount(); }
    void setUpLocalPlayer() override {
        localPlayer_.playerId = link_.peerId();
        localPlayer_.alias = link_.peerId();
        localPlayer_.displayName = link_.peerId();
    }
    void exchangeHostInfo() override {
        awaitedHostInfos_ = 2;
        addPlayer(peerId_, "", -1, false);
        buildNumberedRoster();
        onRosterApplied();
        broadcastHostInfo();
    }
    void sendToAll(const uint8_t* message, int32_t length, bool) override {
        if (length >= 0) link_.send({peerId_}, message, static_cast<size_t>(length), true);
    }
    void sendToPlayers(const uint8_t* message, int32_t length, const std::vector<std::string>&, bool reliable) override {
        sendToAll(message, length, reliable);
    }
    void update() override {
        link_.service();
        GameNetwork::update();
    }
    void leaveRoom(bool) override {}
    void endMatch(int reason) override {
        if (endReason == 0) endReason = reason;
        GameNetwork::endMatch(reason);
    }
    // Why the match first ended (0 while it has not).
    int endReason = 0;

    void onLinkPeerState(const std::string&, const std::string&, int) override {}
    void onLinkData(const std::string& peer, const uint8_t* bytes, size_t length) override {
        ++received;
        receiveMessage(peer, bytes, static_cast<int32_t>(length));
    }
    void onLinkConnectFailed(const std::string&) override {}

    // Messages from the other side so far.
    int64_t received = 0;
    // Services the link until a message beyond `seen` arrives or `seconds`
    // of real time pass.
    void awaitMessageAfter(int64_t seen, double seconds) {
        const double until = localLinkNow() + seconds;
        while (received == seen && link_.isConnected(peerId_) && localLinkNow() < until) {
            link_.service();
            if (received == seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

private:
    LocalLink& link_;
    std::string peerId_;
};

// Until connected: the first peer each side meets. What the other side sends
// before this side's network exists is kept for it (the other may have seen
// the connection first and sent its one host info).
struct LocalLinkMeeting : LocalLinkListener {
    LocalLink* link = nullptr;
    std::string heard;
    std::string connected;
    std::vector<std::pair<std::string, std::string>> early;
    void onLinkPeerState(const std::string& peer, const std::string&, int state) override {
        if (state == LocalLink::kAvailable && heard.empty()) heard = peer;
        if (state == LocalLink::kRequested && connected.empty()) link->acceptPeer(peer);
        if (state == LocalLink::kConnected) connected = peer;
    }
    void onLinkData(const std::string& peer, const uint8_t* bytes, size_t length) override {
        early.emplace_back(peer, std::string(reinterpret_cast<const char*>(bytes), length));
    }
    void onLinkConnectFailed(const std::string&) override {}
};

struct LocalLinkSide {
    std::vector<int32_t> checksums;
    int32_t syncError = 0;
    int32_t seed = 0;
    bool finished = false;
    int endReason = 0;
    // Frames run before the match began (or gave up).
    int startFrames = 0;
};

struct LocalLinkLockstepController : ILockstepController {
    test::LockstepBattle* battle = nullptr;
    void executeAction(const LockstepAction& a) override { battle->execute(a.actionId, a.playerNumber, a.params); }
};

// One side: meet over the link, then the battle.
LocalLinkSide runLocalLinkSide(bool host, uint16_t port, int turns) {
    LocalLinkSide result;
    LocalLinkMeeting meeting;
    LocalLink::Settings settings;
    settings.port = port;
    // The listener changes once the match starts; the link keeps a pointer to
    // a forwarding listener that the test points at either.
    struct Forward : LocalLinkListener {
        LocalLinkListener* to = nullptr;
        void onLinkPeerState(const std::string& p, const std::string& n, int s) override { to->onLinkPeerState(p, n, s); }
        void onLinkData(const std::string& p, const uint8_t* b, size_t l) override { to->onLinkData(p, b, l); }
        void onLinkConnectFailed(const std::string& p) override { to->onLinkConnectFailed(p); }
    } forward;
    forward.to = &meeting;
    LocalLink link(settings, &forward);
    meeting.link = &link;
    if (!link.start(host ? LocalLink::Mode::Server : LocalLink::Mode::Client, kLocalLinkSession, host ? "Ann" : "Bo"))
        return result;
    const double meetBy = localLinkNow() + kLocalLinkMeetSeconds;
    bool asked = false;
    while (meeting.connected.empty() && localLinkNow() < meetBy) {
        link.service();
        if (!host && !meeting.heard.empty() && !asked) asked = link.connectToPeer(meeting.heard, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (meeting.connected.empty()) return result;

    test::resetGameAppState();
    setFrameRate(30.0f);
    auto* net = new LocalLinkGameNetwork(link, meeting.connected);
    forward.to = net;
    IGameNetwork::setInstance(net);
    {
        Lockstep turnsOfMatch;
        setLockstep(&turnsOfMatch);
        auto* app = new test::HeadlessGameApplication();
        net->startMatch(false);
        for (const auto& [peer, bytes] : meeting.early)
            net->onLinkData(peer, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        meeting.early.clear();
        const double endBy = localLinkNow() + kLocalLinkMatchSeconds;
        // The start's time-out counts frames: until the other side has spoken
        // (it may still be starting) a frame waits for it in real time.
        for (; result.startFrames < 400 && !net->isInMatch() && localLinkNow() < endBy; ++result.startFrames) {
            app->runFrame();
            if (net->received == 0) net->awaitMessageAfter(0, kLocalLinkPeerWaitSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (net->isInMatch()) {
            result.seed = getRandomSeed();
            test::LockstepBattle battle(result.seed);
            battle.localPlayer = net->localPlayerNumber();
            LocalLinkLockstepController controller;
            controller.battle = &battle;
            lockstep().setLockstepApplication(&controller);
            app->set3DLayer(&battle);
            for (int frame = 0; frame < turns * 40 && static_cast<int>(battle.checksums.size()) < turns &&
                                localLinkNow() < endBy;
                 ++frame) {
                const int64_t seen = net->received;
                app->runFrame();
                if (!net->isInMatch()) break;
                // Each waiting frame drains the match's connection buffer by a
                // frame step, as the paced game does once per 1/30 s; unpaced
                // here, a frame that heard nothing waits for the other side in
                // real time instead, or a busy machine ends the match.
                if (lockstepWaiting && net->received == seen) net->awaitMessageAfter(seen, kLocalLinkPeerWaitSeconds);
            }
            result.finished = static_cast<int>(battle.checksums.size()) >= turns;
            result.checksums = battle.checksums;
            result.syncError = lockstep().hasSyncError() ? 1 : 0;
            app->set3DLayer(nullptr);
            lockstep().setLockstepApplication(nullptr);
        }
        result.endReason = net->endReason;
        // The other side may still wait for our last turn's record.
        const double lingerUntil = localLinkNow() + 0.5;
        while (localLinkNow() < lingerUntil) {
            link.service();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        forward.to = &meeting;
        test::resetGameAppState();
    }
    return result;
}

// The spawned client; skipped unless spawned.
TEST(LocalLinkLockstepPeer, RunsTheClient) {
    test::PeerChannel channel;
    if (!channel.fromEnvironment(kLocalLinkPeerEnv)) GTEST_SKIP() << "runs only as the other process of a nearby-session match";
    int port = 0, turns = 0;
    ASSERT_EQ(std::sscanf(channel.setting.c_str(), "%d,%d", &port, &turns), 2);
    const LocalLinkSide side = runLocalLinkSide(false, static_cast<uint16_t>(port), turns);
    std::vector<int32_t> out = {side.finished ? 1 : 0, side.syncError, side.seed, side.endReason, side.startFrames};
    out.insert(out.end(), side.checksums.begin(), side.checksums.end());
    ASSERT_TRUE(test::writeAllTo(channel.out, std::string(reinterpret_cast<const char*>(out.data()),
                                                          out.size() * sizeof(int32_t))));
    close(channel.out);
    close(channel.in);
}

TEST(LocalLinkLockstep, TwoProcessesOverANearbySessionComputeTheSameTurns) {
    if (std::getenv(kLocalLinkPeerEnv)) GTEST_SKIP();
    const int turns = localLinkTurns();
    const uint16_t port = freeLoopbackUdpPort();
    test::PeerProcess peer;
    ASSERT_TRUE(peer.start("LocalLinkLockstepPeer.RunsTheClient", kLocalLinkPeerEnv,
                           std::to_string(port) + "," + std::to_string(turns)));

    const LocalLinkSide ours = runLocalLinkSide(true, port, turns);

    const std::string bytes = peer.readAll(60);
    // It closed its result: its exit follows (bounded).
    ASSERT_TRUE(peer.finish(10)) << "the other process ran and passed";
    ASSERT_GE(bytes.size(), 5 * sizeof(int32_t));
    std::vector<int32_t> theirs(bytes.size() / sizeof(int32_t));
    std::memcpy(theirs.data(), bytes.data(), theirs.size() * sizeof(int32_t));
    ASSERT_TRUE(ours.finished && theirs[0] == 1)
        << ours.checksums.size() << " turns here, " << theirs.size() - 5 << " there; the match ended for reason "
        << ours.endReason << " here, " << theirs[3] << " there, and began after " << ours.startFrames << " frames here, "
        << theirs[4] << " there";
    ASSERT_EQ(theirs[0], 1) << "the client finished its turns";
    EXPECT_EQ(ours.syncError, 0);
    EXPECT_EQ(theirs[1], 0);
    EXPECT_EQ(ours.seed, theirs[2]) << "one seed from the host-info exchange";
    const std::vector<int32_t> theirChecksums(theirs.begin() + 5, theirs.end());
    ASSERT_GE(theirChecksums.size(), size_t(turns));
    for (size_t t = 0; t < size_t(turns); ++t) ASSERT_EQ(ours.checksums[t], theirChecksums[t]) << "turn " << t;
}

}  // namespace
}  // namespace keld::linux_platform
