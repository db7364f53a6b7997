// The hero's skill tree: layouts, spending and refunding points, tiers, the
// class name, and the two saved skill strings with refused entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/heroes/HeroData.h"
#include "game/skills/SkillData.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

class HeroSkillsTest : public ::testing::Test {
protected:
    ~HeroSkillsTest() override { deleteDeferredObjects(); }

    SkillData* skillAt(HeroData& hero, size_t position) { return hero.skills.at(position); }

    test::TestGameState state;
    test::TestCampaign campaignDouble;
};

struct Placed {
    int32_t id;
    int32_t discipline;
    int32_t tier;
};
// Every skill's discipline and tier by the table's discipline list.
// clang-format off
const Placed kPlaced[] = {
        {600, 0, 1}, {601, 0, 2}, {602, 0, 1}, {603, 0, 1}, {604, 0, 3}, {605, 0, 4}, {606, 0, 1}, {607, 0, 2}, {608, 0, 2},
        {609, 0, 3}, {610, 0, 4}, {611, 0, 4}, {612, 0, 3}, {613, 0, 3}, {614, 0, 2}, {615, 0, 4}, {616, 1, 1}, {617, 1, 1},
        {618, 1, 4}, {619, 1, 3}, {620, 1, 1}, {621, 1, 2}, {622, 1, 4}, {623, 1, 1}, {624, 1, 4}, {625, 1, 3}, {626, 1, 2},
        {627, 1, 3}, {628, 1, 3}, {629, 1, 2}, {630, 1, 4}, {631, 1, 2}, {632, 2, 1}, {633, 2, 1}, {634, 2, 1}, {635, 2, 2},
        {636, 2, 2}, {637, 2, 2}, {638, 2, 2}, {639, 2, 3}, {640, 2, 3}, {641, 2, 3}, {642, 2, 3}, {643, 2, 4}, {644, 2, 4},
        {645, 2, 4}, {646, 3, 1}, {647, 3, 3}, {648, 3, 2}, {649, 3, 3}, {650, 3, 4}, {651, 3, 2}, {652, 3, 4}, {653, 3, 2},
        {654, 3, 3}, {655, 3, 3}, {656, 3, 2}, {657, 3, 4}, {658, 3, 1}, {659, 3, 1}, {660, 3, 4}, {661, 3, 1}, {662, 4, 1},
        {663, 4, 1}, {664, 4, 1}, {665, 4, 1}, {666, 4, 2}, {667, 4, 2}, {668, 4, 2}, {669, 4, 2}, {670, 4, 3}, {671, 4, 3},
        {672, 4, 3}, {673, 4, 3}, {674, 4, 4}, {675, 4, 4}, {676, 4, 4}, {677, 4, 4}, {678, 5, 1}, {679, 5, 1}, {680, 5, 1},
        {681, 5, 1}, {682, 5, 2}, {683, 5, 2}, {684, 5, 2}, {685, 5, 2}, {686, 5, 4}, {687, 5, 3}, {688, 5, 3}, {689, 5, 3},
        {690, 5, 3}, {691, 5, 4}, {692, 5, 4}, {693, 5, 4}, {694, 6, 1}, {695, 6, 1}, {696, 6, 1}, {697, 6, 1}, {698, 6, 2},
        {699, 6, 2}, {700, 6, 2}, {701, 6, 2}, {702, 6, 3}, {703, 6, 3}, {704, 6, 3}, {705, 6, 3}, {706, 6, 4}, {707, 6, 4},
        {708, 6, 4}, {709, 6, 4}, {710, 7, 1}, {711, 7, 1}, {712, 7, 1}, {713, 7, 1}, {714, 7, 2}, {715, 7, 2}, {716, 7, 2},
        {717, 7, 2}, {718, 7, 3}, {719, 7, 3}, {720, 7, 3}, {721, 7, 3}, {722, 7, 4}, {723, 7, 4}, {724, 7, 4}, {725, 7, 4},
        {726, 8, 1}, {727, 8, 1}, {728, 8, 1}, {729, 8, 1}, {730, 8, 2}, {731, 8, 2}, {732, 8, 2}, {733, 8, 2}, {734, 8, 3},
        {735, 8, 3}, {736, 8, 3}, {737, 8, 3}, {738, 8, 4}, {739, 8, 4}, {740, 8, 4}, {741, 1, 2}, {742, 0, 1}, {743, 0, 4},
        {744, 0, 3}, {745, 0, 2}, {746, 1, 1}, {747, 1, 3}, {748, 1, 4}, {749, 2, 1}, {750, 2, 2}, {751, 2, 3}, {752, 2, 4},
        {753, 2, 4}, {754, 3, 3}, {755, 3, 1}, {756, 3, 2}, {757, 3, 4}, {758, 4, 1}, {759, 4, 2}, {760, 4, 3}, {761, 4, 4},
        {762, 5, 1}, {763, 5, 4}, {764, 5, 3}, {765, 5, 2}, {766, 6, 1}, {767, 6, 2}, {768, 6, 4}, {769, 6, 3}, {770, 7, 1},
        {771, 7, 2}, {772, 7, 3}, {773, 7, 4}, {774, 8, 1}, {775, 8, 2}, {776, 8, 3}, {777, 8, 4}, {778, 8, 4}, {779, 2, 1},
};
// clang-format on

