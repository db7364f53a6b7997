// Direct connections of load-balancing clients through our relay server on
// loopback, its STUN answer beside it, on a fake clock: the puncher set up
// on a direct-mode join, punches by direct mode 1 and 2 (the new master
// punched when the master leaves), user data relayed as event 220.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay/client/ClientHarness.h"
#include "relay/client/punch/Puncher.h"
#include "relay/client/punch/StunServers.h"
#include "relay/common/Serializer.h"
#include "relay/server/RelayServer.h"
#include "relay/server/StunResponder.h"
#include "relay/support/RelayFakeClock.h"

namespace puncher_client_test {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
namespace P = RelayKit::Transport::Punchthrough;
namespace State = RelayKit::Transport::Internal::Punchthrough::PunchState;
namespace CS = LB::ClientState;

class DirectListener : public client_harness::RecordingListener {
public:
    void onDirectMessageReceived(const RC::Object& value, int sender, bool relayed) override {
        direct.push_back(relay_request_text::of(value) + " " + std::to_string(sender) + (relayed ? " relayed" : " direct"));
    }
    std::vector<std::string> direct;
};

class PunchThroughRelay : public ::testing::Test {
protected:
    struct Player {
        DirectListener seen;
        std::unique_ptr<LB::Client> client;
        P::Puncher* puncher() { return client->getPuncherClient().getPuncher(); }
        int state(int player) {
            const auto* c = puncher() ? puncher()->findConnection(player) : nullptr;
            return c ? c->state : -1;
        }
    };

