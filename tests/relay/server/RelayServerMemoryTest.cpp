// Memory a hostile peer could pin: commands parked far ahead on every
// channel, TCP frames that claim a large body and send little, pings whose
// answers are never read. Each stays within its bound, the server's
// resident size with it, while a pair in a room exchanges events in order.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "relay/client/EventCode.h"
#include "relay/peer/TcpFrameReader.h"
#include "relay/server/RawUdpSession.h"
#include "relay/server/ServerCodes.h"
#include "relay/server/ServerFixture.h"

namespace relay_server_memory {

using namespace relay_server_fixture;
namespace W = RelayKit::Transport::Internal::UdpWire;
using RS::DropReason;
using Bytes = std::vector<uint8_t>;
using UdpCommand = RawUdpSession::UdpCommand;
using Reader = RelayKit::Transport::Internal::TcpFrameReader;

// Sessions of each hostile kind: CI runs a quarter of the full storm
// (DISABLED_TheFullStorm runs 1,024 of each).
constexpr int kHostile = 256;
constexpr int kFullStorm = 1024;
constexpr size_t kHeldTotal = 8u << 20;
// What a session's records cost besides what it holds: a UDP session's
// channels and queues, a TCP session's reader and buffers.
constexpr size_t kSessionRecord = 64u << 10;
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELAY_MEMORY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RELAY_MEMORY_ASAN)
// ASan keeps freed blocks in its quarantine (256 MiB by default).
constexpr size_t kToolSlack = 256u << 20;
#else
constexpr size_t kToolSlack = 0;
#endif

size_t residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

RS::RelayServerConfig roomy() {
    RS::RelayServerConfig config = freePorts();
    config.maxPeers = 3 * kFullStorm + 8;
    config.maxHeldBytesTotal = kHeldTotal;
    return config;
}

// A stream socket pair: the server adopts one end, the test keeps the other.
struct StreamPair {
    int mine = -1;
    int theirs = -1;
    StreamPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) == 0) {
            mine = fds[0];
            theirs = fds[1];
        }
    }
    ~StreamPair() {
        if (mine >= 0) ::close(mine);
    }
    StreamPair(const StreamPair&) = delete;
    StreamPair& operator=(const StreamPair&) = delete;
};

Bytes claimingFrame(uint32_t claimed, size_t sent) {
    const uint32_t total = claimed + Reader::HEADER_SIZE;
    Bytes out = {Reader::FRAME_MAGIC, static_cast<uint8_t>(total >> 24), static_cast<uint8_t>(total >> 16),
                 static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total), 0, 1};
    out.resize(out.size() + sent, 0xF3);
    return out;
}

// Whether any datagram the session got acknowledges `number` on `channel`.
bool acknowledged(const RawUdpSession& raw, uint8_t channel, uint32_t number) {
    for (const Bytes& d : raw.datagrams) {
        W::DatagramHeader header;
        if (!W::readHeader(d.data(), static_cast<int>(d.size()), header)) continue;
        int offset = W::HEADER_SIZE;
        for (int i = 0; i < header.commandCount && offset < static_cast<int>(d.size()); ++i) {
            UdpCommand c;
            uint16_t id = 0;
            const int used = W::parseCommand(d.data() + offset, static_cast<int>(d.size()) - offset, c, id);
            if (!used) break;
            offset += used == W::COMMAND_HEADER_SIZE && c.commandLength > 12 ? static_cast<int>(c.commandLength) : used;
            if (c.commandType == W::CommandType::ACK && c.channelId == channel &&
                c.ackReceivedReliableSequenceNumber == number)
                return true;
        }
    }
    return false;
}

class RelayServerMemory : public ServerTest {
protected:
    RelayServerMemory() : ServerTest(roomy()) {}

