// The human army kinds 1054 to 1063: the kind table's rows, then each
// kind's looks by tier, weapon, voices and AI behaviours, with and without
// its team's record, at levels 0 and the largest.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/units/kinds/HumanArmyKinds.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/game/units/kinds/KindTestHelpers.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

using namespace test::humankinds;

class HumanArmyKindsTest : public ::testing::Test {
protected:
    test::UnitHarness h{2190};

    // The level comes with the record; without one a unit is of level 1.
    Unit* build(int32_t type, int32_t level, bool withRecord = true) { return h.build(type, 3, level, withRecord); }
    Unit* recipeOnly(int32_t type, int32_t level) { return test::humankinds::recipeOnly(h, type, level); }
    template <class Change>
    Unit* buildWith(int32_t type, int32_t level, Change change) {
        return test::humankinds::buildWith(h, type, level, change);
    }
};

const std::vector<std::string> kEliteAttack = [] {
    std::vector<std::string> v;
    for (char c = 'a'; c <= 'k'; ++c) v.push_back(std::string("Human Elite - Attack - 01") + c + ".wav");
    return v;
}();
const std::vector<std::string> kEliteHeavy = {
    "Human Elite - Attack Heavy - 01a.wav", "Human Elite - Attack Heavy - 01b.wav",
    "Human Elite - Attack Heavy - 01c.wav", "Human Elite - Attack Heavy - 01d.wav"};
const std::vector<std::string> kBowVoices = {"catapult_att1.wav", "catapult_att2.wav", "catapult_att3.wav",
                                             "catapult_att4.wav"};

TEST(HumanArmyKindTable, RowsOfTheKindsWithOneScale) {
    const char* human = "human.rkm2";
    test::expectKindRows({
        {1054, 0, -1, 2, 1.0f, 20.0f, 40.0f, 0, {9, 11}, {human, human, human}, 2},
        {1055, 0, 0, 2, 1.0f, 20.0f, 40.0f, 1, {}, {human, human, human}, 2},
        {1056, 0, 16, 2, 1.0f, 20.0f, 40.0f, 1, {1, 3, 4}, {"human_shielder.rkm2", "human_shielder.rkm2",
                                                              "human_shielder.rkm2"}, 2},
        {1057, 0, 0, 3, 1.0f, 20.0f, 40.0f, 1, {}, {human, human, human}, 2},
        {1058, 0, 16, 2, 1.0f, 20.0f, 40.0f, 1, {}, {human, human, human}, 2},
        {1059, 0, 16, 2, 1.0f, 20.0f, 40.0f, 1, {}, {human, human, human}, 2},
        {1060, 0, -1, 2, 1.08f, 20.0f, 43.2f, 1, {}, {human, human, human}, 2},
        {1063, 0, 4, 2, 1.0f, 20.0f, 40.0f, 1, {14}, {"human_cavalry.rkm2", "human_cavalry.rkm2",
                                                       "human_cavalry.rkm2"}, 2},
    });
}

// The guards grow with the tier; their centre follows the scale before the
// finish's roll.
TEST_F(HumanArmyKindsTest, GuardsScaleByTier) {
    struct Row {
        int32_t type;
        int32_t level;
        float scale;
        bool heavyArmour;
    };
    for (const Row& row : {Row{1061, 1, 1.13f, false}, Row{1061, 3, 1.14f, true}, Row{1061, 5, 1.15f, true},
                           Row{1062, 2, 1.13f, false}, Row{1062, 4, 1.14f, true}, Row{1062, 6, 1.15f, true}}) {
        Unit* u = build(row.type, row.level);
        EXPECT_EQ(u->targetingMode, 0) << row.type;
        EXPECT_FLOAT_EQ(u->centerOffset[1], 40.0f * row.scale) << row.type << " level " << row.level;
        EXPECT_NEAR(u->unitScale / row.scale, 1.0f, 0.0201f) << row.type;
        EXPECT_EQ(partCount(*u, "human_equipment_heavyarmor5.rkm2"), row.heavyArmour ? 1 : 0) << row.level;
        EXPECT_EQ(partCount(*u, "human_equipment_shoulder8.rkm2"), 2);
        u->destroy();
    }
}

