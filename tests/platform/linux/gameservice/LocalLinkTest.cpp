// Nearby sessions over loopback: the checked wire format, discovery, the
// connection request, reliable and unreliable delivery, disconnects and
// silence, the loopback-only default and hostile peers.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/os/Clock.h"
#include "platform/linux/gameservice/LocalLink.h"
#include "platform/linux/gameservice/LocalLinkWire.h"
#include "platform/linux/gameservice/LinkTestPorts.h"

namespace keld::linux_platform {
namespace {

namespace wire = link_wire;

struct LinkRecorder : LocalLinkListener {
    std::vector<std::string> states;  // "peer state"
    std::vector<std::string> data;    // "peer:bytes"
    void onLinkPeerState(const std::string& peer, const std::string&, int state) override {
        states.push_back(peer + " " + std::to_string(state));
    }
    void onLinkData(const std::string& peer, const uint8_t* bytes, size_t length) override {
        data.push_back(peer + ":" + std::string(reinterpret_cast<const char*>(bytes), length));
    }
    void onLinkConnectFailed(const std::string& peer) override { states.push_back(peer + " failed"); }
    bool has(const std::string& peer, int state) const {
        for (const std::string& s : states) {
            if (s == peer + " " + std::to_string(state)) return true;
        }
        return false;
    }
};

std::string addressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A raw TCP client, to play a peer that breaks the rules.
struct RawPeer {
    int fd = -1;
    explicit RawPeer(uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ~RawPeer() { ::close(fd); }
    void write(const std::vector<uint8_t>& bytes) const { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // True once the other side has closed (bounded).
    bool closedByOther() const {
        timeval wait{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char byte;
        for (;;) {
            const ssize_t got = ::recv(fd, &byte, 1, 0);
            if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
            if (got < 0) return false;
        }
    }
};

class LocalLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        setProcessClock(&clock);
        settings.port = freeLoopbackUdpPort();
    }
    void TearDown() override {
        host.reset();
        client.reset();
        setProcessClock(nullptr);
    }

    // Services both links (the fake clock a millisecond a round) until the
    // condition holds; a bounded number of rounds.
    template <class Condition>
    bool pump(Condition condition, int rounds = 2000) {
        for (int i = 0; i < rounds; ++i) {
            if (host) host->service();
            if (client) client->service();
            if (condition()) return true;
            clock.advance(0.001);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    // Host and client, connected; the client's recorder shows the host 3.
    void connect() {
        host = std::make_unique<LocalLink>(settings, &hostSeen);
        client = std::make_unique<LocalLink>(settings, &clientSeen);
        ASSERT_TRUE(host->start(LocalLink::Mode::Server, "skarnveld1.0", "Host"));
        ASSERT_TRUE(client->start(LocalLink::Mode::Client, "skarnveld1.0", "Client"));
        ASSERT_TRUE(pump([&] { return clientSeen.has(host->peerId(), 1); }));
        ASSERT_TRUE(client->connectToPeer(host->peerId(), 0));
        ASSERT_TRUE(pump([&] { return hostSeen.has(client->peerId(), 5); }));
        host->acceptPeer(client->peerId());
        ASSERT_TRUE(pump([&] { return clientSeen.has(host->peerId(), 3); }));
        ASSERT_TRUE(hostSeen.has(client->peerId(), 3));
    }

    FakeClock clock{1000.0};
    LocalLink::Settings settings;
    LinkRecorder hostSeen;
    LinkRecorder clientSeen;
    std::unique_ptr<LocalLink> host;
    std::unique_ptr<LocalLink> client;
};

TEST(LocalLinkWire, AnnouncementsRoundTripAndEveryCutIsRefused) {
    const wire::Announcement sent{"game1", "00ab", "Ann", true, 4000, 4001};
    const std::vector<uint8_t> bytes = wire::encodeAnnouncement(sent);
    wire::Datagram read;
    ASSERT_TRUE(wire::decodeDatagram(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.type, wire::kAnnouncement);
    EXPECT_EQ(read.announcement.sessionId, "game1");
    EXPECT_EQ(read.announcement.peerId, "00ab");
    EXPECT_EQ(read.announcement.name, "Ann");
    EXPECT_TRUE(read.announcement.takesConnections);
    EXPECT_EQ(read.announcement.udpPort, 4000);
    EXPECT_EQ(read.announcement.tcpPort, 4001);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        wire::Datagram partial;
        EXPECT_FALSE(wire::decodeDatagram(bytes.data(), cut, partial)) << cut;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(wire::decodeDatagram(longer.data(), longer.size(), read));
}

TEST(LocalLinkWire, MalformedDatagramsAreRefused) {
    const std::vector<uint8_t> good = wire::encodeAnnouncement({"g", "p1", "n", false, 1, 2});
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Offsets: magic 0-3, type 4, session length 5, "g" 6, peer length 7,
    // "p1" 8-9, name length 10, "n" 11, flags 12, ports 13-16.
    const Case cases[] = {
        {"magic", 0, 'X'},         {"unknown type", 4, 3},     {"session past the end", 5, 200},
        {"peer length past", 7, 40}, {"empty peer", 7, 0},     {"space in the peer id", 8, ' '},
        {"unknown flag", 12, 2},   {"udp port zero", 14, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        if (c.at == 14) bad[13] = 0;
        wire::Datagram read;
        EXPECT_FALSE(wire::decodeDatagram(bad.data(), bad.size(), read)) << c.what;
    }
    const std::string longId(wire::kMaxPeerIdLength + 1, 'a');
    EXPECT_TRUE(wire::encodeAnnouncement({"g", longId, "n", false, 1, 2}).empty());
    const std::vector<uint8_t> payload(wire::kMaxUnreliablePayload + 1, 7);
    EXPECT_TRUE(wire::encodeData("g", "p1", payload.data(), payload.size()).empty());
    std::vector<uint8_t> data = wire::encodeData("g", "p1", payload.data(), payload.size() - 1);
    wire::Datagram read;
    ASSERT_TRUE(wire::decodeDatagram(data.data(), data.size(), read));
    EXPECT_EQ(read.payloadLength, wire::kMaxUnreliablePayload);
    data.push_back(1);
    EXPECT_FALSE(wire::decodeDatagram(data.data(), data.size(), read));
}

// A text whose length byte is within its limit but past the bytes left: each
// datagram sits in a heap block of exactly its size, so a read past it is
// reported (a longer buffer behind the cut would hide it).
TEST(LocalLinkWire, ATextLongerThanTheBytesLeftIsRefusedWithoutReadingPast) {
    const std::vector<uint8_t> announcement = wire::encodeAnnouncement({"game1", "00ab", "Ann", true, 4000, 4001});
    const uint8_t payload[] = {1, 2, 3};
    const std::vector<uint8_t> data = wire::encodeData("game1", "00ab", payload, sizeof payload);
    // The offset of the last text's length byte (name; peer id) and the
    // first byte after that text.
    const struct {
        const char* what;
        const std::vector<uint8_t>& whole;
        size_t textsEnd;
    } rows[] = {{"announcement", announcement, 5 + 6 + 5 + 4}, {"data", data, 5 + 6 + 5}};
    for (const auto& row : rows) {
        for (size_t cut = 0; cut < row.textsEnd; ++cut) {
            std::unique_ptr<uint8_t[]> exact(new uint8_t[cut == 0 ? 1 : cut]);
            std::copy(row.whole.begin(), row.whole.begin() + static_cast<std::ptrdiff_t>(cut), exact.get());
            wire::Datagram read;
            EXPECT_FALSE(wire::decodeDatagram(exact.get(), cut, read)) << row.what << " cut at " << cut;
        }
    }
    // Lengths within each field's limit, claiming more than the datagram holds.
    const std::vector<std::vector<uint8_t>> claims = {
        {'K', 'L', 'L', '1', wire::kData, 12, 's', 'k', 'a', 'r', 'n'},
        {'K', 'L', 'L', '1', wire::kData, 1, 'g', 2, 'p'},
        {'K', 'L', 'L', '1', wire::kAnnouncement, 2, 'g', '1', 32},
        {'K', 'L', 'L', '1', wire::kAnnouncement, 1, 'g', 1, 'p', 96, 'n', 'a'},
    };
    for (const std::vector<uint8_t>& claim : claims) {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[claim.size()]);
        std::copy(claim.begin(), claim.end(), exact.get());
        wire::Datagram read;
        EXPECT_FALSE(wire::decodeDatagram(exact.get(), claim.size(), read)) << claim.size() << " bytes";
    }
}

TEST(LocalLinkWire, FramesAreCutWhereverTheStreamSplitsAndOversizeBreaksIt) {
    std::vector<uint8_t> stream;
    const std::vector<uint8_t> big(wire::kMaxMessage, 0x5a);
    ASSERT_TRUE(wire::appendFrame(stream, wire::kMessage, big.data(), big.size()));
    ASSERT_TRUE(wire::appendFrame(stream, wire::kAccept, nullptr, 0));
    EXPECT_FALSE(wire::appendFrame(stream, wire::kMessage, big.data(), big.size() + 1));
    wire::FrameReader reader;
    std::vector<wire::FrameReader::Frame> frames;
    for (size_t at = 0; at < stream.size(); at += 997) {
        ASSERT_TRUE(reader.feed(stream.data() + at, std::min<size_t>(997, stream.size() - at)));
        wire::FrameReader::Frame frame;
        while (reader.next(frame)) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].body, big);
    EXPECT_EQ(frames[1].type, wire::kAccept);
    EXPECT_EQ(reader.buffered(), 0u);

    for (uint32_t length : {0u, uint32_t(wire::kMaxFrameLength + 1), 0xffffffffu}) {
        wire::FrameReader broken;
        const uint8_t header[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
        EXPECT_FALSE(broken.feed(header, 4)) << length;
        EXPECT_TRUE(broken.broken());
    }
}

TEST(LocalLinkWire, HelloNeedsEveryFieldAndNothingMore) {
    const std::vector<uint8_t> body = wire::encodeHello({"g", "p1", "Bo", 9});
    wire::Hello hello;
    ASSERT_TRUE(wire::decodeHello(body.data(), body.size(), hello));
    EXPECT_EQ(hello.peerId, "p1");
    EXPECT_EQ(hello.udpPort, 9);
    for (size_t cut = 0; cut < body.size(); ++cut) EXPECT_FALSE(wire::decodeHello(body.data(), cut, hello)) << cut;
    std::vector<uint8_t> longer = body;
    longer.push_back(0);
    EXPECT_FALSE(wire::decodeHello(longer.data(), longer.size(), hello));
}

TEST_F(LocalLinkTest, HostAndClientConnectAndExchangeInOrderThenTheHostQuits) {
    connect();
    const std::string hostId = host->peerId();
    const std::string clientId = client->peerId();
    for (int i = 0; i < 100; ++i) {
        const std::vector<uint8_t> message = bytesOf("m" + std::to_string(i));
        ASSERT_TRUE(client->send({hostId}, message.data(), message.size(), true));
    }
    ASSERT_TRUE(pump([&] { return hostSeen.data.size() >= 100; }));
    pump([] { return false; }, 20);
    ASSERT_EQ(hostSeen.data.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(hostSeen.data[size_t(i)], clientId + ":m" + std::to_string(i));

    const std::vector<uint8_t> quick = bytesOf("fast");
    ASSERT_TRUE(host->sendToAll(quick.data(), quick.size(), false));
    ASSERT_TRUE(pump([&] { return !clientSeen.data.empty(); }));
    EXPECT_EQ(clientSeen.data[0], hostId + ":fast");

    // A reliable message as large as any, and one past it refused.
    const std::vector<uint8_t> big(wire::kMaxMessage, 0x33);
    ASSERT_TRUE(host->send({clientId}, big.data(), big.size(), true));
    EXPECT_FALSE(host->send({clientId}, big.data(), big.size() + 1, true));
    ASSERT_TRUE(pump([&] { return clientSeen.data.size() == 2; }));
    EXPECT_EQ(clientSeen.data[1].size(), clientId.size() + 1 + wire::kMaxMessage);

    host.reset();
    ASSERT_TRUE(pump([&] { return clientSeen.has(hostId, 4); }));
    EXPECT_FALSE(client->isConnected(hostId));
    EXPECT_FALSE(clientSeen.has(hostId, 2));
    clock.advance(LocalLink::kSilentSeconds + 0.1);
    client->service();
    EXPECT_TRUE(clientSeen.has(hostId, 2));
}

TEST_F(LocalLinkTest, ADeclinedRequestFailsTheClientsConnection) {
    host = std::make_unique<LocalLink>(settings, &hostSeen);
    client = std::make_unique<LocalLink>(settings, &clientSeen);
    ASSERT_TRUE(host->start(LocalLink::Mode::Server, "s", "Host"));
    ASSERT_TRUE(client->start(LocalLink::Mode::Client, "s", "Client"));
    ASSERT_TRUE(pump([&] { return clientSeen.has(host->peerId(), 1); }));
    ASSERT_TRUE(client->connectToPeer(host->peerId(), 0));
    ASSERT_TRUE(pump([&] { return hostSeen.has(client->peerId(), 5); }));
    host->declinePeer(client->peerId());
    ASSERT_TRUE(pump([&] { return !clientSeen.states.empty() && clientSeen.states.back() == host->peerId() + " failed"; }));
    EXPECT_FALSE(clientSeen.has(host->peerId(), 3));
    EXPECT_EQ(hostSeen.states, std::vector<std::string>{client->peerId() + " 5"});
}

TEST_F(LocalLinkTest, OtherSessionsAndClosedHostsAreNotOffered) {
    host = std::make_unique<LocalLink>(settings, &hostSeen);
    client = std::make_unique<LocalLink>(settings, &clientSeen);
    ASSERT_TRUE(host->start(LocalLink::Mode::Server, "other-game", "Host"));
    ASSERT_TRUE(client->start(LocalLink::Mode::Client, "s", "Client"));
    pump([] { return false; }, 50);
    EXPECT_TRUE(clientSeen.states.empty());
    EXPECT_FALSE(client->connectToPeer(host->peerId(), 0));

    ASSERT_TRUE(host->start(LocalLink::Mode::Server, "s", "Host"));
    ASSERT_TRUE(pump([&] { return clientSeen.has(host->peerId(), 1); }));
    host->setAvailable(false);
    ASSERT_TRUE(pump([&] { return clientSeen.has(host->peerId(), 2); }));
}

TEST_F(LocalLinkTest, ByDefaultNothingIsBoundOrSentOffTheLoopback) {
    std::vector<std::string> sentTo;
    settings.sender = [&](const sockaddr_in& to, const uint8_t*, size_t) {
        sentTo.push_back(addressText(to) + ":" + std::to_string(ntohs(to.sin_port)));
        return true;
    };
    settings.interfaces = [] { return std::vector<LocalLinkInterface>{{"eth9", true, false, "10.1.255.255"}}; };
    LocalLink link(settings, nullptr);
    ASSERT_TRUE(link.start(LocalLink::Mode::Peer, "s", "Me"));
    link.service();
    EXPECT_EQ(sentTo, std::vector<std::string>{"127.255.255.255:" + std::to_string(settings.port)});
    const std::vector<sockaddr_in> bound = link.boundAddresses();
    ASSERT_EQ(bound.size(), 3u);
    for (const sockaddr_in& address : bound) EXPECT_EQ(addressText(address).rfind("127.", 0), 0u) << addressText(address);
}

TEST_F(LocalLinkTest, OnTheLocalNetworkEachUpInterfaceBroadcastIsAnnouncedTo) {
    std::vector<std::string> sentTo;
    settings.localNetwork = true;
    settings.sender = [&](const sockaddr_in& to, const uint8_t*, size_t) {
        sentTo.push_back(addressText(to));
        return true;
    };
    settings.interfaces = [] {
        return std::vector<LocalLinkInterface>{
            {"lo", true, true, ""},
            {"eth0", true, false, "192.168.1.255"},
            {"eth1", false, false, "10.0.0.255"},   // down
            {"tun0", true, false, ""},              // no broadcast
            {"eth2", true, false, "172.16.255.255"},
            {"eth3", true, false, "192.168.1.255"},  // the same network again
        };
    };
    LocalLink link(settings, nullptr);
    ASSERT_TRUE(link.start(LocalLink::Mode::Server, "s", "Me"));
    link.service();
    EXPECT_EQ(sentTo, (std::vector<std::string>{"127.255.255.255", "192.168.1.255", "172.16.255.255"}));
    for (const sockaddr_in& address : link.boundAddresses()) EXPECT_EQ(addressText(address), "0.0.0.0");
    // A second a later, once more.
    clock.advance(LocalLink::kAnnounceSeconds);
    link.service();
    EXPECT_EQ(sentTo.size(), 6u);
}

TEST_F(LocalLinkTest, APeerNotAcceptedDeliversNothingAndAnOversizeFrameClosesIt) {
    host = std::make_unique<LocalLink>(settings, &hostSeen);
    ASSERT_TRUE(host->start(LocalLink::Mode::Server, "s", "Host"));
    // Bound in the order UDP, TCP, announcements.
    const uint16_t tcpPort = ntohs(host->boundAddresses()[1].sin_port);
    RawPeer raw(tcpPort);
    std::vector<uint8_t> stream;
    const std::vector<uint8_t> hello = wire::encodeHello({"s", "rawpeer", "Raw", 9});
    wire::appendFrame(stream, wire::kHello, hello.data(), hello.size());
    const std::vector<uint8_t> early = bytesOf("too soon");
    wire::appendFrame(stream, wire::kMessage, early.data(), early.size());
    raw.write(stream);
    ASSERT_TRUE(pump([&] { return hostSeen.has("rawpeer", 5); }));
    pump([] { return false; }, 20);
    EXPECT_TRUE(hostSeen.data.empty());

    host->acceptPeer("rawpeer");
    const uint32_t tooLong = wire::kMaxFrameLength + 1;
    raw.write({uint8_t(tooLong >> 24), uint8_t(tooLong >> 16), uint8_t(tooLong >> 8), uint8_t(tooLong), wire::kMessage});
    ASSERT_TRUE(pump([&] { return hostSeen.has("rawpeer", 4); }));
    EXPECT_TRUE(hostSeen.data.empty());
    EXPECT_TRUE(raw.closedByOther());
}

TEST_F(LocalLinkTest, UnreliableDatagramsCountOnlyFromAConnectedPeersAddress) {
    connect();
    const std::string clientId = client->peerId();
    const uint16_t hostUdp = ntohs(host->boundAddresses()[0].sin_port);
    const int stranger = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(hostUdp);
    const uint8_t payload[] = {'x'};
    // The connected client's id from another port, an unknown peer, another session.
    for (const auto& [session, peer] : std::vector<std::pair<std::string, std::string>>{
             {"skarnveld1.0", clientId}, {"skarnveld1.0", "nobody"}, {"elsewhere", clientId}}) {
        const std::vector<uint8_t> datagram = wire::encodeData(session, peer, payload, 1);
        ::sendto(stranger, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    const std::vector<uint8_t> junk(3000, 0xee);
    ::sendto(stranger, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ASSERT_TRUE(pump([&] { return host->dropped() >= 4; }));
    ::close(stranger);
    EXPECT_TRUE(hostSeen.data.empty());
    const std::vector<uint8_t> real = bytesOf("real");
    ASSERT_TRUE(client->sendToAll(real.data(), real.size(), false));
    ASSERT_TRUE(pump([&] { return !hostSeen.data.empty(); }));
    EXPECT_EQ(hostSeen.data, std::vector<std::string>{clientId + ":real"});
}

TEST_F(LocalLinkTest, AHostClosingItsSessionIsNotLostToThoseConnected) {
    connect();
    host->setAvailable(false);
    const uint8_t byte = 7;
    ASSERT_TRUE(host->sendToAll(&byte, 1, true));
    ASSERT_TRUE(pump([&] { return !clientSeen.data.empty(); }));
    pump([] { return false; }, 50);
    clock.advance(LocalLink::kSilentSeconds + 0.1);
    client->service();
    EXPECT_FALSE(clientSeen.has(host->peerId(), 2));
    EXPECT_TRUE(client->isConnected(host->peerId()));
    // A newcomer is not offered the closed session.
    LinkRecorder lateSeen;
    LocalLink late(settings, &lateSeen);
    ASSERT_TRUE(late.start(LocalLink::Mode::Client, "skarnveld1.0", "Late"));
    clock.advance(LocalLink::kAnnounceSeconds);
    pump([&] {
        late.service();
        return false;
    }, 30);
    EXPECT_TRUE(lateSeen.states.empty());
}

TEST_F(LocalLinkTest, AConnectedHostThatFallsSilentIsNotReportedGone) {
    // The host's announcements go out through a socket of the test, which
    // can stop them.
    bool muted = false;
    const int announcer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(announcer, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    settings.sender = [&](const sockaddr_in& to, const uint8_t* bytes, size_t length) {
        if (muted) return true;
        return ::sendto(announcer, bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
    };
    connect();
    muted = true;
    clock.advance(LocalLink::kSilentSeconds + 0.1);
    client->service();
    EXPECT_FALSE(clientSeen.has(host->peerId(), 2));
    EXPECT_TRUE(client->isConnected(host->peerId()));
    host.reset();
    client.reset();
    ::close(announcer);
}

TEST_F(LocalLinkTest, DisconnectingAPeerReportsItOnBothSides) {
    connect();
    host->disconnectPeer(client->peerId());
    ASSERT_TRUE(pump([&] { return hostSeen.has(client->peerId(), 4) && clientSeen.has(host->peerId(), 4); }));
    const uint8_t byte = 1;
    EXPECT_FALSE(host->send({client->peerId()}, &byte, 1, true));
    EXPECT_TRUE(host->connectedPeers().empty());
}

}  // namespace
}  // namespace keld::linux_platform
