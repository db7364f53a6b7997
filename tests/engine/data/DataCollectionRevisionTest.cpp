#include <gtest/gtest.h>

#include "engine/data/DataCollection.h"

namespace keld {
namespace {

TEST(DataCollectionRevision, EveryJoinAndLeaveBumpsIt) {
    DataCollection c;
    Object a, b;
    a.addIntProperty("team", 1);
    b.addIntProperty("team", 2);
    DataCollection* ones = c.filterByInt("team", 1);
    uint32_t seen = c.revision();
    const uint32_t onesAtStart = ones->revision();
    c.add(&a);
    EXPECT_NE(c.revision(), seen);
    EXPECT_NE(ones->revision(), onesAtStart);
    seen = c.revision();
    EXPECT_FALSE(c.add(&a));
    EXPECT_EQ(c.revision(), seen) << "a refused add changes nothing";
    c.add(&b);
    c.remove(&b);
    EXPECT_NE(c.revision(), seen) << "a join and a leave never cancel out";
    seen = c.revision();
    const uint32_t onesBefore = ones->revision();
    a.setIntProperty("team", 2);
    EXPECT_NE(ones->revision(), onesBefore) << "leaving a filter counts";
    EXPECT_EQ(c.revision(), seen);
    c.clear();
    EXPECT_NE(c.revision(), seen);
}

TEST(DataCollectionRevision, AMemberDeletedLeavesWithANewRevision) {
    DataCollection c;
    auto* a = new Object();
    c.add(a);
    const uint32_t seen = c.revision();
    delete a;
    EXPECT_NE(c.revision(), seen);
    EXPECT_EQ(c.size(), 0);
}

}  // namespace
}  // namespace keld
