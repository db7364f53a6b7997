// A sub-collection keeps the slots of members that leave for the next to
// join: leaving must never be what grows that store.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"

#include "engine/data/DataCollection.h"

namespace {

using namespace keld;

TEST(DataCollectionAllocation, MembersLeavingAFilterOneAfterAnotherDoNotAllocate) {
    DataCollection all;
    DataCollection* ones = all.filterByInt("team", 1);
    std::vector<std::unique_ptr<Object>> members;
    for (int i = 0; i < 40; ++i) {
        members.push_back(std::make_unique<Object>());
        members.back()->addIntProperty("team", 1);
        all.add(members.back().get());
    }
    ASSERT_EQ(ones->size(), 40);
    size_t next = 0;
    EXPECT_EQ(countAllocations([&] { members[next++]->setIntProperty("team", 2); }, 39), 0);
    EXPECT_EQ(ones->size(), 0);
    EXPECT_EQ(all.size(), 40);
}

}  // namespace
