// Hostile datagrams from raw sockets while two players exchange events:
// each is dropped and counted by its reason, the players lose nothing and
// the server's sessions and buffers stay bounded.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "relay/client/EventCode.h"
#include "relay/server/RawUdpSession.h"
#include "relay/server/ServerCodes.h"
#include "relay/server/ServerFixture.h"

namespace relay_server_hostile {

using namespace relay_server_fixture;
namespace W = RelayKit::Transport::Internal::UdpWire;
using RS::DropReason;
using Bytes = std::vector<uint8_t>;
using UdpCommand = RawUdpSession::UdpCommand;

constexpr int kMaxPeers = 64;
// Raw CONNECTs from distinct ports, well past the session bound.
constexpr int kConnectPorts = 500;
constexpr int kOutOfWindow = 2000;
constexpr int kEvents = 50;

RS::RelayServerConfig bounded() {
    RS::RelayServerConfig config = freePorts();
    config.maxPeers = kMaxPeers;
    return config;
}

class RelayServerHostile : public ServerTest {
protected:
    RelayServerHostile() : ServerTest(bounded()) {}

    // A raw session on the game server past its init.
    std::unique_ptr<RawUdpSession> rawSession() {
        auto raw = std::make_unique<RawUdpSession>(server.ports().game);
        raw->send(raw->datagram({RawUdpSession::connectCommand()}));
        EXPECT_TRUE(net.until([&] {
            raw->poll();
            return raw->peerId != W::NO_PEER_ID;
        }));
        Bytes init(41, 0);
        init[0] = 0xF3;
        raw->send(raw->datagram({raw->message(init)}));
        EXPECT_TRUE(net.until([&] {
            raw->poll();
            return !raw->messages.empty();
        }));
        return raw;
    }

