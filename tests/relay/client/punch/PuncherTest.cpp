// The puncher on real loopback sockets, its relay played by the test and
// its time on a fake clock: the message table of processPackage, a punch
// between two punchers, crossing offers, a peer that never answers, and
// binding responses, pings and pongs from strangers.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay/client/punch/Puncher.h"
#include "relay/client/punch/StunServers.h"
#include "relay/server/StunResponder.h"
#include "relay/support/RelayFakeClock.h"
#include "relay/support/RelayLogCapture.h"
#include "relay/support/SocketFixtures.h"

namespace puncher_test {

namespace RC = RelayKit::Common;
namespace P = RelayKit::Transport::Punchthrough;
namespace PI = RelayKit::Transport::Internal::Punchthrough;
namespace Stun = P::Stun;
using Bytes = std::vector<uint8_t>;
namespace State = PI::PunchState;

// One side of a punch: its puncher, the relay messages it sends (taken by
// the test) and the user data it hands on.
struct Side : P::RelayClient, P::PunchListener {
    explicit Side(int player) : number(player), logger(RC::DebugLevel::ALL), log(logger) {
        puncher = std::make_unique<P::Puncher>(this, logger);
    }
    int getLocalID() override { return number; }
    bool sendRelay(const Bytes& message, const RC::RelayVector<int>& players) override {
        if (relayFails || players.getSize() != 1) return false;
        outbox.emplace_back(message, players[0]);
        return true;
    }
    void onReceive(const Bytes& bytes, int sender, bool relayed) override {
        received.push_back({bytes, sender, relayed});
    }
    bool logged(int level, const std::wstring& text) const { return log.has(level, text); }
    int state(int player) const {
        const PI::PunchConn* c = puncher->findConnection(player);
        return c ? c->state : -1;
    }
    const PI::PunchConn& connection(int player) const { return *puncher->findConnection(player); }
    sockaddr_in address() const { return puncher->socket()->getLocalAddress(); }
    // Relay messages of `type` sent so far (delivered or not).
    int sent(uint16_t type) const {
        int n = 0;
        for (const auto& m : history)
            if (m.size() >= 2 && ((m[0] << 8) | m[1]) == type) ++n;
        return n;
    }

    struct Received {
        Bytes bytes;
        int sender;
        bool relayed;
    };
    int number;
    RC::Logger logger;
    RelayLogCapture log;
    std::unique_ptr<P::Puncher> puncher;
    std::vector<std::pair<Bytes, int>> outbox;
    std::vector<Bytes> history;
    std::vector<Received> received;
    bool relayFails = false;
    bool serviced = true;
};

// A plain UDP socket on 127.0.0.1 the test sends from and reads.
class Socket {
public:
    Socket() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof address_;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    const sockaddr_in& address() const { return address_; }
    void send(const sockaddr_in& to, const Bytes& bytes) const {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // Everything waiting, after up to `waitMs` for the first datagram.
    std::vector<Bytes> read(int waitMs = 0) {
        std::vector<Bytes> got;
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0) return got;
        for (;;) {
            uint8_t buffer[2048];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0) break;
            got.emplace_back(buffer, buffer + n);
        }
        return got;
    }
    Stun::Address stunAddress() const { return Stun::Address::fromIpv4(address_); }

private:
    int fd_ = -1;
    sockaddr_in address_{};
};

size_t countLines(const Side& s, const std::wstring& text) {
    size_t n = 0;
    for (const auto& line : s.log.lines) n += line.second.find(text) != std::wstring::npos;
    return n;
}

uint16_t typeOf(const Bytes& m) { return m.size() < 2 ? 0 : static_cast<uint16_t>((m[0] << 8) | m[1]); }

class PuncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = P::getStunServers();
        P::Puncher::resetBindingRequestTime();
        std::string error;
        ASSERT_TRUE(stun.open("127.0.0.1", 0, error)) << error;
        useStunServer(stun.port());
    }
    void TearDown() override {
        sides_.clear();
        P::setStunServers(saved_);
        P::Puncher::resetBindingRequestTime();
    }
    static void useStunServer(uint16_t port) {
        const sockaddr_in server = P::stunEndpoint("127.0.0.1", port);
        P::setStunServers({server, server, server});
    }
    Side& side(int player) {
        sides_.push_back(std::make_unique<Side>(player));
        EXPECT_TRUE(sides_.back()->puncher->init(sides_.back().get()));
        return *sides_.back();
    }
    Side* find(int player) {
        for (auto& s : sides_)
            if (s->number == player) return s.get();
        return nullptr;
    }
    // Relay messages go to the side they name, as the relay server would.
    void deliver() {
        if (holdRelay) return;
        for (auto& s : sides_) {
            auto outbox = std::move(s->outbox);
            s->outbox.clear();
            for (auto& [message, to] : outbox) {
                s->history.push_back(message);
                if (Side* target = find(to)) target->puncher->processPackage(message, true, std::nullopt, s->number);
            }
        }
    }
    // The clock moves `ms`, every serviced side runs a step, relay messages
    // are delivered and the STUN server answers.
    void step(uint32_t ms = 2) {
        clock.step(ms);
        for (auto& s : sides_)
            if (s->serviced) s->puncher->service();
        deliver();
        stun.serviceOnce(0);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Steps until `done`, at most `steps` times.
    template <class Done>
    bool until(Done done, int steps = 2000, uint32_t ms = 2) {
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            step(ms);
        }
        return done();
    }
    // `a` has offered to `player` (state 1), its OFFER kept from delivery.
    Bytes offered(Side& a, int player) {
        EXPECT_TRUE(a.puncher->startPunch(player));
        Bytes offer;
        for (int i = 0; i < 2000 && offer.empty(); ++i) {
            clock.step(2);
            a.puncher->service();
            stun.serviceOnce(0);
            if (!a.outbox.empty()) {
                offer = a.outbox.front().first;
                a.history.push_back(offer);
                a.outbox.clear();
            }
        }
        EXPECT_EQ(a.state(player), State::OFFER_SENT);
        return offer;
    }
    // An ANSWER of `player` naming the two sockets as its addresses.
    static Bytes answerFrom(int player, const Socket& internal, const Socket& external) {
        return Stun::Writer(Stun::MessageType::ANSWER, Stun::ANSWER_ID)
            .address(Stun::Attribute::LOCAL_ADDRESS, internal.stunAddress())
            .address(Stun::Attribute::MAPPED_ADDRESS, external.stunAddress())
            .player(player)
            .bytes();
    }
    static Bytes pingOrPong(uint16_t type, int player) {
        return Stun::Writer(type, Stun::FORWARD_ID).player(player).bytes();
    }

    RelayFakeClock clock;
    RelayKit::Server::StunResponder stun;
    bool holdRelay = false;

private:
    P::StunServers saved_{};
    std::vector<std::unique_ptr<Side>> sides_;
};

TEST_F(PuncherTest, PackagesByKind) {
    Side& a = side(1);
    RC::Serializer serializer;
    serializer.push(RC::ValueObject<int>(7));
    Bytes userData{3};
    userData.insert(userData.end(), serializer.getData(), serializer.getData() + serializer.getSize());
    const Bytes ping = Stun::Writer(Stun::MessageType::PING, Stun::FORWARD_ID).player(2).fingerprint().bytes();
    Bytes bitOff = ping;
    bitOff.back() ^= 1;
    Bytes lengthSix = pingOrPong(Stun::MessageType::PING, 2);
    lengthSix[3] = 6;
    // Unsigned: a signed one would fail its fingerprint.
    Bytes cookieZero = pingOrPong(Stun::MessageType::PING, 2);
    for (int i = 4; i < 8; ++i) cookieZero[i] = 0;
    const Bytes firstByteTwo{2, 0, 0, 0};
    const sockaddr_in stranger = P::stunEndpoint("127.0.0.1", 9);
    const struct {
        const char* name;
        Bytes bytes;
        bool relayed;
        bool taken;
        const wchar_t* error;
    } cases[] = {
        {"length field 6", lengthSix, true, false, L"Unknown message first byte 0"},
        // Taken as a ping of a player it has no connection with.
        {"fingerprint right", ping, true, true, L"Player 2 connection not found"},
        {"fingerprint one bit off", bitOff, true, false, L"Unknown message first byte 0"},
        {"magic cookie 0", cookieZero, true, true, L"Player 2 connection not found"},
        {"first byte 2", firstByteTwo, true, false, L"Unknown message first byte 2"},
        {"user data, relayed", userData, true, true, nullptr},
        {"user data, direct", userData, false, true, nullptr},
        {"empty", Bytes(), true, false, nullptr},
    };
    for (const auto& c : cases) {
        a.log.lines.clear();
        a.received.clear();
        const bool taken =
            a.puncher->processPackage(c.bytes, c.relayed, c.relayed ? std::nullopt : std::optional(stranger), 3);
        EXPECT_EQ(taken, c.taken) << c.name;
        if (c.error) EXPECT_TRUE(a.logged(RC::DebugLevel::ERRORS, c.error)) << c.name;
        if (c.bytes.size() > 1 && c.bytes[0] == 3) {
            ASSERT_EQ(a.received.size(), 1u) << c.name;
            EXPECT_EQ(a.received[0].bytes, Bytes(userData.begin() + 1, userData.end()));
            // Relayed: the relay's sender; direct from no connection: 0.
            EXPECT_EQ(a.received[0].sender, c.relayed ? 3 : 0) << c.name;
            EXPECT_EQ(a.received[0].relayed, c.relayed);
        } else {
            EXPECT_TRUE(a.received.empty()) << c.name;
        }
    }
    EXPECT_TRUE(a.puncher->connections().getSize() == 0) << "a ping makes no connection";
}

