// Two game processes meet through the lobby window over our relay server:
// the test starts keld_relay on 127.0.0.1 and runs one client while a copy of
// this binary runs the other. Each is a headless GameApplication with the
// relay network installed as the program does, this machine's reachability
// without a network (the loopback server stays reachable) and the lobby
// window. Each signs in as a guest, taps "-" down to two players and taps
// Start once both are ready; both must reach the match start with one seed
// as relay players 1 and 2, their windows closed and reset (state 7, no
// lobby listener left, the invitation listener kept) and their applications
// in the battle state. Then both tap Start at the same moment: each may make
// a room of its own and wait alone until the no-players timer (here 4 s of
// game time instead of 20, so the run stays short), and their retries, drawn
// on each device's own stream, must bring them together at the first retry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/Reachability.h"
#include "engine/core/math/Random.h"
#include "engine/display/text/TextField.h"
#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "engine/network/RelayGameNetworkInstall.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/app/GameApplication.h"
#include "framework/screens/lobby/GameMultiplayerWindow.h"
#include "platform/linux/online/LinuxReachability.h"
#include "relay/client/NameServerAddress.h"
#include "support/RelayPeerProcess.h"
#include "support/UiTestSupport.h"
#include "tests/framework/app/GameAppTestSupport.h"

namespace keld::testing {
namespace {

const char* const kLobbyPeerEnv = "KELD_LOBBY_TWO_CLIENT_PEER";
// The no-players timer of the Start at the same moment, in game seconds:
// longer than the retry's jitter and the making of a room (about a second of
// game time here), so the first retrier's room is still open when the second
// asks, as with the game's 20 s.
constexpr float kAtOnceNoPlayersSeconds = 4.0f;
// The failure limit of the whole meeting; a healthy run takes a few seconds.
constexpr int kMeetSeconds = 30;
constexpr int kSignInSeconds = 10;
// Real time between frames (each is 1/30 s of game time): faster than the
// game, well inside the automatch's 20 s.
constexpr int kFrameMs = 20;
// Control bytes: the copy is ready, the parent says go, then goodbye.
constexpr char kReady = 'R';
constexpr char kGo = 'G';
constexpr char kBye = 'B';

struct LobbyClientResult {
    int signedIn = 0;
    int startTapped = 0;
    int matchBegan = 0;
    int windowClosed = 0;
    int windowState = 0;
    int listening = 1;
    int invitationHeard = 0;
    int appState = 0;
    int seed = 0;
    int localPlayer = 0;
    // The word the start's status gave the link: 1 Good, 2 Fair, 3 Poor.
    int connection = 0;
    double seconds = 0.0;
    // Game time from the tap on Start to the battle.
    double gameSeconds = 0.0;

    std::string text() const {
        char line[256];
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %.3f %.3f", signedIn, startTapped,
                      matchBegan, windowClosed, windowState, listening, invitationHeard, appState, seed, localPlayer,
                      connection, seconds, gameSeconds);
        return line;
    }
    bool read(const std::string& line) {
        return std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d %d %lf %lf", &signedIn, &startTapped,
                           &matchBegan, &windowClosed, &windowState, &listening, &invitationHeard, &appState, &seed,
                           &localPlayer, &connection, &seconds, &gameSeconds) == 13;
    }
    // At the battle with the lobby gone.
    bool arrived() const {
        return matchBegan && windowClosed && windowState == GameMultiplayerWindow::kStateReset && !listening &&
               invitationHeard && appState == GameApplication::BATTLE_STATE;
    }
};

// Hears the match start.
struct MatchStartHeard : ReferenceObject {
    bool heard = false;
    void onEvent(Event*) { heard = true; }
};

class LobbyTwoClientTest : public UiTest {
protected:
    KeldApplication* makeApplication() override {
        savedDevice_ = Device::instance();
        Device::setInstance(&device_);
        savedServer_ = RelayKit::LoadBalancing::defaultNameServerAddress();
        // No network interface: only the loopback server is reachable.
        IReachability::setInstance(new linux_platform::LinuxReachability(
            [] { return std::vector<linux_platform::NetworkInterfaceInfo>{}; }, false));
        // The application listens to the network it finds when made.
        network = installRelayGameNetwork();
        return new test::HeadlessGameApplication();
    }
    void SetUp() override {
        UiTest::SetUp();
        uiLayer = new UILayer2D();
        layer = uiLayer;
        application->set2DLayer(uiLayer);
        deleteDeferredObjects();
    }
    void TearDown() override {
        if (window) {
            if (window->isOpen()) window->close(false);
            uiLayer->destroyWindow(window);
            window = nullptr;
        }
        deleteDeferredObjects();
        UiTest::TearDown();
        removeRelayGameNetwork();
        test::resetGameAppState();
        IReachability::resetInstance();
        RelayKit::LoadBalancing::setDefaultNameServerAddress(savedServer_);
        Device::setInstance(savedDevice_);
    }