    // `count` raw sessions on the game server past their init, made in
    // batches so the kernel's queue never overflows.
    std::vector<std::unique_ptr<RawUdpSession>> rawSessions(int count) {
        std::vector<std::unique_ptr<RawUdpSession>> out;
        constexpr int kBatch = 128;
        for (int from = 0; from < count; from += kBatch) {
            const int to = std::min(count, from + kBatch);
            for (int i = from; i < to; ++i) {
                out.push_back(std::make_unique<RawUdpSession>(server.ports().game));
                out.back()->challenge = static_cast<uint32_t>(0x1000 + i);
                out.back()->send(out.back()->datagram({RawUdpSession::connectCommand()}));
            }
            EXPECT_TRUE(net.until([&] {
                for (int i = from; i < to; ++i) {
                    out[static_cast<size_t>(i)]->poll();
                    if (out[static_cast<size_t>(i)]->peerId == W::NO_PEER_ID) return false;
                }
                return true;
            }));
            Bytes init(41, 0);
            init[0] = 0xF3;
            for (int i = from; i < to; ++i) {
                RawUdpSession& raw = *out[static_cast<size_t>(i)];
                raw.send(raw.datagram({raw.message(init)}));
            }
            settle(3);
        }
        return out;
    }
};

class RelayServerStorm : public RelayServerMemory {
protected:
    void storm(int hostile);
};

TEST_F(RelayServerStorm, HostileSessionsOfEachKindStayWithinTheirBounds) { storm(kHostile); }
TEST_F(RelayServerStorm, DISABLED_TheFullStorm) { storm(kFullStorm); }

