// The stat table's look-up by name hash (many names, names whose hashes
// collide, removal moving entries) and what a holder keeps beside it: each
// stat's own modification list, the property it writes without a search,
// and the maps by name made from it when read.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/stats/StatTable.h"
#include "framework/stats/StatText.h"
#include "framework/stats/Stats.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

TEST(StatTableTest, ManyNamesAreEachFoundAndMissingOnesAreNot) {
    StatTable t;
    std::vector<float> values(300);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(t.set("stat" + std::to_string(i), &values[size_t(i)], 0.0f, 1.0f), i);
    for (int i = 0; i < 300; ++i) {
        const std::string name = "stat" + std::to_string(i);
        ASSERT_EQ(t.find(name), i) << name;
        EXPECT_EQ(t[i].storage, &values[size_t(i)]);
        EXPECT_TRUE(t.holds(i, name));
    }
    for (const char* missing : {"", "stat", "stat300", "stat-1", "Stat0"}) EXPECT_EQ(t.find(missing), -1) << missing;
    EXPECT_FALSE(t.holds(300, "stat0"));
    EXPECT_FALSE(t.holds(-1, "stat0"));
}

TEST(StatTableTest, NamesWithTheSameHashAreTwoEntries) {
    // Known pairs of the 32-bit FNV-1a.
    ASSERT_EQ(StatTable::hashName("costarring"), StatTable::hashName("liquid"));
    ASSERT_EQ(StatTable::hashName("declinate"), StatTable::hashName("macallums"));
    StatTable t;
    float a = 0, b = 0, c = 0, d = 0;
    t.set("costarring", &a, 0.0f, 1.0f);
    EXPECT_EQ(t.find("liquid"), -1);
    t.set("liquid", &b, 0.0f, 2.0f);
    t.set("declinate", &c, 0.0f, 3.0f);
    t.set("macallums", &d, 0.0f, 4.0f);
    EXPECT_EQ(t[t.find("costarring")].storage, &a);
    EXPECT_EQ(t[t.find("liquid")].storage, &b);
    EXPECT_EQ(t[t.find("macallums")].max, 4.0f);
    EXPECT_TRUE(t.remove("costarring"));
    EXPECT_EQ(t.find("costarring"), -1);
    EXPECT_EQ(t[t.find("liquid")].storage, &b);  // the probe past a freed place
}

TEST(StatTableTest, RemovingMovesLaterEntriesDownAndSettingAgainKeepsThePlace) {
    StatTable t;
    float a = 0, b = 0, c = 0, other = 0;
    t.set("a", &a, 0.0f, 1.0f);
    t.set("b", &b, 0.0f, 1.0f);
    t.set("c", &c, 0.0f, 1.0f);
    EXPECT_FALSE(t.remove("missing"));
    EXPECT_TRUE(t.remove("a"));
    EXPECT_FALSE(t.remove("a"));
    EXPECT_EQ(t.size(), 2u);
    EXPECT_FALSE(t.holds(2, "c"));  // an index kept from before
    EXPECT_EQ(t.find("c"), 1);
    EXPECT_EQ(t.set("b", &other, -5.0f, 5.0f), 0);
    EXPECT_EQ(t[0].storage, &other);
    EXPECT_EQ(t[0].min, -5.0f);
    EXPECT_EQ(t.size(), 2u);
}

struct TableHolder : Stats<GameBehavior<EventDispatcher>> {
    TableHolder() { registerStat("s", &s, 0.0f, 999.0f, 100.0f); }
    float s = 0;
    float late = 0;
};

struct TableHeard : ReferenceObject {
    void onValue(float v) { values.push_back(v); }
    std::vector<float> values;
};

class StatTableHolderTest : public ::testing::Test {
protected:
    test::SimStepper sim;
    TableHolder h;
};

TEST_F(StatTableHolderTest, AStatRegisteredAfterItsModificationsTakesThemIn) {
    h.addStatModification("x", "late", false, -1, 5.0f, 0.0f);
    h.addStatModification("y", "s", false, -1, 1.0f, 0.0f);
    h.addStatModification("x", "late", true, -1, 2.0f, 0.0f);
    EXPECT_EQ(h.getStatModifications("late").size(), 2u);  // by name while unregistered
    h.registerStat("late", &h.late, 0.0f, 999.0f, 10.0f);
    const std::vector<StatModification*> late = h.getStatModifications("late");
    ASSERT_EQ(late.size(), 2u);
    EXPECT_TRUE(late[0]->isPercent);  // the percent group first
    EXPECT_TRUE(h.hasStatModificationFor("late"));
    h.recomputeStat("late", nullptr);
    EXPECT_EQ(h.late, 25.0f);
    EXPECT_EQ(h.getBaseStat("late"), 10.0f);
    h.removeStatModificationsFrom("x");
    EXPECT_EQ(h.late, 10.0f);
    EXPECT_FALSE(h.hasStatModificationFor("late"));
    EXPECT_EQ(h.s, 101.0f);
}

