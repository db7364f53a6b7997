#include "engine/data/DataCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace keld {
namespace {

struct Unit : Object {
    explicit Unit(int team = 0) : team(team) { addIntProperty("team", team); }
    void setTeam(int t) { setIntProperty("team", t); }
    int team;
};

std::vector<Object*> walk(DataCollection& c) {
    std::vector<Object*> out;
    for (Object* o : c) out.push_back(o);
    return out;
}

struct SizeRecorder : ReferenceObject {
    std::vector<int> sizes;
    void onSize(int32_t s) { sizes.push_back(s); }
};

TEST(DataCollectionTest, MembersKeepOrderAndSizeFollowsThem) {
    DataCollection c;
    SizeRecorder rec;
    c.addPropertyListener("size", SpecificFunctor(&rec, &SizeRecorder::onSize));
    Unit a, b, d;
    EXPECT_TRUE(c.add(&a));
    EXPECT_TRUE(c.add(&b));
    EXPECT_FALSE(c.add(&a)) << "a member joins once";
    EXPECT_FALSE(c.add(nullptr));
    EXPECT_TRUE(c.add(&d));
    EXPECT_EQ(walk(c), (std::vector<Object*>{&a, &b, &d}));
    EXPECT_EQ(c.getIntProperty("size"), 3);
    EXPECT_TRUE(c.remove(&b));
    EXPECT_FALSE(c.remove(&b));
    EXPECT_EQ(c.members(), (std::vector<Object*>{&a, &d}));
    EXPECT_EQ(c.findById(d.getId()), &d);
    EXPECT_EQ(c.findById(b.getId()), nullptr);
    c.clear();
    EXPECT_EQ(c.size(), 0);
    EXPECT_TRUE(walk(c).empty());
    EXPECT_EQ(rec.sizes, (std::vector<int>{1, 2, 3, 2, 0}));
    // The size is the collection's own: setting it from outside changes nothing.
    c.setIntProperty("size", 7);
    EXPECT_EQ(c.size(), 0);
}

TEST(DataCollectionTest, MemberLeavesWhenDeletedOrMarkedDeleted) {
    DataCollection c;
    auto* a = new Unit;
    Unit b;
    c.add(a);
    c.add(&b);
    delete a;
    EXPECT_EQ(c.members(), (std::vector<Object*>{&b}));
    b.setIntProperty("deleted", 1);
    EXPECT_EQ(c.size(), 0);

    // A member that dropped its listeners (clearProperties) and then died is
    // never handed out; the next walk takes it out.
    auto* silent = new Unit(1);
    Unit kept(1);
    c.add(silent);
    c.add(&kept);
    DataCollection* one = c.filterByInt("team", 1);
    int32_t silentId = silent->getId();
    silent->clearProperties();
    delete silent;
    EXPECT_EQ(c.findById(silentId), nullptr);
    EXPECT_EQ(c.members(), (std::vector<Object*>{&kept}));
    EXPECT_EQ(walk(c), (std::vector<Object*>{&kept}));
    EXPECT_EQ(c.size(), 1);
    EXPECT_EQ(walk(*one), (std::vector<Object*>{&kept}));
    EXPECT_EQ(one->size(), 1);
    // The collection dies first: its members carry no listener of it afterwards.
    Unit survivor;
    {
        DataCollection shortLived;
        shortLived.add(&survivor);
        shortLived.filterByInt("team", 0);
    }
    survivor.setTeam(4);
}

TEST(DataCollectionTest, DeletingMembersDuringAWalkIsClean) {
    DataCollection c;
    std::vector<Unit*> units;
    for (int i = 0; i < 6; ++i) {
        units.push_back(new Unit(i % 2));
        c.add(units.back());
    }
    DataCollection* odd = c.filterByInt("team", 1);
    std::vector<Object*> seen;
    for (Object* o : c) {
        if (!o) continue;
        seen.push_back(o);
        // Deletes the member the walk stands on and the one after it.
        if (o == units[1]) {
            delete units[2];
            delete units[1];
        }
    }
    EXPECT_EQ(seen, (std::vector<Object*>{units[0], units[1], units[3], units[4], units[5]}));
    EXPECT_EQ(c.size(), 4);
    EXPECT_EQ(odd->size(), 2);
    // A walk of the sub-collection that deletes everything it visits.
    for (Object* o : *odd) delete o;
    EXPECT_EQ(odd->size(), 0);
    EXPECT_EQ(c.members(), (std::vector<Object*>{units[0], units[4]}));
    // Members that joined during a walk are there afterwards; the walk ended.
    for (Object* o : c) {
        if (o == units[0]) {
            units[2] = new Unit(1);
            c.add(units[2]);
        }
    }
    EXPECT_EQ(c.members(), (std::vector<Object*>{units[0], units[4], units[2]}));
    delete units[0];
    delete units[2];
    delete units[4];
    EXPECT_TRUE(c.empty());
}

TEST(DataCollectionTest, FiltersStayLiveAndDistinctPerValue) {
    DataCollection all;
    Unit a(2), b(3), d(2);
    all.add(&a);
    all.add(&b);
    DataCollection* two = all.filterByInt("team", 2);
    DataCollection* three = all.filterByInt("team", 3);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(two, three);
    EXPECT_EQ(all.filterByInt("team", 2), two) << "same arguments, same collection";
    EXPECT_NE(all.filterByInt("team", 2, DataCollection::NotEqual), two);
    EXPECT_EQ(two->members(), (std::vector<Object*>{&a}));
    EXPECT_EQ(three->members(), (std::vector<Object*>{&b}));

    all.add(&d);
    EXPECT_EQ(two->members(), (std::vector<Object*>{&a, &d}));
    a.setTeam(3);
    EXPECT_EQ(two->members(), (std::vector<Object*>{&d}));
    EXPECT_EQ(three->members(), (std::vector<Object*>{&b, &a}));
    all.remove(&b);
    EXPECT_EQ(three->members(), (std::vector<Object*>{&a}));
    EXPECT_FALSE(two->add(&b)) << "a sub-collection takes only its parent's members";
    EXPECT_EQ(all.membersWithInt("team", 3), (std::vector<Object*>{&a}));
}

TEST(DataCollectionTest, ComparisonsAndChains) {
    struct Case {
        int comparison;
        std::vector<int> members;  // teams of the members that pass against 2
    };
    const Case cases[] = {
        {DataCollection::Equal, {2}},          {DataCollection::NotEqual, {1, 3}},
        {DataCollection::Less, {1}},           {DataCollection::LessOrEqual, {1, 2}},
        {DataCollection::Greater, {3}},        {DataCollection::GreaterOrEqual, {2, 3}},
    };
    DataCollection all;
    Unit u1(1), u2(2), u3(3);
    all.add(&u1);
    all.add(&u2);
    all.add(&u3);
    for (const Case& c : cases) {
        std::vector<int> teams;
        for (Object* o : *all.filterByInt("team", 2, c.comparison)) teams.push_back(o->getIntProperty("team"));
        EXPECT_EQ(teams, c.members) << "comparison " << c.comparison;
    }
    EXPECT_EQ(all.filterByInt("team", 2, 6), nullptr);
    EXPECT_EQ(all.filterByInt("", 2), nullptr);

    // A chain follows changes of either property and deaths.
    u1.addIntProperty("targetable", 1);
    u2.addIntProperty("targetable", 1);
    DataCollection* chain = all.filterByInt("targetable", 1)->filterByInt("team", 3, DataCollection::NotEqual);
    EXPECT_EQ(chain->members(), (std::vector<Object*>{&u1, &u2}));
    u3.addIntProperty("targetable", 1);
    u3.setTeam(0);
    EXPECT_EQ(chain->members(), (std::vector<Object*>{&u1, &u2, &u3}));
    u2.setIntProperty("targetable", 0);
    EXPECT_EQ(chain->members(), (std::vector<Object*>{&u1, &u3}));
    {
        Unit temporary(0);
        temporary.addIntProperty("targetable", 1);
        all.add(&temporary);
        EXPECT_EQ(chain->size(), 3);
    }
    EXPECT_EQ(chain->size(), 2);
}

TEST(DataCollectionTest, AChainFollowsValuesGoingBackAndForth) {
    // Team changes there and back, through a chain whose lower filters hear
    // of a member only through the ones above: membership and order follow
    // the values each time, and a member that leaves the root (or dies)
    // while parked below leaves no trace that could bring it back.
    DataCollection all;
    Unit a(1), b(1), c(2);
    for (Unit* u : {&a, &b, &c}) {
        u->addIntProperty("dead", 0);
        all.add(u);
    }
    DataCollection* notTwo = all.filterByInt("team", 2, DataCollection::NotEqual);
    DataCollection* living = notTwo->filterByInt("dead", 0);
    DataCollection* one = notTwo->filterByInt("team", 1);
    using Members = std::vector<Object*>;
    EXPECT_EQ(living->members(), (Members{&a, &b}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        a.setTeam(2);
        EXPECT_EQ(living->members(), (Members{&b}));
        EXPECT_EQ(one->members(), (Members{&b}));
        EXPECT_FALSE(living->contains(&a));
        EXPECT_EQ(living->findById(a.getId()), nullptr);
        a.setIntProperty("dead", 1);  // heard by nobody below while out...
        a.setIntProperty("dead", 0);
        EXPECT_EQ(living->members(), (Members{&b}));
        a.setIntProperty("dead", 1);
        a.setTeam(1);
        EXPECT_EQ(living->members(), (Members{&b}));  // ...but judged on return
        EXPECT_EQ(one->members(), (Members{&b, &a}));
        a.setIntProperty("dead", 0);
        EXPECT_EQ(living->members(), (Members{&b, &a}));
        EXPECT_EQ(one->members(), (Members{&b, &a}));
        EXPECT_TRUE(living->contains(&a));
        b.setTeam(2);
        b.setTeam(1);
        EXPECT_EQ(living->members(), (Members{&a, &b}));
    }
    // Out of the filter above, then out of the root: gone for good below.
    a.setTeam(2);
    ASSERT_TRUE(all.remove(&a));
    EXPECT_FALSE(a.isObserved(a.findProperty("dead"))) << "no watch is left behind on it";
    a.setTeam(1);
    EXPECT_EQ(living->members(), (Members{&b}));
    EXPECT_FALSE(living->add(&a));
    // Back into the root it is taken anew, at the end.
    ASSERT_TRUE(all.add(&a));
    EXPECT_EQ(living->members(), (Members{&b, &a}));
    // A member dying while parked below is forgotten everywhere.
    {
        Unit passing(2);
        passing.addIntProperty("dead", 0);
        all.add(&passing);
        passing.setTeam(1);
        EXPECT_EQ(living->size(), 3);
        passing.setTeam(2);
        EXPECT_EQ(living->size(), 2);
    }
    c.setTeam(1);
    EXPECT_EQ(living->members(), (Members{&b, &a, &c}));
    EXPECT_EQ(one->members(), (Members{&b, &a, &c}));
    // A direct removal from a sub-collection is not undone by unrelated
    // changes, but the next change of its own value is reconsidered.
    ASSERT_TRUE(one->remove(&b));
    b.setIntProperty("dead", 1);
    EXPECT_EQ(one->members(), (Members{&a, &c}));
    b.setTeam(2);
    b.setTeam(1);
    EXPECT_EQ(one->members(), (Members{&a, &c, &b}));
}

TEST(DataCollectionTest, GlobalCollectionFindsObjectsById) {
    auto* o = new Object;
    globalObjectCollection().add(o);
    int32_t id = o->getId();
    EXPECT_EQ(findObjectById(id), o);
    delete o;
    EXPECT_EQ(findObjectById(id), nullptr);
}

}  // namespace
}  // namespace keld