// A offers to B; B answers; both ping until a pong: both established. B,
// answering, pings its peer's external address after one ping (its local
// IP is the one the STUN server saw); A keeps five.
TEST_F(PuncherTest, PunchBetweenTwoPunchers) {
    Side& a = side(1);
    Side& b = side(2);
    ASSERT_TRUE(a.puncher->startPunch(2));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"sending offer to player 2 pending external address receival"));
    ASSERT_TRUE(until([&] { return a.state(2) == State::ESTABLISHED && b.state(1) == State::ESTABLISHED; }))
        << a.state(2) << " " << b.state(1);
    EXPECT_EQ(a.sent(Stun::MessageType::OFFER), 1);
    EXPECT_EQ(b.sent(Stun::MessageType::ANSWER), 1);
    EXPECT_EQ(a.sent(Stun::MessageType::ANSWER) + b.sent(Stun::MessageType::OFFER), 0);
    EXPECT_EQ(b.connection(1).switchAfter, 0);
    EXPECT_EQ(a.connection(2).switchAfter, 5);
    for (Side* s : {&a, &b}) {
        ASSERT_TRUE(s->puncher->externalKnown());
        const sockaddr_in external = *s->puncher->externalAddress();
        EXPECT_TRUE(PI::sameEndpoint(external, s->address())) << "the STUN server saw the socket's own address";
    }
    const std::wstring aPort = std::to_wstring(ntohs(b.address().sin_port));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"player 2 connection ESTABLISHED 127.0.0.1:" + aPort));
    EXPECT_TRUE(b.logged(RC::DebugLevel::INFO, L"player 1 connection ESTABLISHED"));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"Player 2 Direct rtt: "));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"Player 2 connection state 1 -> 2"));
    EXPECT_TRUE(b.logged(RC::DebugLevel::INFO, L"Player 1 connection state 0 -> 2"));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"offer sent to player 2"));
    EXPECT_TRUE(b.logged(RC::DebugLevel::INFO, L"answer sent to player 1"));

    // The punch runs: a second start is refused.
    EXPECT_FALSE(a.puncher->startPunch(2));
    EXPECT_TRUE(a.logged(RC::DebugLevel::ERRORS, L" player 2 connection is in wrong state 3"));
}

