// A member that leaves a collection takes every listener of it along: the
// filtered property is unobserved once the member is out of the root, and
// observed while it only changed sides.
#include <gtest/gtest.h>

#include "engine/data/DataCollection.h"

namespace keld {
namespace {

struct TeamMember : Object {
    explicit TeamMember(int team) { teamProperty = addIntProperty("team", team); }
    Property* teamProperty = nullptr;
};

TEST(DataCollectionLeave, ALeavingMemberLeavesNoListenerOnItsFilteredProperty) {
    DataCollection all;
    DataCollection* two = all.filterByInt("team", 2);
    DataCollection* notTwo = all.filterByInt("team", 2, DataCollection::NotEqual);
    DataCollection* twoAgain = two->filterByInt("team", 2, DataCollection::GreaterOrEqual);
    TeamMember a(2), b(3);
    all.add(&a);
    all.add(&b);
    EXPECT_TRUE(a.isObserved(a.teamProperty));
    EXPECT_EQ(twoAgain->members(), (std::vector<Object*>{&a}));

    // Changing sides keeps the watches: the member is still in the root.
    a.setIntProperty("team", 3);
    EXPECT_TRUE(a.isObserved(a.teamProperty));
    EXPECT_EQ(notTwo->members(), (std::vector<Object*>{&b, &a}));
    a.setIntProperty("team", 2);
    EXPECT_EQ(twoAgain->members(), (std::vector<Object*>{&a}));

    EXPECT_TRUE(all.remove(&a));
    EXPECT_FALSE(a.isObserved(a.teamProperty)) << "no watch of any filter is left";
    EXPECT_TRUE(b.isObserved(b.teamProperty));
    a.setIntProperty("team", 3);
    EXPECT_EQ(notTwo->members(), (std::vector<Object*>{&b}));
    EXPECT_TRUE(twoAgain->members().empty());

    // Marked deleted: the same.
    b.setIntProperty("deleted", 1);
    EXPECT_TRUE(all.empty());
    EXPECT_FALSE(b.isObserved(b.teamProperty));
}

}  // namespace
}  // namespace keld
