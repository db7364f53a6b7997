// A member that leaves a collection takes every listener of it along: its
// death and its filtered property are unobserved once it is out of the root;
// the filtered one stays observed while the member only changed sides.
#include <gtest/gtest.h>

#include "engine/data/DataCollection.h"

namespace keld {
namespace {

struct TeamMember : Object {
    explicit TeamMember(int team) { teamProperty = addIntProperty("team", team); }
    Property* teamProperty = nullptr;
    // Whether anyone listens for the death: adding the property again with
    // its own value finds it and tells no one.
    bool deathObserved() { return isObserved(addIntProperty("deleted", getIntProperty("deleted"))); }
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
    EXPECT_TRUE(a.deathObserved());
    EXPECT_EQ(twoAgain->members(), (std::vector<Object*>{&a}));

    // Changing sides keeps the watches: the member is still in the root.
    a.setIntProperty("team", 3);
    EXPECT_TRUE(a.isObserved(a.teamProperty));
    EXPECT_EQ(notTwo->members(), (std::vector<Object*>{&b, &a}));
    a.setIntProperty("team", 2);
    EXPECT_EQ(twoAgain->members(), (std::vector<Object*>{&a}));

    EXPECT_TRUE(all.remove(&a));
    EXPECT_FALSE(a.isObserved(a.teamProperty)) << "no watch of any filter is left";
    EXPECT_FALSE(a.deathObserved());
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
