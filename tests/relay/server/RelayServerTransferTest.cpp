// What crosses our relay server: every request the client builds arrives
// with the command type, channel and encryption it was sent with; a large
// event comes whole; the region ping and the key exchange's refusals;
// two players through a lossy link get every event once and in order.

#include <gtest/gtest.h>

#include "relay/client/EventCode.h"
#include "relay/peer/RegionPing.h"
#include "relay/server/RawUdpSession.h"
#include "relay/server/ServerCodes.h"
#include "relay/server/ServerFixture.h"
#include "relay/support/LossyUdpProxy.h"

namespace relay_server_transfer {

using namespace relay_server_fixture;
namespace PC = LB::ParameterCode;
namespace Op = LB::OperationCode;
namespace W = RelayKit::Transport::Internal::UdpWire;

// Events each way through the lossy link; larger in a soak run.
constexpr int kLossyEvents = 100;

class RelayServerTransfer : public ServerTest {};

TEST_F(RelayServerTransfer, RequestsArriveAsTheyWereSent) {
    std::vector<RS::RelayServer::Request> seen;
    server.setRequestObserver([&](const RS::RelayServer::Request& r) { seen.push_back(r); });
    auto a = atMaster();
    auto b = atMaster();
    pair(*a, *b);
    ASSERT_EQ(a->keys(), 1048);
    seen.clear();
    struct Case {
        const char* what;
        RC::OperationRequest request;
        bool reliable;
        nByte channel;
        bool encrypt;
    };
    RC::Hashtable props;
    props.put("k", 1);
    const RC::RelayVector<nByte> groups;
    const Case cases[] = {
        {"unreliable event", LB::buildRaiseEvent(RC::ValueObject<int>(1), 1, LB::RaiseEventOptions()), false, 3, false},
        {"reliable event", LB::buildRaiseEvent(RC::ValueObject<int>(1), 1, LB::RaiseEventOptions()), true, 0, false},
        {"room properties", LB::buildSetRoomProperties(props, RC::Hashtable(), LB::WebFlags()), true, 0, false},
        {"player properties", LB::buildSetPlayerProperties(1, props, RC::Hashtable(), LB::WebFlags()), true, 1, false},
        {"groups", LB::buildChangeInterestGroups(&groups, &groups), true, 0, false},
        {"encrypted event", LB::buildRaiseEvent(RC::ValueObject<int>(1), 1, LB::RaiseEventOptions()), true, 2, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(a->peer().opCustom(c.request, c.reliable, c.channel, c.encrypt)) << c.what;
        ASSERT_TRUE(net.until([&] { return !seen.empty(); })) << c.what;
        EXPECT_EQ(seen.back().operation, c.request.operationCode()) << c.what;
        EXPECT_EQ(seen.back().commandType, c.reliable ? 6 : 7) << c.what;
        EXPECT_EQ(seen.back().channel, c.channel) << c.what;
        EXPECT_EQ(seen.back().encrypted, c.encrypt) << c.what;
        EXPECT_EQ(seen.back().role, RS::RoomService::Role::GameServer) << c.what;
        seen.clear();
    }
    // An encrypted request is answered encrypted: the peer reads it.
    const auto answer = a->request(LB::buildChangeInterestGroups(&groups, nullptr), true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode(), 0);
}

TEST_F(RelayServerTransfer, LargeEventArrivesWhole) {
    auto a = atMaster();
    auto b = atMaster();
    pair(*a, *b);
    std::vector<nByte> big(100 * 1024);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<nByte>(i * 7 + i / 251);
    ASSERT_TRUE(raise(*a, 5, RC::ValueObject<const nByte*>(big.data(), static_cast<int>(big.size()))));
    const auto got = b->nextEvent(5);
    ASSERT_TRUE(got);
    const RC::Object data = got->findParameter(PC::EVENT_DATA);
    ASSERT_EQ(data.getSize(), static_cast<int>(big.size()));
    EXPECT_EQ(std::memcmp(data.getData(), big.data(), big.size()), 0);
}

RS::RelayServerConfig withTcp() {
    RS::RelayServerConfig config = freePorts();
    config.tcp = true;
    config.tcpNamePort = config.tcpMasterPort = config.tcpGamePort = 0;
    return config;
}

class RelayServerTcp : public ServerTest {
protected:
    RelayServerTcp() : ServerTest(withTcp()) {}
};

TEST_F(RelayServerTcp, UdpAndTcpPlayersShareARoomBothWays) {
    auto a = atMaster();
    auto b = std::make_unique<RelayTestPeer>(net, 1);
    ASSERT_TRUE(b->toMaster("us"));
    pair(*a, *b);
    // The TCP player was sent to the TCP ports.
    EXPECT_NE(server.ports().tcpGame, 0);
    std::vector<nByte> big(20000, 0x3C);
    ASSERT_TRUE(raise(*a, 1, RC::ValueObject<int>(11)));
    ASSERT_TRUE(raise(*b, 2, RC::ValueObject<int>(22)));
    ASSERT_TRUE(raise(*b, 3, RC::ValueObject<const nByte*>(big.data(), static_cast<int>(big.size()))));
    const auto toB = b->nextEvent(1);
    const auto toA = a->nextEvent(2);
    const auto bigToA = a->nextEvent(3);
    ASSERT_TRUE(toB && toA && bigToA);
    EXPECT_EQ(RelayTestPeer::intOf(toB->findParameter(PC::EVENT_DATA)), 11);
    EXPECT_EQ(RelayTestPeer::intOf(toA->findParameter(PC::PLAYER_NUMBER)), 2);
    EXPECT_EQ(bigToA->findParameter(PC::EVENT_DATA).getSize(), 20000);
    // A frame below its header closes the connection.
    const size_t before = server.sessionCount();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(server.ports().tcpGame);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(net.until([&] { return server.sessionCount() == before + 1; }));
    // A frame of its header alone: an empty message, dropped; the
    // connection stays.
    const uint64_t bad = server.counters().dropped(RS::DropReason::BadMessage);
    const uint8_t emptyFrame[7] = {0xFB, 0, 0, 0, 7, 0, 1};
    ASSERT_EQ(::send(fd, emptyFrame, sizeof emptyFrame, 0), 7);
    ASSERT_TRUE(net.until([&] { return server.counters().dropped(RS::DropReason::BadMessage) == bad + 1; }));
    EXPECT_EQ(server.sessionCount(), before + 1);
    const uint8_t shortFrame[7] = {0xFB, 0, 0, 0, 3, 0, 1};
    ASSERT_EQ(::send(fd, shortFrame, sizeof shortFrame, 0), 7);
    EXPECT_TRUE(net.until([&] { return server.sessionCount() == before; }));
    ::close(fd);
}

TEST_F(RelayServerTransfer, RegionPingComesBackUnchanged) {
    RawUdpSession raw(server.ports().masters[0]);
    const std::vector<uint8_t> ping(RelayKit::Transport::Internal::PING_BYTES,
                                    RelayKit::Transport::Internal::PING_BYTES + 13);
    raw.send(ping);
    ASSERT_TRUE(net.until([&] {
        raw.poll();
        return raw.received > 0;
    }));
    EXPECT_EQ(raw.datagrams.front(), ping);
    EXPECT_EQ(server.sessionCount(), 0u);
}

TEST_F(RelayServerTransfer, KeyValuesThatFixTheSecretAreRefused) {
    // RFC 2409's first group, the exchange's prime.
    const char* primeHex =
        "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
        "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A63A3620FFFFFFFFFFFFFFFF";
    std::vector<uint8_t> prime;
    for (int i = 0; i < 192; i += 2) prime.push_back(static_cast<uint8_t>(std::stoi(std::string(primeHex + i, 2), nullptr, 16)));
    std::vector<uint8_t> pMinusOne = prime;
    pMinusOne.back() = 0xFE;
    const std::vector<std::vector<uint8_t>> values = {{0}, {1}, pMinusOne, prime, std::vector<uint8_t>(96, 0xFF),
                                                      std::vector<uint8_t>(97, 0x01)};
    for (const auto& value : values) {
        RawUdpSession raw(server.ports().name);
        raw.send(raw.datagram({RawUdpSession::connectCommand()}));
        ASSERT_TRUE(net.until([&] {
            raw.poll();
            return raw.peerId != W::NO_PEER_ID;
        }));
        std::vector<uint8_t> init(41, 0);
        init[0] = 0xF3;
        raw.send(raw.datagram({raw.message(init)}));
        // Internal operation 0: {1: the value as a byte array}.
        std::vector<uint8_t> exchange = {0xF3, 0x06, 0x00, 0x00, 0x01, 0x01, 'x'};
        const int n = static_cast<int>(value.size());
        exchange.push_back(static_cast<uint8_t>(n >> 24));
        exchange.push_back(static_cast<uint8_t>(n >> 16));
        exchange.push_back(static_cast<uint8_t>(n >> 8));
        exchange.push_back(static_cast<uint8_t>(n));
        exchange.insert(exchange.end(), value.begin(), value.end());
        raw.send(raw.datagram({raw.message(exchange)}));
        ASSERT_TRUE(net.until([&] {
            raw.poll();
            return raw.messages.size() >= 2;
        }));
        const auto& answer = raw.messages[1];
        ASSERT_GE(answer.size(), 5u);
        EXPECT_EQ(answer[1], 0x07);
        EXPECT_NE((answer[3] << 8) | answer[4], 0) << value.size();
    }
}

TEST_F(RelayServerTransfer, LossyLinkDeliversEveryEventOnceInOrder) {
    auto a = atMaster();
    auto b = atMaster();
    const auto made = a->request(create("lossy"));
    ASSERT_TRUE(made && made->returnCode() == 0);
    const auto joined = b->request(join("lossy"));
    ASSERT_TRUE(joined && joined->returnCode() == 0);
    LossyUdpProxy::Settings settings;
    settings.drop = 0.1;
    settings.duplicate = 0.05;
    settings.reorderWindow = 4;
    settings.maxDelayMs = 5;
    LossyUdpProxy proxyA(server.ports().game, 7, settings);
    LossyUdpProxy proxyB(server.ports().game, 11, settings);
    a->close();
    b->close();
    // The proxies join every turn of the waits.
    auto pumpProxies = [&] {
        proxyA.pump();
        proxyB.pump();
    };
    auto until = [&](const std::function<bool()>& done) {
        return net.until([&] {
            pumpProxies();
            return done();
        }, 20000);
    };
    for (RelayTestPeer* p : {a.get(), b.get()}) {
        LossyUdpProxy& proxy = p == a.get() ? proxyA : proxyB;
        ASSERT_TRUE(p->peer().connect(RelayTestPeer::text(proxy.address()), RelayTestPeer::text("skarnveld")));
        p->statuses.clear();
        ASSERT_TRUE(until([&] { return p->hasStatus(1024); }));
        p->peer().opCustom(LB::buildAuthenticate(RelayTestPeer::text("skarnveld"), RelayTestPeer::text("1.0"),
                                                 LB::AuthenticationValues().setToken(RelayTestPeer::text(p->token)),
                                                 false, RC::RelayString()),
                           true);
        ASSERT_TRUE(until([&] { return !p->responses.empty(); }));
        p->responses.clear();
        p->peer().opCustom(p == a.get() ? create("lossy") : join("lossy"), true);
        ASSERT_TRUE(until([&] { return !p->responses.empty(); }));
        ASSERT_EQ(p->responses.back().returnCode(), 0);
    }
    a->events.clear();
    b->events.clear();
    for (int i = 0; i < kLossyEvents; ++i) {
        ASSERT_TRUE(raise(*a, 1, RC::ValueObject<int>(i)));
        ASSERT_TRUE(raise(*b, 2, RC::ValueObject<int>(i)));
        if (i % 10 == 9) net.pump();
    }
    ASSERT_TRUE(until([&] { return b->count(1) >= kLossyEvents && a->count(2) >= kLossyEvents; }));
    settle(20);
    auto inOrder = [](const RelayTestPeer& p, nByte code) {
        std::vector<int> got;
        for (const auto& e : p.events)
            if (e.code() == code) got.push_back(RC::ValueObject<int>(e.findParameter(PC::EVENT_DATA)).getValueCopy());
        return got;
    };
    std::vector<int> expected(kLossyEvents);
    for (int i = 0; i < kLossyEvents; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(inOrder(*b, 1), expected);
    EXPECT_EQ(inOrder(*a, 2), expected);
    EXPECT_GT(proxyA.dropped + proxyB.dropped, 0u);
}

}  // namespace relay_server_transfer
