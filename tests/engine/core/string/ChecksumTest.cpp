#include "engine/core/string/Checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace keld {
namespace {

TEST(ChecksumTest, KnownValuesAndContinuation) {
    struct Case {
        std::string input;
        std::uint32_t crc;
        std::uint32_t adler;
    };
    const Case cases[] = {
        {"", 0, 1},
        {"123456789", 0xCBF43926, 0x091E01DE},
        {"Wikipedia", 0xADAAC02E, 0x11E60398},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(crc32(c.input), c.crc);
        EXPECT_EQ(adler32(c.input), c.adler);
        // Split anywhere, the running checksum continues to the same value.
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            const std::string_view head = std::string_view(c.input).substr(0, cut);
            const std::string_view tail = std::string_view(c.input).substr(cut);
            EXPECT_EQ(crc32(tail.data(), tail.size(), crc32(head)), c.crc);
            EXPECT_EQ(adler32(tail.data(), tail.size(), adler32(head)), c.adler);
        }
    }
}

}  // namespace
}  // namespace keld