TEST_F(HeroSkillsTest, LayoutsHoldEverySkillOnceWithItsDisciplineAndTier) {
    std::map<int32_t, Placed> expected;
    for (const Placed& p : kPlaced) expected[p.id] = p;
    ASSERT_EQ(expected.size(), 180u);
    std::set<int32_t> seen;
    struct Case {
        int32_t type;
        int32_t firstDiscipline;
    };
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{2, 6}, Case{100, 0}, Case{102, 3}, Case{101, 6}}) {
        SCOPED_TRACE(c.type);
        HeroData hero(c.type, false);
        ASSERT_EQ(hero.skills.size(), 60u);
        for (size_t i = 0; i < 60; ++i) {
            const SkillData* s = hero.skills[i];
            EXPECT_EQ(s->discipline, c.firstDiscipline + int32_t(i / 20)) << i;
            EXPECT_EQ(s->discipline, expected[s->type].discipline) << s->type;
            EXPECT_EQ(s->tier, expected[s->type].tier) << s->type;
            EXPECT_EQ(s->unlocked, 0);
            EXPECT_EQ(s->level, 1);
            if (c.type < 100) EXPECT_TRUE(seen.insert(s->type).second) << s->type;
        }
        if (c.type != 0) continue;
        EXPECT_EQ(hero.skills[16]->type, 742);
        EXPECT_EQ(hero.skills[16]->tier, 1);
        EXPECT_EQ(hero.skills[59]->type, 753);
        EXPECT_EQ(hero.skills[59]->discipline, 2);
        EXPECT_EQ(hero.skills[59]->tier, 4);
    }
    EXPECT_EQ(seen.size(), 180u);

    for (int32_t type : {3, 200, -1}) EXPECT_TRUE(HeroData(type, false).skills.empty()) << type;
    EXPECT_TRUE(HeroData(0, true).skills.empty());
}

TEST_F(HeroSkillsTest, TiersOpenByPointsSpent) {
    HeroData hero(0, false);
    EXPECT_EQ(hero.getDisciplineTier(0), 1);  // no entry
    struct Case {
        int32_t points;
        int32_t tier;
    };
    const Case cases[] = {{0, 1}, {4, 1}, {5, 2}, {14, 2}, {15, 3}, {34, 3}, {35, 4}, {49, 4}, {50, 10}, {10000, 10}};
    for (const Case c : cases) {
        hero.disciplinePoints[1] = c.points;
        EXPECT_EQ(hero.getDisciplineTier(1), c.tier) << c.points;
    }
    state.freePurchase = true;
    EXPECT_EQ(hero.getDisciplineTier(1), 999);
    EXPECT_EQ(hero.getDisciplineTier(5), 999);
    const int32_t requirements[][2] = {{1, 0}, {2, 5}, {3, 15}, {4, 35}, {5, 50}, {0, 50}, {-1, 50}};
    for (const auto& r : requirements) EXPECT_EQ(hero.getTierRequirement(r[0]), r[1]) << r[0];
}

