// The behaviours' map of unit numbers: sorted, and found only by its own
// key.
#include <gtest/gtest.h>

#include "game/combat/UnitNumberMap.h"

namespace keld {
namespace {

TEST(UnitNumberMap, FindsOnlyItsOwnKeysInOrder) {
    UnitNumberMap m;
    m[30] = 3;
    m[10] = 1;
    m[20] = 2;
    ASSERT_EQ(m.size(), 3u);
    int32_t previous = 0;
    for (const auto& [unit, value] : m) {
        EXPECT_GT(unit, previous);
        EXPECT_EQ(value, unit / 10);
        previous = unit;
    }
    // A key between, before and after the others is not there.
    for (int32_t missing : {15, 5, 35}) {
        EXPECT_EQ(m.find(missing), m.end()) << missing;
        EXPECT_EQ(m.count(missing), 0u) << missing;
    }
    m.erase(m.find(20));
    EXPECT_EQ(m.count(20), 0u);
    EXPECT_EQ(m.count(10) + m.count(30), 2u);
    m[10] = 7;
    EXPECT_EQ(m.find(10)->second, 7);
    EXPECT_EQ(m.size(), 2u);
    m.clear();
    EXPECT_TRUE(m.empty());
}

}  // namespace
}  // namespace keld
