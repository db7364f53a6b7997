#include "engine/core/string/StringMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/Compression.h"

namespace keld {
namespace {

using StringMap = std::map<std::string, std::string>;

// Packs raw (already laid out) bytes the way packStringMap wraps them.
std::string wrap(const std::vector<std::uint8_t>& raw) {
    const std::vector<std::uint8_t> packed = zlibCompress(raw.data(), raw.size());
    return base64Encode(packed.data(), packed.size());
}

std::vector<std::uint8_t> withCount(std::int32_t count, std::string_view body) {
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < 4; ++i) raw.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i)));
    raw.insert(raw.end(), body.begin(), body.end());
    return raw;
}

TEST(StringMapTest, RoundTrips) {
    StringMap large;
    for (int i = 0; i < 1000; ++i) large["key" + std::to_string(i)] = std::string(i % 50, 'v');
    const StringMap maps[] = {
        {},
        {{"level", "3"}},
        {{"", ""}, {"empty", ""}, {"", "x"}},  // the second "" key replaces the first in the map itself
        {{"\xd0\x9a\xd0\xbb\xd1\x8e\xd1\x87", "\xe5\x80\xa4"}, {"emoji \xf0\x9f\x98\x80", "\x01\x02\x7f\xff"}},
        {{"building0", "type=3;level=2"}, {"name", "Keld"}},
        large,
    };
    for (const auto& map : maps) {
        SCOPED_TRACE(map.size());
        const std::string text = packStringMap(map);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(unpackStringMap(text), map);
    }
}

TEST(StringMapTest, PackedLayout) {
    // Count, then each key and value with a zero byte, in key order.
    const std::vector<std::uint8_t> expected = withCount(2, std::string_view("a\0" "1\0" "b\0" "22\0", 9));
    std::vector<std::uint8_t> raw;
    const FileBuffer packed = base64Decode(packStringMap({{"b", "22"}, {"a", "1"}}));
    ASSERT_TRUE(packed.hasBuffer());
    ASSERT_TRUE(zlibUncompress(packed.data(), packed.bytes().size(), raw));
    EXPECT_EQ(raw, expected);
}

TEST(StringMapTest, ZeroBytesInsideTextsEndThemWithoutShiftingLaterEntries) {
    const StringMap map = {{std::string("a\0b", 3), "1"}, {"c", std::string("x\0y", 3)}, {"d", "4"}};
    EXPECT_EQ(unpackStringMap(packStringMap(map)), (StringMap{{"a", "1"}, {"c", "x"}, {"d", "4"}}));
}

TEST(StringMapTest, DamagedTextsGiveAnEmptyMap) {
    const std::string good = packStringMap({{"alpha", "1"}, {"beta", "2"}});
    const std::string damaged[] = {
        "",
        "!!!",
        "!!!!",
        good.substr(0, good.size() - 4),     // truncated, still a whole number of groups
        good.substr(0, good.size() - 1),     // truncated mid-group
        "AAAA",                              // decodes, does not inflate
        wrap({}),                            // no count
        wrap({1, 0, 0}),                     // short count
        wrap(withCount(-1, "")),             // negative count
        wrap(withCount(0x7fffffff, std::string_view("a\0b\0", 4))),  // huge count, little data
        wrap(withCount(3, std::string_view("a\0" "1\0" "b\0" "2\0", 8))),  // count above the pairs present
        wrap(withCount(1, std::string_view("a\0" "1", 3))),  // last value not terminated
    };
    for (const auto& text : damaged) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(unpackStringMap(text).empty());
    }
}

TEST(StringMapTest, FewerPairsThanDataReadsTheCountedOnes) {
    const std::string text = wrap(withCount(1, std::string_view("a\0" "1\0" "b\0" "2\0", 8)));
    EXPECT_EQ(unpackStringMap(text), (StringMap{{"a", "1"}}));
}

}  // namespace
}  // namespace keld