TEST_F(HumanArmyKindsTest, BannermanAddsGoldAndLeadsWithoutWeapon) {
    Unit* u = build(1054, 5);
    EXPECT_TRUE(u->weapons.empty());
    EXPECT_FLOAT_EQ(u->currencyIncome.at("gold"), 1.0f);
    EXPECT_EQ(u->walkAnimationName, "banner_walk");
    EXPECT_EQ(u->idleAnimationName, "banner_idle");
    EXPECT_EQ(u->strafeOtherAnimationName, "banner_walk");
    EXPECT_EQ(u->turnAnimationName, "banner_walk");
    EXPECT_EQ(u->hitAnimationName, "");
    for (const char* file : {"human_equipment_helmet_visor1.rkm2", "human_equipment_helmet2.rkm2",
                             "human_equipment_heavyarmor.rkm2"}) {
        EXPECT_EQ(partCount(*u, file), 1) << file;
    }
    EXPECT_EQ(partCount(*u, "human_equipment_shoulder5.rkm2"), 2);
    EXPECT_EQ(partCount(*u, "human_equipment_shoulder1.rkm2"), 0);
    ASSERT_EQ(u->ais.size(), 2u);
    EXPECT_EQ(aiValues(*u->ais[0]), (std::vector<float>{9, 300, 0, 0, 0, 0}));
    EXPECT_EQ(aiValues(*u->ais[1]), (std::vector<float>{11, 300, 300, 0, 0, 0}));
    u->destroy();
}

TEST_F(HumanArmyKindsTest, FootmanCooldownAndLooksByLevel) {
    struct Row {
        int32_t level;
        float cooldown;
        int32_t bodyVariant;
        const char* head;
        bool mohawkAndPads;
    };
    for (const Row& row : {Row{1, 5.0f, 14, "human_equipment_hood_chainmail.rkm2", false},
                           Row{2, 4.5f, 14, "human_equipment_hood_chainmail.rkm2", false},
                           Row{3, 4.0f, 3, "human_equipment_helmet1.rkm2", false},
                           Row{5, 3.0f, 3, "human_equipment_helmet1.rkm2", true},
                           Row{6, 2.5f, 3, "human_equipment_helmet1.rkm2", true}}) {
        Unit* u = build(1055, row.level);
        SVWeapon* w = mainWeapon(*u);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->coolDownDuration, row.cooldown) << row.level;
        EXPECT_EQ(u->getMaterialFrame(), row.bodyVariant) << row.level;
        EXPECT_EQ(partCount(*u, row.head), 1) << row.level;
        EXPECT_EQ(partCount(*u, "human_equipment_helmet_addon_mohawk.rkm2"), row.mohawkAndPads ? 1 : 0);
        EXPECT_EQ(partCount(*u, "human_equipment_shoulder2.rkm2"), row.mohawkAndPads ? 2 : 0);
        EXPECT_TRUE(w->coneStrike);
        EXPECT_FLOAT_EQ(w->getStat("effectArc"), 90.0f);
        EXPECT_FLOAT_EQ(w->getStat("range"), 40.0f);
        EXPECT_FLOAT_EQ(w->getStat("maxRange"), 50.0f);
        EXPECT_TRUE(w->animationVariants);
        EXPECT_EQ(u->hasShield, 1);
        EXPECT_FLOAT_EQ(u->attackShoutChance, 0.1f);
        EXPECT_EQ(u->attackShouts, (std::vector<std::string>{"peon_att1.wav", "peon_att2.wav"}));
        u->destroy();
    }
}