    void SetUp() override {
        saved_ = P::getStunServers();
        P::Puncher::resetBindingRequestTime();
        RelayKit::Server::RelayServerConfig c;
        c.namePort = c.masterPort = c.gamePort = 0;
        c.tcp = false;
        c.appId = "skarnveld";
        c.logLevel = 0;
        c.regions = {"us"};
        server = std::make_unique<RelayKit::Server::RelayServer>(c);
        std::string error;
        ASSERT_TRUE(server->open(error)) << error;
        ASSERT_TRUE(stun.open("127.0.0.1", 0, error)) << error;
        const sockaddr_in at = P::stunEndpoint("127.0.0.1", stun.port());
        P::setStunServers({at, at, at});
    }
    void TearDown() override {
        players.clear();
        server.reset();
        P::setStunServers(saved_);
        P::Puncher::resetBindingRequestTime();
    }
    Player& join(const char* name) {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        p.client = std::make_unique<LB::Client>(p.seen, "skarnveld", "1.0");
        p.client->setLogLevel(RC::DebugLevel::INFO);
        const std::string address = "127.0.0.1:" + std::to_string(server->ports().name);
        EXPECT_TRUE(p.client->connect(LB::AuthenticationValues().setUserID(name), name, address.c_str()));
        EXPECT_TRUE(until([&] { return p.client->getState() == CS::InLobby; }));
        return p;
    }
    Player& enter(const char* name, const char* room, bool create, RC::nByte directMode) {
        Player& p = join(name);
        if (create)
            EXPECT_TRUE(p.client->opCreateRoom(room, LB::RoomOptions().setDirectMode(directMode)));
        else
            EXPECT_TRUE(p.client->opJoinRoom(room));
        EXPECT_TRUE(until([&] { return p.client->getState() == CS::InRoom; }));
        return p;
    }
    // Steps the clock 2 ms a turn, servicing the server, the STUN answer
    // and every client, until `done` or ten seconds of the wall clock.
    template <class Done>
    bool until(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            clock.step(2);
            server->serviceOnce(0);
            stun.serviceOnce(0);
            for (auto& p : players) p->client->service();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    RelayFakeClock clock;
    std::unique_ptr<RelayKit::Server::RelayServer> server;
    RelayKit::Server::StunResponder stun;
    std::vector<std::unique_ptr<Player>> players;

private:
    P::StunServers saved_{};
};

TEST_F(PunchThroughRelay, DirectModeOneJoinerIsPunched) {
    Player& a = enter("A", "d1", true, 1);
    ASSERT_NE(a.puncher(), nullptr) << "set up on the direct-mode create";
    EXPECT_TRUE(a.seen.hasLine(RC::DebugLevel::INFO, "Puncher init OK"));
    Player& b = enter("B", "d1", false, 1);
    ASSERT_NE(b.puncher(), nullptr);
    ASSERT_TRUE(until([&] { return a.state(2) == State::ESTABLISHED && b.state(1) == State::ESTABLISHED; }))
        << a.state(2) << " " << b.state(1);
    EXPECT_TRUE(a.seen.hasLine(RC::DebugLevel::INFO, "player 2 connection ESTABLISHED 127.0.0.1:"));
    EXPECT_TRUE(a.seen.hasLine(RC::DebugLevel::INFO, "Player 2 Direct rtt: "));
    EXPECT_TRUE(b.seen.hasLine(RC::DebugLevel::INFO, "answer sent to player 1"));
    // B answered: its local IP is its external IP.
    EXPECT_EQ(b.puncher()->findConnection(1)->switchAfter, 0);
    EXPECT_EQ(a.puncher()->findConnection(2)->switchAfter, 5);

    EXPECT_FALSE(a.client->getPuncherClient().startPunch(2));
    EXPECT_TRUE(a.seen.hasLine(RC::DebugLevel::ERRORS, " player 2 connection is in wrong state 3"));
    EXPECT_TRUE(a.seen.hasLine(RC::DebugLevel::ERRORS, "punch start failed with player 2"));

    // User data through the relay: event 220 to the one player, one value
    // decoded.
    RC::Serializer value;
    value.push(RC::ValueObject<int>(7));
    std::vector<uint8_t> message{3};
    message.insert(message.end(), value.getData(), value.getData() + value.getSize());
    RC::RelayVector<int> to;
    to.append(1);
    EXPECT_FALSE(b.client->getPuncherClient().sendRelay({}, to)) << "an empty message";
    ASSERT_TRUE(b.client->getPuncherClient().sendRelay(message, to));
    ASSERT_TRUE(until([&] { return !a.seen.direct.empty(); }));
    EXPECT_EQ(a.seen.direct, std::vector<std::string>{"i7 2 relayed"});

    // The same datagram from an address of no connection: sender 0.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = a.puncher()->socket()->getLocalAddress();
    ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    ::close(fd);
    ASSERT_TRUE(until([&] { return a.seen.direct.size() == 2; }));
    EXPECT_EQ(a.seen.direct[1], "i7 0 direct");
}

// Mode 2: only the master punches joiners; when it leaves, the others
// punch the new master.
TEST_F(PunchThroughRelay, DirectModeTwoPunchesTheMaster) {
    Player& a = enter("A", "d2", true, 2);
    Player& b = enter("B", "d2", false, 2);
    Player& c = enter("C", "d2", false, 2);
    ASSERT_TRUE(until([&] { return a.state(2) == State::ESTABLISHED && a.state(3) == State::ESTABLISHED; }));
    EXPECT_EQ(b.state(3), -1) << "no punch between two who are not the master";
    EXPECT_EQ(c.state(2), -1);

    ASSERT_TRUE(a.client->opLeaveRoom());
    ASSERT_TRUE(until([&] { return c.state(2) == State::ESTABLISHED && b.state(3) == State::ESTABLISHED; }))
        << c.state(2) << " " << b.state(3);
    EXPECT_TRUE(c.seen.hasLine(RC::DebugLevel::INFO, "sending offer to player 2"));
    EXPECT_FALSE(b.seen.hasLine(RC::DebugLevel::INFO, "sending offer to player 3")) << "the new master waits";
}

// The relay channel: event 220, reliable, the bytes as they are, the
// default options but for the one target.
TEST(PuncherClientRelay, SendsEvent220ToThePlayer) {
    struct Raise {
        bool reliable;
        std::vector<uint8_t> bytes;
        int code;
        std::vector<int> targets;
        int channel, caching, receivers;
    };
    class RaiseRecorder : public LB::Client {
    public:
        explicit RaiseRecorder(LB::Listener& listener) : Client(listener, "app", "1.0") {}
        bool opRaiseEvent(bool reliable, const RC::nByte* data, int size, RC::nByte code,
                          const LB::RaiseEventOptions& options) override {
            std::vector<int> targets(options.getTargetPlayers(), options.getTargetPlayers() + options.getNumTargetPlayers());
            raised.push_back({reliable, std::vector<uint8_t>(data, data + size), code, targets, options.getChannelID(),
                              options.getEventCaching(), options.getReceiverGroup()});
            return true;
        }
        std::vector<Raise> raised;
    };
    DirectListener seen;
    RaiseRecorder client(seen);
    LB::Internal::PuncherClient puncherClient(&client, &seen, client.getLogger());
    RC::RelayVector<int> to;
    to.append(4);
    ASSERT_TRUE(puncherClient.sendRelay({0, 12, 0, 8}, to));
    ASSERT_EQ(client.raised.size(), 1u);
    const Raise& r = client.raised[0];
    EXPECT_TRUE(r.reliable);
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0, 12, 0, 8}));
    EXPECT_EQ(r.code, 220);
    EXPECT_EQ(r.targets, std::vector<int>{4});
    EXPECT_EQ(r.channel + r.caching + r.receivers, 0);
    EXPECT_EQ(puncherClient.getLocalID(), client.getLocalPlayer().getNumber());

    // User data that holds no value reaches no listener.
    client.setLogLevel(RC::DebugLevel::ERRORS);
    puncherClient.onReceive({0xFF, 1, 2}, 2, true);
    puncherClient.onReceive({}, 2, false);
    EXPECT_TRUE(seen.direct.empty());
    EXPECT_TRUE(seen.hasLine(RC::DebugLevel::ERRORS, "user data from player 2 holds no value"));
}

// No direct mode: no puncher, and a punch is refused.
TEST_F(PunchThroughRelay, NoDirectModeNoPuncher) {
    Player& a = enter("A", "n1", true, 0);
    EXPECT_EQ(a.puncher(), nullptr);
    EXPECT_FALSE(a.client->getPuncherClient().startPunch(2));
    EXPECT_TRUE(a.seen.hasLine(RC::DebugLevel::ERRORS, "startPunch: puncher is not initialized"));
    EXPECT_FALSE(a.client->getPuncherClient().processRelayPackage({3, 0x2A}, 2));
}

}  // namespace puncher_client_test
