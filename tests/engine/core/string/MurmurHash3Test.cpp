#include "engine/core/string/MurmurHash3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace keld {
namespace {

TEST(MurmurHash3Test, PublishedVectors) {
    struct Case {
        std::string input;
        std::uint32_t seed;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xffffffff, 0x81F16F39},
        {std::string("\xff\xff\xff\xff", 4), 0, 0x76293B50},
        {std::string("\x21\x43\x65\x87", 4), 0, 0xF55B516B},
        {std::string("\x21\x43\x65\x87", 4), 0x5082EDEE, 0x2362F9DE},
        {std::string("\x21\x43\x65", 3), 0, 0x7E4A8634},
        {std::string("\x21\x43", 2), 0, 0xA0F7B07A},
        {std::string("\x21", 1), 0, 0x72661CF4},
        {std::string(4, '\0'), 0, 0x2362F9DE},
        {std::string(3, '\0'), 0, 0x85F0B427},
        {std::string(2, '\0'), 0, 0x30F4C306},
        {std::string(1, '\0'), 0, 0x514E28B7},
        {"Hello, world!", 0x9747b28c, 0x24884CBA},
        {"\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80", 0x9747b28c, 0xD58063C1},
        {"The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD},
        {"aaaa", 0x9747b28c, 0x5A97808A},
        {"aaa", 0x9747b28c, 0x283E0130},
        {"aa", 0x9747b28c, 0x5D211726},
        {"a", 0x9747b28c, 0x7FA09EA6},
        {"abcd", 0x9747b28c, 0xF0478627},
        {"abc", 0x9747b28c, 0xC84A62DD},
        {"ab", 0x9747b28c, 0x74875592},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(murmurHash3(c.input.data(), c.input.size(), c.seed), c.hash);
        EXPECT_EQ(murmurHash3(c.input, c.seed), c.hash);
    }
}

// The reference test suite's self-check: hash keys {}, {0}, {0,1}, ... of
// lengths 0..255 with seed 256 - length, then hash the 256 results.
TEST(MurmurHash3Test, ReferenceVerificationValue) {
    std::vector<std::uint8_t> key(256), hashes(256 * 4);
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<std::uint8_t>(i);
        const std::uint32_t h = murmurHash3(key.data(), i, 256 - i);
        for (int b = 0; b < 4; ++b) hashes[i * 4 + b] = static_cast<std::uint8_t>(h >> (8 * b));
    }
    EXPECT_EQ(murmurHash3(hashes.data(), hashes.size(), 0), 0xB0F57EE3u);
}

TEST(MurmurHash3Test, UnalignedInputGivesTheSameHash) {
    std::vector<std::uint8_t> bytes(64 + 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::vector<std::uint8_t> copy(bytes.begin() + 3, bytes.end());
    EXPECT_EQ(murmurHash3(bytes.data() + 3, 64, 222), murmurHash3(copy.data(), copy.size(), 222));
}

}  // namespace
}  // namespace keld