TEST_F(PuncherTest, CrossingOffersPunchWithoutAnAnswer) {
    Side& a = side(1);
    Side& b = side(2);
    ASSERT_TRUE(a.puncher->startPunch(2));
    ASSERT_TRUE(b.puncher->startPunch(1));
    // Both offer before either offer is delivered.
    holdRelay = true;
    ASSERT_TRUE(until([&] { return a.state(2) == State::OFFER_SENT && b.state(1) == State::OFFER_SENT; }));
    holdRelay = false;
    ASSERT_TRUE(until([&] { return a.state(2) == State::ESTABLISHED && b.state(1) == State::ESTABLISHED; }));
    EXPECT_EQ(a.sent(Stun::MessageType::OFFER), 1);
    EXPECT_EQ(b.sent(Stun::MessageType::OFFER), 1);
    EXPECT_EQ(a.sent(Stun::MessageType::ANSWER) + b.sent(Stun::MessageType::ANSWER), 0);
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"Player 2 connection state 1 -> 2"));
    EXPECT_TRUE(b.logged(RC::DebugLevel::INFO, L"Player 1 connection state 1 -> 2"));
}

TEST_F(PuncherTest, StartPunchWhileItRuns) {
    Side& a = side(1);
    ASSERT_TRUE(a.puncher->startPunch(2));
    EXPECT_FALSE(a.puncher->startPunch(2));
    EXPECT_TRUE(a.logged(RC::DebugLevel::ERRORS, L" player 2 connection is in wrong state 0"));
    // A failed relay send ends in 5, from where a punch starts again.
    a.relayFails = true;
    ASSERT_TRUE(until([&] { return a.state(2) == State::FAILED; }));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"offer send to player 2 failed"));
    EXPECT_TRUE(a.puncher->startPunch(2));
    EXPECT_EQ(a.state(2), State::NEW);
    EXPECT_EQ(a.puncher->connections().getSize(), 1u);
}

// Offers and answers count only when relayed from the player they name:
// otherwise anyone could point a player's punch at an address of theirs.
TEST_F(PuncherTest, OffersAndAnswersOnlyFromThePlayerTheyName) {
    Side& a = side(1);
    Socket internal, external;
    offered(a, 2);
    const sockaddr_in stranger = P::stunEndpoint("127.0.0.1", 9);
    const Bytes answer = answerFrom(2, internal, external);
    const Bytes offerOfFour = Stun::Writer(Stun::MessageType::OFFER, Stun::FORWARD_ID)
                      .address(Stun::Attribute::LOCAL_ADDRESS, internal.stunAddress())
                      .address(Stun::Attribute::MAPPED_ADDRESS, external.stunAddress())
                      .player(4)
                      .bytes();
    const struct {
        const char* name;
        const Bytes& bytes;
        bool relayed;
        int sender;
        const wchar_t* error;
    } dropped[] = {
        {"answer relayed from another player", answer, true, 3,
         L"ANSWER naming player 2 dropped: the relay's sender is player 3"},
        {"answer straight to the socket", answer, false, 0,
         L"ANSWER naming player 2 dropped: it came directly from 127.0.0.1:9"},
        {"offer relayed from another player", offerOfFour, true, 3,
         L"OFFER naming player 4 dropped: the relay's sender is player 3"},
        {"offer straight to the socket", offerOfFour, false, 0,
         L"OFFER naming player 4 dropped: it came directly from 127.0.0.1:9"},
    };
    for (const auto& c : dropped) {
        a.log.lines.clear();
        a.puncher->processPackage(c.bytes, c.relayed, c.relayed ? std::nullopt : std::optional(stranger), c.sender);
        EXPECT_TRUE(a.logged(RC::DebugLevel::ERRORS, c.error)) << c.name;
        EXPECT_EQ(a.state(2), State::OFFER_SENT) << c.name;
        EXPECT_EQ(a.puncher->connections().getSize(), 1u) << c.name << ": no connection for player 4";
    }
    ASSERT_TRUE(a.puncher->processPackage(answer, true, std::nullopt, 2));
    EXPECT_EQ(a.state(2), State::PUNCHING);
}

