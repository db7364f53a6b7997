#include "engine/core/string/Compression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace keld {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> noise(std::size_t size) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

TEST(CompressionTest, RoundTrips) {
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        bytesOf("a"),
        bytesOf("hello hello hello hello"),
        std::vector<std::uint8_t>(300000, 0x5a),  // much larger than the first output guess
        noise(70000),                             // incompressible: output larger than input
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.size());
        const std::vector<std::uint8_t> packed = zlibCompress(input.data(), input.size());
        ASSERT_GE(packed.size(), 2u);
        // A zlib header at the default level.
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ(packed[1], 0x9c);
        std::vector<std::uint8_t> out{1, 2, 3};
        ASSERT_TRUE(zlibUncompress(packed.data(), packed.size(), out));
        EXPECT_EQ(out, input);
    }
}

TEST(CompressionTest, BadStreamsFailWithEmptyOutput) {
    const std::vector<std::uint8_t> input = noise(5000);
    const std::vector<std::uint8_t> packed = zlibCompress(input.data(), input.size());

    std::vector<std::uint8_t> truncated(packed.begin(), packed.end() - 5);
    std::vector<std::uint8_t> badChecksum = packed;
    badChecksum.back() ^= 1;
    std::vector<std::uint8_t> badHeader = packed;
    badHeader[0] = 0x79;
    std::vector<std::uint8_t> headerOnly(packed.begin(), packed.begin() + 2);

    const std::vector<std::uint8_t> bad[] = {{}, bytesOf("not zlib at all"), truncated, badChecksum, badHeader, headerOnly};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.size());
        std::vector<std::uint8_t> out{9};
        EXPECT_FALSE(zlibUncompress(b.data(), b.size(), out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(CompressionTest, TrailingBytesAfterTheStreamAreIgnored) {
    std::vector<std::uint8_t> packed = zlibCompress("abc", 3);
    packed.push_back(0xee);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(zlibUncompress(packed.data(), packed.size(), out));
    EXPECT_EQ(out, bytesOf("abc"));
}

TEST(CompressionTest, OutputCapStopsInflation) {
    // 4 MB of zeros deflate to a few kilobytes: a small bomb.
    const std::vector<std::uint8_t> zeros(4u << 20, 0);
    const std::vector<std::uint8_t> bomb = zlibCompress(zeros.data(), zeros.size());
    ASSERT_LT(bomb.size(), 10000u);

    struct Case {
        std::size_t cap;
        bool ok;
    };
    const Case cases[] = {
        {1u << 20, false},
        {zeros.size() - 1, false},
        {zeros.size(), true},  // exactly at the cap is allowed
        {zeros.size() + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        std::vector<std::uint8_t> out;
        EXPECT_EQ(zlibUncompress(bomb.data(), bomb.size(), out, c.cap), c.ok);
        EXPECT_LE(out.capacity(), c.cap + 1) << "the output never grows past the cap";
        EXPECT_EQ(out.size(), c.ok ? zeros.size() : 0u);
    }

    // A stream that inflates to nothing fits any cap.
    const std::vector<std::uint8_t> empty = zlibCompress(nullptr, 0);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(zlibUncompress(empty.data(), empty.size(), out, 0));
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace keld