TEST_F(HeroSkillsTest, UpgradePaysThePriceOrChangesNothing) {
    HeroData hero(0, false);
    SkillData* strike = skillAt(hero, 16);  // 742, price 1
    hero.skillPoints = 1;
    EXPECT_TRUE(hero.upgradeSkill(strike));
    EXPECT_EQ(strike->unlocked, 1);
    EXPECT_EQ(strike->level, 1);
    EXPECT_EQ(hero.skillPoints, 0);
    EXPECT_EQ(hero.disciplinePoints, (std::map<int32_t, int32_t>{{0, 1}}));
    EXPECT_FALSE(hero.upgradeSkill(strike));
    EXPECT_EQ(strike->level, 1);
    EXPECT_EQ(hero.skillPoints, 0);
    EXPECT_EQ(hero.disciplinePoints, (std::map<int32_t, int32_t>{{0, 1}}));

    // A locked price of 3 with 2 points: refused; with 3: paid whole.
    SkillData* rays = skillAt(hero, 35);  // 630
    ASSERT_EQ(rays->type, 630);
    hero.skillPoints = 2;
    EXPECT_FALSE(hero.upgradeSkill(rays));
    EXPECT_EQ(rays->unlocked, 0);
    hero.skillPoints = 3;
    EXPECT_TRUE(hero.upgradeSkill(rays));
    EXPECT_EQ(hero.skillPoints, 0);
    EXPECT_EQ(hero.disciplinePoints[1], 3);
    EXPECT_EQ(rays->getSkillPointCost(), 1);

    // Free purchases still count the points spent.
    state.freePurchase = true;
    EXPECT_TRUE(hero.upgradeSkill(strike));
    EXPECT_EQ(strike->level, 2);
    EXPECT_EQ(hero.skillPoints, 0);
    EXPECT_EQ(hero.disciplinePoints[0], 2);
    EXPECT_FALSE(hero.upgradeSkill(nullptr));
}

TEST_F(HeroSkillsTest, ResetRefundsAndLocksEverySkill) {
    HeroData hero(0, false);
    hero.skillPoints = 5;
    for (size_t position : {0, 0, 0, 40, 41}) ASSERT_TRUE(hero.upgradeSkill(skillAt(hero, position)));
    EXPECT_EQ(hero.skillPoints, 0);
    EXPECT_EQ(hero.getMainDiscipline(), 0);
    EXPECT_EQ(hero.getClassName(), "Knight");
    EXPECT_EQ(skillAt(hero, 0)->level, 3);
    hero.resetSkills();
    EXPECT_EQ(hero.skillPoints, 5);
    EXPECT_TRUE(hero.disciplinePoints.empty());
    for (const SkillData* s : hero.skills) {
        EXPECT_EQ(s->unlocked, 0) << s->type;
        EXPECT_EQ(s->level, 1) << s->type;
    }
    EXPECT_EQ(skillAt(hero, 0)->description, "+2 damageStat");
    EXPECT_EQ(hero.getMainDiscipline(), -1);
    EXPECT_EQ(hero.getClassName(), "Hero");

    // A refund onto saved points near the top stops there.
    hero.skillPoints = INT32_MAX - 2;
    hero.disciplinePoints = {{0, 10000}, {1, 10000}};
    hero.resetSkills();
    EXPECT_EQ(hero.skillPoints, INT32_MAX);
}

TEST_F(HeroSkillsTest, MainDisciplineHasTheMostPointsLowestOnATie) {
    struct Case {
        std::map<int32_t, int32_t> points;
        int32_t main;
        const char* className;
    };
    const Case cases[] = {
        {{}, -1, "Hero"},
        {{{0, 0}, {2, 0}}, -1, "Hero"},
        {{{0, 4}, {2, 4}}, 0, "Knight"},
        {{{2, 4}, {1, 3}}, 2, "Mage"},
        {{{8, 1}}, 8, "Druid"},
        {{{3, 2}, {4, 5}, {5, 5}}, 4, "Berzerker"},
    };
    HeroData hero(0, false);
    for (const Case& c : cases) {
        hero.disciplinePoints = c.points;
        EXPECT_EQ(hero.getMainDiscipline(), c.main);
        EXPECT_EQ(hero.getClassName(), c.className);
    }
}