    // Sends `datagrams` and waits until the server has judged them all.
    void expectDropped(RawUdpSession& from, const std::vector<Bytes>& datagrams, DropReason reason, const char* what) {
        const RS::RelayServer::Counters before = server.counters();
        for (const Bytes& d : datagrams) from.send(d);
        const bool whole = RS::dropsDatagram(reason);
        const uint64_t wanted = datagrams.size();
        net.until([&] { return server.counters().datagrams - before.datagrams >= wanted; });
        settle(3);
        const RS::RelayServer::Counters after = server.counters();
        EXPECT_EQ(after.dropped(reason) - before.dropped(reason), wanted) << what;
        if (whole) EXPECT_EQ(after.handled, before.handled) << what;
    }
};

TEST_F(RelayServerHostile, EachHostileDatagramIsDroppedByItsReason) {
    auto a = atMaster();
    auto b = atMaster();
    pair(*a, *b);
    auto raw = rawSession();
    RawUdpSession stranger(server.ports().game);
    stranger.peerId = raw->peerId;
    stranger.challenge = raw->challenge;

    auto withCommand = [&](RawUdpSession& s, uint8_t type, uint8_t channel, uint32_t length) {
        UdpCommand c = W::makeCommand(type, 1, channel);
        Bytes d = s.datagram({c});
        W::writeUint32(d.data() + W::HEADER_SIZE + 4, length);
        return d;
    };
    auto fragment = [&](uint32_t number, uint32_t count, uint32_t total) {
        const Bytes piece(8, 1);
        UdpCommand c = W::makeCommand(W::CommandType::FRAGMENT, 1, 0, piece.data(), 8);
        c.reliableSequenceNumber = 100;
        c.startSequenceNumber = 100;
        c.fragmentNumber = number;
        c.fragmentCount = count;
        c.totalLength = total;
        return raw->datagram({c});
    };
    Bytes badCrc = raw->datagram({W::makeCommand(W::CommandType::PING, 1, W::INTERNAL_CHANNEL)}, W::FLAGS_CRC);
    badCrc[W::CRC_OFFSET] ^= 0x5A;
    Bytes flags7 = raw->datagram({});
    flags7[2] = 7;
    Bytes encryptedDatagram = raw->datagram({});
    encryptedDatagram[2] = W::FLAGS_ENCRYPTED;
    std::vector<Bytes> ahead;
    for (int i = 0; i < kOutOfWindow; ++i) {
        UdpCommand c = W::makeCommand(W::CommandType::SEND_RELIABLE, 1, 0, nullptr, 0);
        c.reliableSequenceNumber = 5000 + static_cast<uint32_t>(i);
        ahead.push_back(raw->datagram({c}));
    }
    struct Case {
        const char* what;
        RawUdpSession* from;
        std::vector<Bytes> datagrams;
        DropReason reason;
    };
    const Case cases[] = {
        {"3 bytes", raw.get(), {Bytes{1, 2, 3}}, DropReason::TooShort},
        {"flags 7", raw.get(), {flags7}, DropReason::BadFlags},
        {"encrypted datagram", raw.get(), {encryptedDatagram}, DropReason::EncryptedDatagram},
        {"bad CRC", raw.get(), {badCrc}, DropReason::BadCrc},
        {"peer id from another port", &stranger, {stranger.datagram({})}, DropReason::AddressMismatch},
        {"unknown peer", &stranger, {[&] {
             RawUdpSession other(server.ports().game);
             other.peerId = 0x7777;
             return other.datagram({});
         }()},
         DropReason::UnknownPeer},
        {"command length 5", raw.get(), {withCommand(*raw, W::CommandType::SEND_RELIABLE, 0, 5)}, DropReason::BadCommand},
        {"command length 4,000", raw.get(), {withCommand(*raw, W::CommandType::SEND_RELIABLE, 0, 4000)},
         DropReason::CommandOverrun},
        {"channel 40", raw.get(), {withCommand(*raw, W::CommandType::SEND_RELIABLE, 40, 12)}, DropReason::BadChannel},
        {"fragment 9 of 3", raw.get(), {fragment(9, 3, 24)}, DropReason::BadFragment},
        {"a 1 GiB total", raw.get(), {fragment(0, 3, 1u << 30)}, DropReason::BadFragment},
        {"out of window", raw.get(), ahead, DropReason::OutOfWindow},
        {"magic 0xF2", raw.get(), {raw->datagram({raw->message({0xF2, 0x02, 0, 0, 0})})}, DropReason::BadMessage},
        {"encrypted before keys", raw.get(), {raw->datagram({raw->message({0xF3, 0x82, 1, 2, 3, 4})})},
         DropReason::NoKey},
    };
    for (const Case& c : cases) expectDropped(*c.from, c.datagrams, c.reason, c.what);

    // 30,000 parameters: refused whole, in fragments.
    Bytes many = {0xF3, 0x02, 253, 0x75, 0x30};
    for (int i = 0; i < 30000; ++i) {
        many.push_back(static_cast<uint8_t>(i));
        many.push_back('*');
    }
    {
        const uint64_t before = server.counters().dropped(DropReason::Malformed);
        const int count = (static_cast<int>(many.size()) + W::FRAGMENT_PAYLOAD - 1) / W::FRAGMENT_PAYLOAD;
        const uint32_t first = raw->nextNumber();
        for (int i = 1; i < count; ++i) raw->nextNumber();
        for (int i = 0; i < count; ++i) {
            const int at = i * W::FRAGMENT_PAYLOAD;
            const int piece = std::min(W::FRAGMENT_PAYLOAD, static_cast<int>(many.size()) - at);
            UdpCommand c = W::makeCommand(W::CommandType::FRAGMENT, 1, 0, many.data() + at, piece);
            c.reliableSequenceNumber = first + static_cast<uint32_t>(i);
            c.startSequenceNumber = first;
            c.fragmentCount = static_cast<uint32_t>(count);
            c.fragmentNumber = static_cast<uint32_t>(i);
            c.totalLength = static_cast<uint32_t>(many.size());
            c.fragmentOffset = static_cast<uint32_t>(at);
            raw->send(raw->datagram({c}));
        }
        EXPECT_TRUE(net.until([&] { return server.counters().dropped(DropReason::Malformed) == before + 1; }));
    }

    // CONNECTs from many ports: the sessions stay within their bound. The
    // sockets stay open so that no port comes back as a reconnect, and each
    // batch is read before the next so the kernel's queue never overflows.
    const uint64_t limited = server.counters().dropped(DropReason::SessionLimit);
    std::vector<std::unique_ptr<RawUdpSession>> flood;
    constexpr int kBatch = 50;
    for (int i = 0; i < kConnectPorts; ++i) {
        flood.push_back(std::make_unique<RawUdpSession>(server.ports().game));
        flood.back()->challenge = static_cast<uint32_t>(i + 1);
        flood.back()->send(flood.back()->datagram({RawUdpSession::connectCommand()}));
        if (i % kBatch == kBatch - 1 && i + 1 > kMaxPeers) {
            const uint64_t wanted = static_cast<uint64_t>(i + 1 - kMaxPeers);
            net.until([&] {
                const RS::RelayServer::Counters now = server.counters();
                return now.dropped(DropReason::SessionLimit) - limited >= wanted;
            });
        }
    }
    settle(5);
    EXPECT_LE(server.sessionCount(), static_cast<size_t>(kMaxPeers));
    EXPECT_GE(server.counters().dropped(DropReason::SessionLimit) - limited,
              static_cast<uint64_t>(kConnectPorts - kMaxPeers));

    // A and B lose nothing.
    for (int i = 0; i < kEvents; ++i) ASSERT_TRUE(raise(*a, 1, RC::ValueObject<int>(i)));
    ASSERT_TRUE(net.until([&] { return b->count(1) == kEvents; }));
    for (int i = 0; i < kEvents; ++i)
        EXPECT_EQ(RC::ValueObject<int>(b->events[static_cast<size_t>(i)].findParameter(LB::ParameterCode::EVENT_DATA))
                      .getValueCopy(),
                  i);
    const RS::RelayServer::Counters c = server.counters();
    EXPECT_EQ(c.datagrams, c.handled + c.datagramsDropped);
    EXPECT_LT(server.bufferedBytes(), 64u * 1024u);
}

}  // namespace relay_server_hostile