    // Frames at kFrameMs of real time until the condition holds; false after `seconds`.
    template <class Condition>
    bool framesUntil(double seconds, Condition done) {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        auto next = Clock::now();
        while (!done()) {
            if (Clock::now() > end) return false;
            if (Clock::now() >= next) {
                frames().step();
                ++stepped;
                next = Clock::now() + std::chrono::milliseconds(kFrameMs);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }
    // A touch pressed and lifted at the middle of the object, through the application.
    bool tapOn(DisplayObject* object) {
        if (!object) return false;
        const Vector3 at =
            object->localToGlobal(nullptr, true, object->width * 0.5f, object->height * 0.5f, 0.0f);
        route(makePress(at.x, at.y, 0, kInputDeviceTouch));
        return route(makeTap(at.x, at.y, 1, 0, kInputDeviceTouch));
    }

    // One client. `ready` runs once this side is in the lobby and returns
    // when it may tap Start (false: give up); `tapped` runs after that tap.
    // `atOnce`: the no-players timer of kAtOnceNoPlayersSeconds, the local
    // stream seeded with `localSeed` (two processes started in the same
    // second would otherwise draw the same retry).
    template <class Ready, class Tapped>
    LobbyClientResult runClient(uint16_t namePort, const std::string& deviceId, Ready ready, Tapped tapped,
                                bool atOnce = false, int32_t localSeed = 0) {
        LobbyClientResult result;
        device_.deviceId = deviceId;
        if (atOnce) seedLocalRandom(localSeed);
        RelayKit::LoadBalancing::setDefaultNameServerAddress(("127.0.0.1:" + std::to_string(namePort)).c_str());
        MatchStartHeard started;
        network->addEventListener(IGameNetwork::GAME_NETWORK_MATCH_BEGAN,
                                  SpecificFunctor(&started, &MatchStartHeard::onEvent));
        network->authenticate(0.0f);
        result.signedIn = framesUntil(kSignInSeconds, [&] { return network->isAuthenticated(true); });
        window = new GameMultiplayerWindow();
        if (atOnce) window->noPlayersSeconds = kAtOnceNoPlayersSeconds;
        uiLayer->addWindow(window);
        window->open(false, -1);
        frames().step();
        if (!result.signedIn || window->getState() != GameMultiplayerWindow::kStateLobby || !ready()) return result;
        // Pairs from four: one tap on "-" leaves two.
        tapOn(window->removePlayerButton.get());
        frames().step();
        const auto begin = std::chrono::steady_clock::now();
        const int steppedBefore = stepped;
        tapOn(window->startButton.get());
        result.startTapped = window->playerCount == 2 && window->getState() == GameMultiplayerWindow::kStateAutomatching;
        if (result.startTapped) tapped();
        std::string startStatus;
        framesUntil(kMeetSeconds, [&] {
            if (window->isOpen() && window->statusText.get()) {
                const std::string status = window->statusText->getText();
                if (status.rfind("Starting match", 0) == 0) startStatus = status;
            }
            return !window->isOpen() && application->getState() == GameApplication::BATTLE_STATE;
        });
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        result.gameSeconds = double(stepped - steppedBefore) / double(frameRate());
        result.matchBegan = started.heard;
        result.windowClosed = !window->isOpen();
        result.windowState = window->getState();
        result.listening = window->isListening();
        result.invitationHeard = network->hasEventListener(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED);
        result.appState = application->getState();
        result.seed = started.heard ? getRandomSeed() : 0;
        result.localPlayer = network->isInMatch() ? network->localPlayerNumber() : 0;
        // The word depends on the round trip, which load stretches.
        const char* const words[] = {"Good", "Fair", "Poor"};
        for (int i = 0; i < 3; ++i) {
            if (startStatus == std::string("Starting match - Connection: ") + words[i]) result.connection = i + 1;
        }
        network->removeEventListenersOf(&started);
        return result;
    }
    // Frames while waiting for a byte from the other process; the byte, or 0.
    char frameUntilByte(int fd, double seconds) {
        char byte = 0;
        framesUntil(seconds, [&] { return test::hasInput(fd); });
        if (!test::hasInput(fd) || ::read(fd, &byte, 1) != 1) return 0;
        return byte;
    }

    GenericOSPluginRelayGameNetwork* network = nullptr;
    UILayer2D* uiLayer = nullptr;
    GameMultiplayerWindow* window = nullptr;
    int stepped = 0;

private:
    Device device_;
    Device* savedDevice_ = nullptr;
    RelayKit::Common::RelayString savedServer_;
};

// The spawned client. Skipped unless spawned.
TEST_F(LobbyTwoClientTest, RunsTheOtherClient) {
    test::PeerChannel channel;
    if (!channel.fromEnvironment(kLobbyPeerEnv)) GTEST_SKIP() << "runs only as the other process of a lobby match";
    int port = 0, atOnce = 0;
    std::sscanf(channel.setting.c_str(), "%d,%d", &port, &atOnce);
    const LobbyClientResult result = runClient(
        static_cast<uint16_t>(port), "peer",
        [&] {
            return test::writeAllTo(channel.out, std::string(1, kReady)) &&
                   frameUntilByte(channel.in, kMeetSeconds) == kGo;
        },
        [] {}, atOnce != 0, 2);
    test::writeAllTo(channel.out, result.text());
    close(channel.out);
    // Framed on until the parent has its result: leaving sooner could end
    // the match before the other side has begun it.
    frameUntilByte(channel.in, kMeetSeconds);
    close(channel.in);
}

TEST_F(LobbyTwoClientTest, BothClientsPressStartAndMeetAtTheMatchStart) {
    test::RelayServerProcess relay;
    ASSERT_NE(relay.namePort(), 0) << "the relay server started";
    test::PeerProcess peer;
    ASSERT_TRUE(peer.start("LobbyTwoClientTest.RunsTheOtherClient", kLobbyPeerEnv, std::to_string(relay.namePort())));
    // This side's room first: two requests at the same moment would each
    // make a room of their own and meet only at the automatch's retry.
    const LobbyClientResult ours = runClient(
        relay.namePort(), "host", [&] { return frameUntilByte(peer.fromPeer(), kMeetSeconds) == kReady; },
        [&] {
            framesUntil(kMeetSeconds, [&] { return network->isInRoom(); });
            peer.send(std::string(1, kGo));
        });
    // Framed on until the other side reports.
    framesUntil(kMeetSeconds, [&] { return test::hasInput(peer.fromPeer()); });
    const std::string line = peer.readAll(5);
    peer.send(std::string(1, kBye));
    const bool exited = peer.finish(10);
    LobbyClientResult theirs;
    ASSERT_TRUE(theirs.read(line)) << "the other process reported: '" << line << "'";
    EXPECT_TRUE(exited);
    for (const LobbyClientResult* side : {&ours, const_cast<const LobbyClientResult*>(&theirs)}) {
        SCOPED_TRACE(side == &ours ? "this process" : "the other process");
        EXPECT_TRUE(side->signedIn);
        EXPECT_TRUE(side->startTapped) << "two players, automatching";
        EXPECT_NE(side->connection, 0) << "the start's status names the link";
        EXPECT_TRUE(side->arrived()) << side->text();
        EXPECT_LE(side->seconds, double(kMeetSeconds));
    }
    EXPECT_EQ(ours.seed, theirs.seed);
    EXPECT_EQ(ours.localPlayer + theirs.localPlayer, 3) << "relay players 1 and 2";
    std::printf("lobby match start: %.2f s here, %.2f s there (links %d, %d)\n", ours.seconds, theirs.seconds,
                ours.connection, theirs.connection);
}

// Both tap Start in the same frame. Whether they made one room or two, they
// meet by the first retry: the no-players timer, the retry's 3 s and its
// jitter of up to 2 s, then joining the room and the start (its waits are
// 3.6 s), in game time; a second retry would come at least 7 s later. The
// local seeds draw retries 1.7 s apart.
TEST_F(LobbyTwoClientTest, BothClientsPressStartAtOnceAndMeetByTheFirstRetry) {
    test::RelayServerProcess relay;
    ASSERT_NE(relay.namePort(), 0) << "the relay server started";
    test::PeerProcess peer;
    ASSERT_TRUE(peer.start("LobbyTwoClientTest.RunsTheOtherClient", kLobbyPeerEnv,
                           std::to_string(relay.namePort()) + ",1"));
    const LobbyClientResult ours = runClient(
        relay.namePort(), "host",
        [&] {
            if (frameUntilByte(peer.fromPeer(), kMeetSeconds) != kReady) return false;
            peer.send(std::string(1, kGo));
            return true;
        },
        [] {}, true, 1);
    framesUntil(kMeetSeconds, [&] { return test::hasInput(peer.fromPeer()); });
    const std::string line = peer.readAll(5);
    peer.send(std::string(1, kBye));
    const bool exited = peer.finish(10);
    LobbyClientResult theirs;
    ASSERT_TRUE(theirs.read(line)) << "the other process reported: '" << line << "'";
    EXPECT_TRUE(exited);
    const double bound = double(kAtOnceNoPlayersSeconds + GameMultiplayerWindow::kRetryExtraSeconds) + 2.0 + 7.0;
    for (const LobbyClientResult* side : {&ours, const_cast<const LobbyClientResult*>(&theirs)}) {
        SCOPED_TRACE(side == &ours ? "this process" : "the other process");
        EXPECT_TRUE(side->startTapped) << "two players, automatching";
        EXPECT_TRUE(side->arrived()) << side->text();
        EXPECT_LE(side->gameSeconds, bound) << side->text();
    }
    EXPECT_EQ(ours.seed, theirs.seed);
    EXPECT_EQ(ours.localPlayer + theirs.localPlayer, 3) << "relay players 1 and 2";
    std::printf("lobby match start at once: %.2f and %.2f s of game time, %.2f and %.2f s\n", ours.gameSeconds,
                theirs.gameSeconds, ours.seconds, theirs.seconds);
}

}  // namespace
}  // namespace keld::testing