TEST_F(HumanArmyKindsTest, ShieldKnightReachShieldsAndAIs) {
    struct Row {
        int32_t level;
        const char* shield;
    };
    for (const Row& row : {Row{1, "human_equipment_shield2.rkm2"}, Row{4, "human_equipment_shield2.rkm2"},
                           Row{5, "human_equipment_shield5.rkm2"}}) {
        Unit* u = recipeOnly(1056, row.level);
        ASSERT_EQ(u->ais.size(), 3u);
        EXPECT_EQ(aiValues(*u->ais[0]), (std::vector<float>{1, 300.0f * float(row.level), 0, 0, 0, 0}));
        EXPECT_EQ(u->ais[1]->type, 3);
        EXPECT_EQ(u->ais[2]->type, 4);
        const Model* shield = part(*u, row.shield);
        ASSERT_NE(shield, nullptr) << row.level;
        EXPECT_FLOAT_EQ(shield->scaleX, 1.2f);
        EXPECT_FLOAT_EQ(shield->scaleZ, 1.2f);
        EXPECT_EQ(u->targetPriorities, (std::vector<int32_t>{13, 15}));
        EXPECT_FLOAT_EQ(u->getStat("rangedDamageReductionPercent"), 0.5f);
        EXPECT_EQ(mainWeapon(*u)->attackAnimation, "attack4");
        EXPECT_EQ(u->attackShouts, kEliteAttack);
        u->destroy();
    }
    Unit* u = buildWith(1056, 3, [](UnitData& r) { r.params[0] = 777.0f; });
    EXPECT_FLOAT_EQ(u->ais[0]->params[0], 777.0f);
    u->destroy();
}

TEST_F(HumanArmyKindsTest, ArchersTargetTypesAndBows) {
    struct Row {
        int32_t type;
        int32_t level;
        int32_t category;
        int32_t targetType;
        const char* bowMesh;
    };
    for (const Row& row : {Row{1057, 1, 0, 3, "1"}, Row{1057, 3, 0, 3, "1"}, Row{1057, 5, 2, 3, "1"},
                           Row{1058, 1, 0, 2, "1"}, Row{1058, 2, 0, 2, "1"}, Row{1058, 3, 0, 2, "2"},
                           Row{1058, 5, 1, 3, "2"}}) {
        Unit* u = buildWith(row.type, row.level, [&](UnitData& r) { r.category = row.category; });
        EXPECT_EQ(u->targetTypeId, row.targetType) << row.type << " level " << row.level;
        const Model* bow = u->bowModel.get();
        ASSERT_NE(bow, nullptr);
        EXPECT_EQ(bow->modelName, "bows.rkm2");
        for (const char* mesh : {"1", "2", "3", "4"}) {
            EXPECT_EQ(meshShown(bow, mesh), std::string(mesh) == row.bowMesh) << row.type << " mesh " << mesh;
        }
        EXPECT_EQ(u->attackShouts, kBowVoices);
        EXPECT_EQ(u->idleAnimationName, "bow_idle");
        EXPECT_EQ(u->idleExitAnimationName, "bow_to_idle");
        EXPECT_EQ(u->idleEnterAnimationName, "idle_to_bow");
        SVWeapon* w = mainWeapon(*u);
        EXPECT_EQ(w->projectileType, 805);
        EXPECT_EQ(w->projectileRef, 1);
        EXPECT_FALSE(w->showShotEffect);
        EXPECT_FLOAT_EQ(w->projectileSpeed, 0.04f * u->getStat("rangeStat"));
        u->destroy();
    }
    Unit* archer = build(1057, 1);
    EXPECT_FLOAT_EQ(archer->attackShoutChance, 0.05f);
    EXPECT_FALSE(archer->prefersWalls);
    archer->destroy();
    Unit* siege = build(1058, 1);
    EXPECT_EQ(siege->targetingMode, 16);
    EXPECT_TRUE(siege->prefersWalls);
    EXPECT_EQ(siege->siegePriority, 1);
    EXPECT_FLOAT_EQ(mainWeapon(*siege)->coolDownDuration, 5.0f);
    siege->destroy();
}