TEST_F(HeroSkillsTest, SkillsAndPointsSurviveSavingAndLoading) {
    HeroData hero(1, false);
    hero.skillPoints = 10;
    for (size_t position : {0, 0, 16, 25, 59}) ASSERT_TRUE(hero.upgradeSkill(skillAt(hero, position)));
    const std::string saved = hero.serializeProperties();
    EXPECT_FALSE(hero.skillSaveDataString.empty());
    EXPECT_EQ(unpackStringMap(hero.classTreeDataString),
              (std::map<std::string, std::string>{{"3", "3"}, {"4", "1"}, {"5", "1"}}));

    HeroData loaded(1, false);
    loaded.deserializeProperties(saved);
    ASSERT_EQ(loaded.skills.size(), 60u);
    for (size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(loaded.skills[i]->type, hero.skills[i]->type) << i;
        EXPECT_EQ(loaded.skills[i]->level, hero.skills[i]->level) << i;
        EXPECT_EQ(loaded.skills[i]->unlocked, hero.skills[i]->unlocked) << i;
        EXPECT_EQ(loaded.skills[i]->description, hero.skills[i]->description) << i;
    }
    EXPECT_EQ(loaded.skills[0]->level, 2);
    EXPECT_EQ(loaded.disciplinePoints, hero.disciplinePoints);
    EXPECT_EQ(loaded.skillPoints, hero.skillPoints);
    EXPECT_EQ(loaded.getClassName(), hero.getClassName());

    // Without points spent the points string is empty; without skills both are.
    HeroData fresh(2, false);
    fresh.serializeProperties();
    EXPECT_FALSE(fresh.skillSaveDataString.empty());
    EXPECT_TRUE(fresh.classTreeDataString.empty());
    HeroData none(3, false);
    none.skillSaveDataString = "x";
    none.serializeProperties();
    EXPECT_TRUE(none.skillSaveDataString.empty());
    EXPECT_TRUE(none.classTreeDataString.empty());
}

TEST_F(HeroSkillsTest, BadSavedSkillEntriesAreRefusedOneLineEach) {
    test::LogCapture log;
    HeroData hero(0, false);
    const std::string ok = packStringMap({{"level", "2"}, {"unlocked", "1"}});
    const std::string skillsText = packStringMap({
        {"0", ok},
        {"60", ok},
        {"-1", ok},
        {"x", ok},
        {"1", packStringMap({{"level", "6"}, {"unlocked", "1"}})},  // 602 tops at 5
        {"2", packStringMap({{"level", "0"}, {"unlocked", "1"}})},
    });
    const std::string pointsText = packStringMap({
        {"0", "12"},
        {"9", "5"},
        {"-1", "5"},
        {"2", "10001"},
        {"3", "-4"},
        {"4", "1e3"},
        {"5", "10000"},
    });
    std::map<std::string, std::string> values = unpackStringMap(hero.serializeProperties());
    values["skillSaveDataString"] = skillsText;
    values["classTreeDataString"] = pointsText;
    HeroData& loaded = hero;
    log.take();
    loaded.deserializeProperties(packStringMap(values));
    EXPECT_EQ(loaded.skills[0]->level, 2);
    EXPECT_EQ(loaded.skills[0]->unlocked, 1);
    EXPECT_EQ(loaded.skills[1]->level, 1);
    EXPECT_EQ(loaded.skills[1]->unlocked, 1);
    EXPECT_EQ(loaded.skills[2]->level, 1);
    EXPECT_EQ(loaded.disciplinePoints, (std::map<int32_t, int32_t>{{0, 12}, {5, 10000}}));
    EXPECT_EQ(log.take().size(), 3u + 2u + 5u);
    for (const SkillData* s : loaded.skills) {
        EXPECT_GE(s->level, 1);
        EXPECT_LE(s->level, s->maxLevel);
    }
}

}  // namespace
}  // namespace keld