// The peer answers, then never pongs: five pings to its internal address
// 50 ms apart, six to its external one a second apart, then unreachable; a
// late pong is dropped.
TEST_F(PuncherTest, UnansweredPingsGiveUp) {
    Side& a = side(1);
    Socket internal, external;
    offered(a, 2);
    ASSERT_TRUE(a.puncher->processPackage(answerFrom(2, internal, external), true, std::nullopt, 2));
    ASSERT_EQ(a.state(2), State::PUNCHING);
    // When each ping went out, read from the connection after each step.
    std::vector<uint32_t> internalTimes, externalTimes;
    for (int i = 0; i < 800 && a.state(2) == State::PUNCHING; ++i) {
        const int count = a.connection(2).pingCount;
        const bool toExternal = a.connection(2).useExternal;
        step(10);
        if (a.connection(2).pingCount != count) (toExternal ? externalTimes : internalTimes).push_back(clock.nowMs());
    }
    EXPECT_EQ(a.state(2), State::UNREACHABLE);
    ASSERT_EQ(internalTimes.size(), 5u);
    ASSERT_EQ(externalTimes.size(), 6u);
    for (size_t i = 1; i < internalTimes.size(); ++i) EXPECT_EQ(internalTimes[i] - internalTimes[i - 1], 60u);
    for (size_t i = 1; i < externalTimes.size(); ++i) EXPECT_EQ(externalTimes[i] - externalTimes[i - 1], 1010u);
    // And where they arrived.
    EXPECT_EQ(internal.read(200).size(), 5u);
    EXPECT_EQ(external.read(200).size(), 6u);
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"Player 2 connection state 2 -> 4"));

    a.log.lines.clear();
    external.send(a.address(), pingOrPong(Stun::MessageType::PONG, 2));
    ASSERT_TRUE(until([&] { return a.logged(RC::DebugLevel::INFO, L"player 2 UNREACHABLE"); }, 200));
    EXPECT_EQ(a.state(2), State::UNREACHABLE);
    EXPECT_FALSE(a.logged(RC::DebugLevel::INFO, L"PONG from player 2"));
    // From 4 a punch starts again.
    EXPECT_TRUE(a.puncher->startPunch(2));
}

// Pongs count only from the address pinged; pings are answered only from
// the peer's addresses once they are known (before that, as asked).
TEST_F(PuncherTest, StrangersCannotSteerTheConnection) {
    Side& a = side(1);
    Socket internal, external, stranger;
    offered(a, 2);
    // In state 1 the peer's addresses are unknown: any ping gets its pong.
    stranger.send(a.address(), pingOrPong(Stun::MessageType::PING, 2));
    ASSERT_TRUE(until([&] { return a.logged(RC::DebugLevel::INFO, L"Sending PONG to player 2"); }, 200));
    auto got = stranger.read(1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], pingOrPong(Stun::MessageType::PONG, 1));

    ASSERT_TRUE(a.puncher->processPackage(answerFrom(2, internal, external), true, std::nullopt, 2));
    ASSERT_EQ(a.state(2), State::PUNCHING);
    a.log.lines.clear();
    stranger.send(a.address(), pingOrPong(Stun::MessageType::PING, 2));
    stranger.send(a.address(), pingOrPong(Stun::MessageType::PONG, 2));
    // A pong from the peer's external address while its internal one is
    // pinged: not the address pinged either.
    external.send(a.address(), pingOrPong(Stun::MessageType::PONG, 2));
    ASSERT_TRUE(until([&] {
        return a.logged(RC::DebugLevel::INFO, L"PONG for player 2 from 127.0.0.1:" +
                                                  std::to_wstring(ntohs(external.address().sin_port)) + L" dropped");
    }, 200));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"PING for player 2 from 127.0.0.1:" +
                                                   std::to_wstring(ntohs(stranger.address().sin_port)) + L" dropped"));
    EXPECT_EQ(a.state(2), State::PUNCHING);
    EXPECT_TRUE(stranger.read(20).empty()) << "no pong sent where a stranger asks";

    // User data from the peer's address before it is established: no
    // player named.
    internal.send(a.address(), Bytes{3, 0x2B});
    ASSERT_TRUE(until([&] { return !a.received.empty(); }, 200));
    EXPECT_EQ(a.received[0].sender, 0);
    a.received.clear();

    // The peer's own ping is answered, its pong from the pinged address
    // establishes the connection.
    internal.send(a.address(), pingOrPong(Stun::MessageType::PING, 2));
    internal.send(a.address(), pingOrPong(Stun::MessageType::PONG, 2));
    ASSERT_TRUE(until([&] { return a.state(2) == State::ESTABLISHED; }, 200));
    bool pong = false;
    for (const Bytes& m : internal.read(1000)) pong = pong || typeOf(m) == Stun::MessageType::PONG;
    EXPECT_TRUE(pong);

    // Direct user data from the established address names the player.
    internal.send(a.address(), Bytes{3, 0x2A});
    ASSERT_TRUE(until([&] { return !a.received.empty(); }, 200));
    EXPECT_EQ(a.received[0].sender, 2);
    EXPECT_FALSE(a.received[0].relayed);
}

