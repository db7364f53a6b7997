// Frame reassembly: a stream cut anywhere gives the same messages, and a
// frame length the stream cannot carry ends it without allocating.

#include <gtest/gtest.h>

#include <vector>

#include "relay/peer/TcpFrameReader.h"

using RelayKit::Common::nByte;
using RelayKit::Transport::Internal::TcpFrameReader;

namespace {

std::vector<nByte> readerFrame(const std::vector<nByte>& message) {
    const uint32_t length = static_cast<uint32_t>(message.size() + 7);
    std::vector<nByte> out = {0xFB, static_cast<nByte>(length >> 24), static_cast<nByte>(length >> 16),
                              static_cast<nByte>(length >> 8), static_cast<nByte>(length), 0, 1};
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

// Feeds `stream` in pieces of `piece` bytes; the messages handed over.
std::vector<std::vector<nByte>> readerCut(TcpFrameReader& reader, const std::vector<nByte>& stream, size_t piece,
                                          bool& refused) {
    std::vector<std::vector<nByte>> out;
    refused = false;
    for (size_t from = 0; from < stream.size(); from += piece) {
        const int length = static_cast<int>(std::min(piece, stream.size() - from));
        int offset = 0;
        while (offset < length) {
            int consumed = 0;
            const nByte* message = nullptr;
            int messageLength = 0;
            const auto result = reader.feed(stream.data() + from + offset, length - offset, consumed, message, messageLength);
            EXPECT_GT(consumed, 0);
            offset += consumed;
            if (result == TcpFrameReader::REFUSED) refused = true;
            if (result == TcpFrameReader::MESSAGE) out.emplace_back(message, message + messageLength);
        }
    }
    return out;
}

}  // namespace

TEST(TcpFrameReader, EveryCutOfTheStreamGivesTheSameMessages) {
    std::vector<nByte> twenty(20);
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = static_cast<nByte>(i == 0 ? 0xF3 : i);
    const std::vector<nByte> ping = {0xF0, 0, 0x0F, 0x42, 0x40, 0, 0, 0x13, 0x88};
    std::vector<nByte> big(5000, 0x5A);
    big[0] = 0xF3;
    const std::vector<std::vector<nByte>> messages = {twenty, ping, {0xF3, 0x01}, {}, big, ping, {0xF3, 0x04, 0xFB}};
    std::vector<nByte> stream;
    for (const auto& m : messages) {
        const std::vector<nByte> bytes = m.size() && m[0] == 0xF0 ? m : readerFrame(m);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{8}, size_t{9}, size_t{13}, size_t{27},
                         size_t{4096}, stream.size()}) {
        SCOPED_TRACE(piece);
        TcpFrameReader reader(1 << 20);
        bool refused = false;
        EXPECT_EQ(readerCut(reader, stream, piece, refused), messages);
        EXPECT_FALSE(refused);
    }
    // A ping answer in two pieces, 7 then 2, is handed over once, whole.
    TcpFrameReader reader(1 << 20);
    int consumed = 0;
    const nByte* message = nullptr;
    int length = 0;
    EXPECT_EQ(reader.feed(ping.data(), 7, consumed, message, length), TcpFrameReader::NEED_MORE);
    EXPECT_EQ(consumed, 7);
    ASSERT_EQ(reader.feed(ping.data() + 7, 2, consumed, message, length), TcpFrameReader::MESSAGE);
    EXPECT_EQ(std::vector<nByte>(message, message + length), ping);
    // The server's side reads 5-byte pings.
    TcpFrameReader server(1 << 20, TcpFrameReader::PING_REQUEST_SIZE);
    bool refused = false;
    const std::vector<nByte> request = {0xF0, 1, 2, 3, 4};
    std::vector<nByte> both = request;
    const std::vector<nByte> framed = readerFrame(twenty);
    both.insert(both.end(), framed.begin(), framed.end());
    EXPECT_EQ(readerCut(server, both, 3, refused), (std::vector<std::vector<nByte>>{request, twenty}));
}

TEST(TcpFrameReader, LengthsOutsideTheBoundsAreRefusedForGood) {
    const int limit = 1000;
    struct Case {
        uint32_t length;
        bool refused;
    };
    const Case cases[] = {{0, true},           {3, true},         {6, true},          {7, false},
                          {limit + 7, false},  {limit + 8, true}, {0x80000000u, true}, {0xFFFFFFFFu, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TcpFrameReader reader(limit);
        std::vector<nByte> stream = {0xFB, static_cast<nByte>(c.length >> 24), static_cast<nByte>(c.length >> 16),
                                     static_cast<nByte>(c.length >> 8), static_cast<nByte>(c.length), 0, 1};
        if (!c.refused) stream.resize(c.length, 0xF3);
        const std::vector<nByte> after = readerFrame({0xF3, 0x01});
        stream.insert(stream.end(), after.begin(), after.end());
        for (size_t piece : {size_t{5}, stream.size()}) {
            reader.reset();
            bool refused = false;
            const auto got = readerCut(reader, stream, piece, refused);
            EXPECT_EQ(refused, c.refused);
            EXPECT_EQ(got.size(), c.refused ? 0u : 2u);
            if (c.refused) {
                EXPECT_EQ(reader.heldCapacity(), 0u);
                EXPECT_TRUE(reader.isRefused());
            }
        }
        reader.reset();
        bool refused = false;
        EXPECT_EQ(readerCut(reader, after, 1, refused).size(), 1u);
    }
}

TEST(TcpFrameReader, AClaimedLengthHoldsOnlyTheBytesThatCame) {
    const int limit = 1 << 20;
    TcpFrameReader reader(limit);
    std::vector<nByte> body(static_cast<size_t>(limit));
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<nByte>(i * 7);
    const std::vector<nByte> stream = readerFrame(body);
    // The header and 100 bytes: no more than a small multiple of what came.
    int consumed = 0;
    const nByte* message = nullptr;
    int length = 0;
    ASSERT_EQ(reader.feed(stream.data(), 107, consumed, message, length), TcpFrameReader::NEED_MORE);
    EXPECT_LE(reader.heldCapacity(), 4096u);
    // The rest in growing pieces still makes the one message, and what is
    // held never runs far ahead of what arrived.
    size_t at = 107;
    size_t piece = 1000;
    std::vector<nByte> got;
    while (at < stream.size()) {
        const int n = static_cast<int>(std::min(piece, stream.size() - at));
        const auto result = reader.feed(stream.data() + at, n, consumed, message, length);
        ASSERT_EQ(consumed, n);
        at += static_cast<size_t>(n);
        if (result == TcpFrameReader::MESSAGE) got.assign(message, message + length);
        else EXPECT_LE(reader.heldCapacity(), 2 * (at - 7) + 4096);
        piece += 5000;
    }
    EXPECT_EQ(got, body);
}