void RelayServerStorm::storm(int hostile) {
    auto a = atMaster();
    auto b = atMaster();
    pair(*a, *b);
    int sent = 0;
    int seen = 0;
    auto exchange = [&](int events) {
        for (int i = 0; i < events; ++i) ASSERT_TRUE(raise(*a, 1, RC::ValueObject<int>(sent++)));
    };
    const size_t before = residentBytes();

    // UDP: every session parks reliable commands far ahead on its
    // channels, together a quarter more than the held total.
    auto raws = rawSessions(hostile);
    exchange(5);
    const Bytes payload(1100, 0x5A);
    const size_t weight = payload.size() + sizeof(UdpCommand);
    const int parked = static_cast<int>(kHeldTotal * 5 / 4 / (static_cast<size_t>(hostile) * weight)) + 1;
    // Sent in runs the socket's receive buffer holds whole, each waited
    // for: a slow server thread under load must not make the kernel drop
    // what the bound is meant to drop.
    constexpr int kRun = 32;
    uint64_t wanted = server.counters().datagrams;
    for (size_t i = 0; i < raws.size(); ++i) {
        RawUdpSession& raw = *raws[i];
        for (int n = 0; n < parked; ++n) {
            const uint8_t channel = static_cast<uint8_t>(n % 16);
            UdpCommand c = W::makeCommand(W::CommandType::SEND_RELIABLE, 1, channel, payload.data(),
                                          static_cast<int>(payload.size()));
            c.reliableSequenceNumber = 900 + static_cast<uint32_t>(n);
            raw.send(raw.datagram({c}));
            if (++wanted % kRun == 0) {
                ASSERT_TRUE(net.until([&] { return server.counters().datagrams >= wanted; }, 20000));
            }
        }
    }
    settle(5);
    EXPECT_LE(server.heldBytes(), kHeldTotal);
    EXPECT_GT(server.heldBytes(), kHeldTotal / 2);
    EXPECT_GT(server.counters().dropped(DropReason::Backlog), 0u);
    exchange(5);

    // TCP: frames that claim the largest body and send 100 bytes of it.
    std::vector<std::unique_ptr<StreamPair>> claims;
    const int game = static_cast<int>(server.config().regions.size()) + 1;
    for (int i = 0; i < hostile; ++i) {
        claims.push_back(std::make_unique<StreamPair>());
        socklen_t length = 0;
        sockaddr_storage from = socket_fixtures::loopbackAddress(false, length);
        ASSERT_TRUE(server.adoptStream(game, claims.back()->theirs, from));
        const Bytes frame = claimingFrame(static_cast<uint32_t>(server.config().maxMessageSize), 100);
        ASSERT_EQ(::send(claims.back()->mine, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }
    settle(5);
    exchange(5);

    // TCP: pings whose answers are never read.
    std::vector<std::unique_ptr<StreamPair>> pingers;
    for (int i = 0; i < hostile; ++i) {
        pingers.push_back(std::make_unique<StreamPair>());
        socklen_t length = 0;
        sockaddr_storage from = socket_fixtures::loopbackAddress(false, length);
        ASSERT_TRUE(server.adoptStream(game, pingers.back()->theirs, from));
        Bytes pings;
        for (int p = 0; p < 200; ++p) pings.insert(pings.end(), {Reader::PING_MAGIC, 1, 2, 3, 4});
        ::send(pingers.back()->mine, pings.data(), pings.size(), MSG_NOSIGNAL);
    }
    settle(5);
    exchange(5);

    // The pair's events arrive, in order, once each.
    ASSERT_TRUE(net.until([&] { return b->count(1) == static_cast<size_t>(sent); }, 10000));
    for (const auto& e : b->events) {
        if (e.code() != 1) continue;
        EXPECT_EQ(RC::ValueObject<int>(e.findParameter(LB::ParameterCode::EVENT_DATA)).getValueCopy(), seen);
        ++seen;
    }
    EXPECT_EQ(seen, sent);
    settle(5);
    EXPECT_EQ(b->count(1), static_cast<size_t>(sent));

    // What the server grew by stays under what its bounds allow these
    // sessions: the held total, and each TCP session's frame and answers
    // as they came (ASan's own bookkeeping included).
    const size_t after = residentBytes();
    const size_t grown = after > before ? after - before : 0;
    const size_t allowed = kHeldTotal + 3 * static_cast<size_t>(hostile) * kSessionRecord + (32u << 20) + kToolSlack;
    EXPECT_LT(grown, allowed) << "grown by " << (grown >> 20) << " MiB of " << (allowed >> 20);
    std::printf("%d hostile sessions of each kind: resident size grown by %zu MiB (allowed %zu), %zu held\n", hostile,
                grown >> 20, allowed >> 20, server.heldBytes());
    EXPECT_LE(server.heldBytes(), kHeldTotal);
    EXPECT_GE(server.sessionCount(), static_cast<size_t>(2 * hostile));
}

TEST_F(RelayServerMemory, ASessionThatPingsAndNeverReadsIsClosedAtItsBound) {
    // A small output bound and small kernel buffers: the answers pile up
    // in the server until the bound closes the session.
    RS::RelayServerConfig config = roomy();
    config.maxBufferedBytes = 32u << 10;
    RS::RelayServer small(config);
    std::string error;
    ASSERT_TRUE(small.open(error)) << error;
    StreamPair s;
    const int size = 4096;
    ::setsockopt(s.theirs, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(s.mine, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_storage from{};
    from.ss_family = AF_INET;
    ASSERT_TRUE(small.adoptStream(static_cast<int>(config.regions.size()) + 1, s.theirs, from));
    const uint64_t closedBefore = small.counters().sessionsClosed;
    Bytes pings;
    for (int p = 0; p < 1000; ++p) pings.insert(pings.end(), {Reader::PING_MAGIC, 1, 2, 3, 4});
    for (int round = 0; round < 200 && small.sessionCount() > 0; ++round) {
        ::send(s.mine, pings.data(), pings.size(), MSG_NOSIGNAL);
        small.serviceOnce(0);
        EXPECT_LE(small.bufferedBytes(), config.maxBufferedBytes + pings.size() / 5 * Reader::PING_ANSWER_SIZE);
    }
    EXPECT_EQ(small.sessionCount(), 0u);
    EXPECT_EQ(small.counters().sessionsClosed, closedBefore + 1);
    EXPECT_GT(small.counters().dropped(DropReason::Backlog), 0u);
}

TEST_F(RelayServerMemory, ASessionHoldsNoMoreThanItsBoundAndItsOrderGoesOn) {
    auto raws = rawSessions(1);
    RawUdpSession& raw = *raws.front();
    const Bytes payload(1100, 0x5A);
    const RS::RelayServer::Counters before = server.counters();
    // Far ahead on every user channel: held up to the session's bound.
    for (uint8_t channel = 0; channel < server.config().channelCount; ++channel) {
        for (uint32_t n = 0; n < 80; ++n) {
            UdpCommand c = W::makeCommand(W::CommandType::SEND_RELIABLE, 1, channel, payload.data(),
                                          static_cast<int>(payload.size()));
            c.reliableSequenceNumber = 500 + n;
            raw.send(raw.datagram({c}));
        }
        settle(2);
    }
    settle(5);
    EXPECT_LE(server.heldBytes(), server.config().maxHeldBytes);
    EXPECT_GT(server.heldBytes(), server.config().maxHeldBytes - 2 * (payload.size() + sizeof(UdpCommand)));
    EXPECT_GT(server.counters().dropped(DropReason::Backlog), before.dropped(DropReason::Backlog));
    // What is refused is not acknowledged: the sender keeps it to resend.
    {
        UdpCommand c = W::makeCommand(W::CommandType::SEND_RELIABLE, 1, 0, payload.data(),
                                      static_cast<int>(payload.size()));
        c.reliableSequenceNumber = 999;
        raw.send(raw.datagram({c}));
        settle(5);
        raw.poll();
        EXPECT_FALSE(acknowledged(raw, 0, 999));
        EXPECT_TRUE(acknowledged(raw, 0, 500)) << "the first of those held was";
    }
    // The next number in order is still taken and handed over: a request
    // the server cannot read, answered with the malformed code.
    const size_t answers = raw.messages.size();
    const Bytes unreadable = {0xF3, 0x02, 0xFF};
    raw.send(raw.datagram({raw.message(unreadable)}));
    (void)answers;
    auto answered = [&] {
        for (const Bytes& m : raw.messages)
            if (m.size() >= 5 && m[1] == 3) return true;
        return false;
    };
    EXPECT_TRUE(net.until([&] {
        raw.poll();
        return answered();
    }));
    ASSERT_TRUE(answered());
    Bytes answer;
    for (const Bytes& m : raw.messages)
        if (m.size() >= 5 && m[1] == 3) answer = m;
    ASSERT_GE(answer.size(), 5u);
    EXPECT_EQ(answer[1], 3);
    EXPECT_EQ(answer[2], 0xFF);
    EXPECT_EQ(static_cast<short>((answer[3] << 8) | answer[4]), RS::ServerError::MALFORMED);
}

}  // namespace relay_server_memory

namespace relay_server_memory {

TEST_F(RelayServerMemory, ATablePastItsEntryBoundIsRefusedWithTheCodeAndTheSessionStays) {
    auto raws = rawSessions(1);
    RawUdpSession& raw = *raws.front();
    // Operation 250 with one parameter: a hashtable of 5,000 int keys.
    const int entries = 5000;
    Bytes request = {0xF3, 0x02, 250, 0x00, 0x01, 251, 0x68, static_cast<uint8_t>(entries >> 8),
                     static_cast<uint8_t>(entries)};
    for (int i = 0; i < entries; ++i)
        request.insert(request.end(), {0x69, 0, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i), 0x2A});
    const int count = (static_cast<int>(request.size()) + W::FRAGMENT_PAYLOAD - 1) / W::FRAGMENT_PAYLOAD;
    const uint32_t first = raw.nextNumber();
    for (int i = 1; i < count; ++i) raw.nextNumber();
    for (int i = 0; i < count; ++i) {
        const int at = i * W::FRAGMENT_PAYLOAD;
        const int piece = std::min(W::FRAGMENT_PAYLOAD, static_cast<int>(request.size()) - at);
        UdpCommand c = W::makeCommand(W::CommandType::FRAGMENT, 1, 0, request.data() + at, piece);
        c.reliableSequenceNumber = first + static_cast<uint32_t>(i);
        c.startSequenceNumber = first;
        c.fragmentCount = static_cast<uint32_t>(count);
        c.fragmentNumber = static_cast<uint32_t>(i);
        c.totalLength = static_cast<uint32_t>(request.size());
        c.fragmentOffset = static_cast<uint32_t>(at);
        raw.send(raw.datagram({c}));
    }
    auto answerTo = [&](uint8_t code) -> const Bytes* {
        for (const Bytes& m : raw.messages)
            if (m.size() >= 5 && m[1] == 3 && m[2] == code) return &m;
        return nullptr;
    };
    ASSERT_TRUE(net.until([&] {
        raw.poll();
        return answerTo(250) != nullptr;
    }));
    const Bytes& refused = *answerTo(250);
    EXPECT_EQ(static_cast<short>((refused[3] << 8) | refused[4]), RS::ServerError::MALFORMED);
    // Still served: the next request is answered too.
    raw.send(raw.datagram({raw.message({0xF3, 0x02, 249})}));
    EXPECT_TRUE(net.until([&] {
        raw.poll();
        return answerTo(249) != nullptr;
    }));
    EXPECT_EQ(server.sessionCount(), 1u);
}

}  // namespace relay_server_memory