// No STUN server answers: a binding request every 100 ms of the clock and
// no offer. Binding responses from a stranger or with another transaction
// id change nothing; our server's answer does.
TEST_F(PuncherTest, ExternalAddressOnlyFromTheStunServer) {
    UdpFixture silent(false, UdpFixture::SILENT);
    useStunServer(silent.port());
    Side& a = side(1);
    ASSERT_TRUE(a.puncher->startPunch(2));
    std::vector<uint32_t> times;
    for (int i = 0; i < 100; ++i) {
        const size_t before = countLines(a, L"External endpoint requested");
        step(10);
        if (countLines(a, L"External endpoint requested") != before) times.push_back(clock.nowMs());
    }
    // The first step only starts the pacing: 1,010; then 1,110 .. 1,910.
    ASSERT_EQ(times.size(), 9u);
    EXPECT_EQ(times[0], 1110u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 100u);
    size_t requests = 0;
    for (const auto& d : silent.pump(200)) {
        EXPECT_EQ(d, Stun::Writer(Stun::MessageType::BINDING_REQUEST, Stun::REQUEST_ID).bytes());
        ++requests;
    }
    EXPECT_EQ(requests, 9u);
    EXPECT_TRUE(a.outbox.empty() && a.history.empty()) << "no offer before the external address";
    EXPECT_EQ(a.state(2), State::NEW);

    const Stun::Address fake = Stun::Address::fromIpv4(P::stunEndpoint("192.0.2.9", 4444));
    auto response = [&](const Stun::TransactionId& id) {
        return Stun::Writer(Stun::MessageType::BINDING_RESPONSE, id)
            .address(Stun::Attribute::XOR_MAPPED_ADDRESS, fake, true)
            .fingerprint()
            .bytes();
    };
    Socket stranger;
    stranger.send(a.address(), response(Stun::REQUEST_ID));
    ASSERT_TRUE(silent.sendToPeer(response(Stun::FORWARD_ID)));
    // Relayed, it has no source at all.
    a.puncher->processPackage(response(Stun::REQUEST_ID), true, std::nullopt, 2);
    ASSERT_TRUE(until([&] { return countLines(a, L"dropped: not our STUN server's answer") == 3; }, 200));
    EXPECT_FALSE(a.puncher->externalKnown());
    EXPECT_FALSE(a.puncher->externalAddress());

    ASSERT_TRUE(silent.sendToPeer(response(Stun::REQUEST_ID)));
    ASSERT_TRUE(until([&] { return !a.outbox.empty() || !a.history.empty(); }, 200));
    ASSERT_TRUE(a.puncher->externalAddress());
    EXPECT_TRUE(PI::sameEndpoint(*a.puncher->externalAddress(), P::stunEndpoint("192.0.2.9", 4444)));
    EXPECT_TRUE(a.logged(RC::DebugLevel::INFO, L"External Address: 192.0.2.9:4444"));
    EXPECT_EQ(a.state(2), State::OFFER_SENT);
}

// A datagram longer than the receive buffer is dropped, not read cut; the
// next one is read in the same step.
TEST_F(PuncherTest, OversizedDatagramsAreDropped) {
    Side& a = side(1);
    Socket peer;
    Bytes large(1201, 0x11);
    large[0] = 3;
    peer.send(a.address(), large);
    peer.send(a.address(), Bytes(1200, 3));
    peer.send(a.address(), Bytes{3, 0x2A});
    ASSERT_TRUE(until([&] { return a.received.size() >= 2; }, 200));
    step();
    ASSERT_EQ(a.received.size(), 2u);
    EXPECT_EQ(a.received[0].bytes.size(), 1199u) << "1,200 bytes still fit";
    EXPECT_EQ(a.received[1].bytes, Bytes{0x2A});
    EXPECT_TRUE(a.logged(RC::DebugLevel::ERRORS, L"datagram of 1201 bytes dropped"));
}

}  // namespace puncher_test