TEST_F(StatTableHolderTest, AnUnregisteredStatKeepsItsModificationsListedByName) {
    h.registerStat("late", &h.late, 0.0f, 999.0f, 10.0f);
    h.addStatModification("x", "late", false, -1, 5.0f, 0.0f);
    EXPECT_EQ(h.late, 15.0f);
    h.unregisterStat("late");
    EXPECT_EQ(h.getStatModifications("late").size(), 1u);
    EXPECT_TRUE(h.hasStatModificationFor("late"));
    // Again with the value it had: the base is that less what is applied.
    h.registerStat("late", &h.late, 0.0f, 999.0f, 15.0f);
    h.recomputeStat("late", nullptr);
    EXPECT_EQ(h.late, 15.0f);
    h.removeStatModificationsFrom("x");
    EXPECT_EQ(h.late, 10.0f);
}

TEST_F(StatTableHolderTest, WritesFollowThePropertyAsItIsNow) {
    h.addStatModification("x", "s", false, -1, 5.0f, 0.0f);
    EXPECT_EQ(h.s, 105.0f);
    // A listener added later hears the changes; the last told value counts.
    TableHeard heard;
    h.addPropertyListener("s", SpecificFunctor(&heard, &TableHeard::onValue));
    h.addStatModification("y", "s", false, -1, 1.0f, 0.0f);
    EXPECT_EQ(heard.values, (std::vector<float>{106.0f, 100.0f, 105.0f, 106.0f}));
    h.removePropertyListenersOf(&heard);
    // A locked property takes no writes; a removed one neither (and the
    // property found before is not written).
    h.bindFloat("s", &h.s, 106.0f, PropertyFlags::Locked);
    h.addStatModification("z", "s", false, -1, 1.0f, 0.0f);
    EXPECT_EQ(h.s, 106.0f);
    h.removeProperty("s");
    h.removeStatModificationsFrom("x");
    EXPECT_EQ(h.s, 106.0f);
}

// Name, storage, minimum, maximum as the three maps show them, in their order.
struct Shown {
    std::string name;
    const float* storage;
    float min, max;
    bool operator==(const Shown&) const = default;
};
std::vector<Shown> shown(const IStats& h) {
    std::vector<Shown> out;
    for (const auto& [name, storage] : h.statStorage) out.push_back({name, storage, h.statMin.at(name), h.statMax.at(name)});
    EXPECT_EQ(h.statMin.size(), out.size());
    EXPECT_EQ(h.statMax.size(), out.size());
    return out;
}

TEST_F(StatTableHolderTest, TheNameMapsFollowEveryRegistrationInNameOrder) {
    float z = 0, a = 0, m = 0, other = 0;
    h.registerStat("zeta", &z, 0.0f, 1.0f, 0.0f);
    h.registerStat("alpha", &a, -1.0f, 2.0f, 0.0f);
    EXPECT_EQ(shown(h), (std::vector<Shown>{{"alpha", &a, -1.0f, 2.0f}, {"s", &h.s, 0.0f, 999.0f},
                                            {"zeta", &z, 0.0f, 1.0f}}));
    // Read once, then changed in each way: a new stat, one gone, one
    // registered again on another member with other limits.
    const auto held = h.statStorage.find("s");
    h.registerStat("mid", &m, 0.0f, 3.0f, 0.0f);
    h.unregisterStat("zeta");
    h.registerStat("s", &other, -4.0f, 4.0f, 0.0f);
    EXPECT_EQ(shown(h), (std::vector<Shown>{{"alpha", &a, -1.0f, 2.0f}, {"mid", &m, 0.0f, 3.0f},
                                            {"s", &other, -4.0f, 4.0f}}));
    EXPECT_EQ(held->second, &other);  // a stat that stayed keeps its node
    EXPECT_EQ(h.statStorage.count("zeta") + h.statMin.count("zeta") + h.statMax.count("zeta"), 0u);
    EXPECT_EQ(h.statStorage.find("zeta"), h.statStorage.end());
    EXPECT_THROW(h.statMax.at("zeta"), std::out_of_range);
    // The placeholders read the stats as they are now.
    m = 2.0f;
    EXPECT_EQ(fillStatPlaceholders(h.statStorage, "[mid] [zeta]", "[", "]"), "2 [zeta]");
    h.unregisterStat("mid");
    h.unregisterStat("alpha");
    h.unregisterStat("s");
    EXPECT_TRUE(h.statStorage.empty());
    EXPECT_EQ(h.statStorage.begin(), h.statStorage.end());
}

}  // namespace
}  // namespace keld