TEST_F(HumanArmyKindsTest, PikemanStrikesArmourWithHeavyRolls) {
    Unit* u = build(1059, 3);
    EXPECT_EQ(u->targetingMode, 16);
    EXPECT_FALSE(u->prefersWalls);
    SVWeapon* w = mainWeapon(*u);
    EXPECT_FLOAT_EQ(w->getStat("effectArc"), 25.0f);
    EXPECT_EQ(w->attackAnimation, "unit_2handed_attack3");
    EXPECT_FLOAT_EQ(w->getStat("range"), 100.0f);
    EXPECT_FLOAT_EQ(w->getStat("maxRange"), 120.0f);
    EXPECT_FLOAT_EQ(w->heavyHitChance, 0.5f);
    EXPECT_EQ(u->heavyAttackShouts, kEliteHeavy);
    EXPECT_EQ(u->attackShouts, kEliteAttack);
    EXPECT_EQ(u->walkAnimationName, "spear_walk");
    EXPECT_EQ(partCount(*u, "human_equipment_shoulder1.rkm2"), 2);
    u->destroy();
}

TEST_F(HumanArmyKindsTest, CaptainSpecialOnlyWithRecord) {
    Unit* plain = build(1060, 2, false);
    EXPECT_EQ(plain->weapons.size(), 1u);
    EXPECT_TRUE(plain->extraWeapons.empty());
    EXPECT_FLOAT_EQ(plain->currencyIncome.at("gold"), 0.5f);
    EXPECT_FLOAT_EQ(mainWeapon(*plain)->heavyHitChance, 0.5f);
    EXPECT_TRUE(plain->attackShouts.empty() || plain->attackShouts == plain->dataSounds);
    plain->destroy();
    Unit* u = buildWith(1060, 4, [](UnitData& r) {
        r.params[0] = 11.0f;
        r.params[1] = 22.0f;
        r.params[2] = 33.0f;
    });
    SVWeapon* special = specialWeapon(*u);
    ASSERT_NE(special, nullptr);
    EXPECT_FLOAT_EQ(special->getStat("range"), 1000.0f);
    EXPECT_FLOAT_EQ(special->getStat("duration"), 30.0f);
    EXPECT_FLOAT_EQ(special->param1, 11.0f);
    EXPECT_FLOAT_EQ(special->param2, 22.0f);
    EXPECT_FLOAT_EQ(special->param3, 33.0f);
    u->destroy();
}

TEST_F(HumanArmyKindsTest, BlackGuardAlwaysHeavyRedGuardGuardsTheHero) {
    Unit* black = build(1061, 1);
    SVWeapon* w = mainWeapon(*black);
    EXPECT_TRUE(w->heavyHit);
    EXPECT_LT(w->heavyHitChance, 0.0f);
    EXPECT_TRUE(w->bladeSoundsWithForce);
    ASSERT_EQ(black->ais.size(), 1u);
    EXPECT_EQ(aiValues(*black->ais[0]), (std::vector<float>{17, 0, 0, 0, 0, 0}));
    black->destroy();
    Unit* red = build(1062, 1);
    EXPECT_FALSE(mainWeapon(*red)->heavyHit);
    ASSERT_EQ(red->ais.size(), 2u);
    EXPECT_EQ(aiValues(*red->ais[0]), (std::vector<float>{13, 500, 800, 75, 0, 0}));
    EXPECT_EQ(aiValues(*red->ais[1]), (std::vector<float>{0, 100, 0, 0, 0, 0}));
    red->destroy();
}

TEST_F(HumanArmyKindsTest, KnightRidesWithALance) {
    Unit* u = build(1063, 5);
    EXPECT_EQ(u->targetingMode, 4);
    EXPECT_EQ(u->walkAnimationName, "run");
    EXPECT_EQ(u->teamPositionSpawn, 1);
    SVWeapon* w = mainWeapon(*u);
    EXPECT_FLOAT_EQ(w->getStat("effectArc"), 45.0f);
    EXPECT_FLOAT_EQ(w->getStat("shootThrough"), 1.0f);
    EXPECT_FLOAT_EQ(w->getStat("maxRange"), 120.0f);
    EXPECT_TRUE(w->noPushBack);
    EXPECT_EQ(partCount(*u, "lance.rkm2"), 1);
    EXPECT_EQ(partCount(*u, "human_equipment_shoulder9.rkm2"), 2);
    EXPECT_EQ(aiValues(*u->ais[0]), (std::vector<float>{14, 800, 40, 0, 0, 0}));
    u->destroy();
}

// The heavy roll is one synchronised draw at each attack start; the black
// guard's blows are heavy without one. Two uses each, against the same
// weapon without its roll.
TEST_F(HumanArmyKindsTest, HeavyRollsDrawOncePerAttackStart) {
    struct Row {
        int32_t type;
        int32_t extraDraws;
    };
    for (const Row& row : {Row{1059, 2}, Row{1060, 2}, Row{1063, 2}, Row{1071, 2}, Row{1061, 0}}) {
        Unit* u = build(row.type, 3);
        SVWeapon* w = mainWeapon(*u);
        ASSERT_NE(w, nullptr);
        const auto twoUses = [&] {
            return test::UnitHarness::syncDraws([&] {
                for (int i = 0; i < 2; ++i) {
                    w->use();
                    w->cancel();
                    w->stopCooldown();
                }
            });
        };
        const int32_t rolled = twoUses();
        const float chance = w->heavyHitChance;
        w->heavyHitChance = -1.0f;
        const int32_t plain = twoUses();
        w->heavyHitChance = chance;
        EXPECT_EQ(rolled - plain, row.extraDraws) << row.type;
        u->destroy();
    }
}

// No tier: no body and no attachments, but the weapon, voices and AI.
TEST_F(HumanArmyKindsTest, LevelZeroGivesNoLookButTheRest) {
    struct Row {
        int32_t type;
        size_t weapons;
        size_t ais;
        int shield;
    };
    for (const Row& row : {Row{1054, 0, 2, 0}, Row{1055, 1, 0, 0}, Row{1056, 1, 3, 1}, Row{1057, 1, 0, 0},
                           Row{1058, 1, 0, 0}, Row{1059, 1, 0, 0}, Row{1060, 1, 0, 0}, Row{1061, 1, 1, 0},
                           Row{1062, 1, 2, 0}, Row{1063, 1, 1, 0}}) {
        Unit* u = buildWith(row.type, 0, [](UnitData&) {});
        EXPECT_EQ(u->level, 0);
        EXPECT_TRUE(u->modelName.empty()) << row.type;
        EXPECT_TRUE(u->parts.empty()) << row.type;
        EXPECT_EQ(u->weapons.size(), row.weapons) << row.type;
        EXPECT_EQ(u->ais.size(), row.ais) << row.type;
        EXPECT_EQ(u->hasShield, row.shield) << row.type;
        u->destroy();
    }
}

// Without a record the fallbacks hold at any level: 300 x level in 64 bits
// at the largest, and no look below 1.
TEST_F(HumanArmyKindsTest, AnyLevelRunsEveryRecipeWithoutRecord) {
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    for (const auto& [type, recipe] : humanArmyRecipes()) {
        for (int32_t level : {kTop, 0, -7}) {
            Unit* u = build(1010, 1);
            KindBuilder b(*u, *u, nullptr, level);
            recipe(b);
            EXPECT_EQ(u->modelName.empty(), level < 1) << type << " level " << level;
            if (type == 1056) {
                EXPECT_FLOAT_EQ(u->ais[0]->params[0], float(300.0 * double(level)));
            }
            u->destroy();
        }
    }
}

TEST_F(HumanArmyKindsTest, EveryKindFindsItsContentWithTwoDraws) {
    for (const auto& [type, recipe] : humanArmyRecipes()) {
        for (int32_t level : {1, 3, 5}) {
            for (bool withRecord : {false, true}) {
                const int32_t before = syncRandomDrawCount();
                Unit* u = build(type, level, withRecord);
                EXPECT_EQ(syncRandomDrawCount() - before, 2) << type;
                u->destroy();
            }
        }
    }
    EXPECT_EQ(UnitContentLog::missCount(), 0);
    for (const std::string& miss : UnitContentLog::misses()) ADD_FAILURE() << miss;
}

}  // namespace
}  // namespace keld
