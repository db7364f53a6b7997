// The enemy elites, goblin specials and the War Bannerman (1106-1120): their
// kind table rows, the two targeting rolls, the weapons' values, the
// Bannerman's tiers, the armourer's aura, the record-read values and their
// fallbacks, odd levels; and over the whole table: every kind has its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/Game3DAura.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/game/units/kinds/KindTestHelpers.h"
#include "tests/game/units/kinds/SkeletonGoblinChecks.h"

namespace keld {
namespace {

using test::AIRow;
using test::expectAIs;
using test::expectWeapon;
using test::mainWeapon;
using test::specialWeapon;

constexpr int32_t kFirstElite = 1106;
constexpr int32_t kLastElite = 1120;

std::vector<int32_t> eliteTypes() {
    std::vector<int32_t> types;
    for (int32_t t = kFirstElite; t <= kLastElite; ++t) types.push_back(t);
    return types;
}

class EnemyEliteKindsTest : public ::testing::Test {
protected:
    test::UnitHarness h{2114};
    Unit* plain(int32_t type, int32_t level = 1) { return h.build(type, 3, level, false); }
};

TEST(EnemyEliteKindsTable, KindTableRows) {
    using test::KindRow;
    const auto row = [](int32_t type, int32_t race, int32_t mode, float scale, size_t weapons, std::vector<int32_t> ais,
                        const char* body, float radius = 20.0f) {
        return KindRow{type, race, mode, 2, scale, radius, 40.0f * scale, weapons, std::move(ais), {body, body, body}, 2};
    };
    // 1116 and 1118 roll their targeting mode: checked on their own below.
    test::expectKindRows({
        row(1106, 200, 15, 1.3f, 1, {0}, "orc.rkm2"),
        row(1107, 102, 9, 1.65f, 1, {}, "mummy.rkm2"),
        row(1108, 208, 9, 2.0f, 1, {}, "wraith.rkm2"),
        row(1109, 0, -1, 1.0f, 0, {9, 11}, "human.rkm2"),
        row(1110, 101, 11, 1.1f, 1, {1}, "goblin.rkm2"),
        row(1111, 200, 9, 1.5f, 1, {14}, "hyena_orc_rider.rkm2"),
        row(1112, 101, 16, 1.3f, 1, {2}, "goblin.rkm2"),
        row(1113, 101, 16, 1.05f, 1, {3, 4}, "goblin.rkm2"),
        row(1114, 101, 16, 1.0f, 1, {}, "goblin_ranged.rkm2"),
        row(1115, 101, 15, 1.05f, 1, {}, "goblin.rkm2"),
        row(1117, 101, 16, 1.15f, 1, {}, "goblin.rkm2"),
        row(1119, 100, 11, 1.2f, 1, {}, "skeleton.rkm2"),
        row(1120, 202, 13, 1.5f, 2, {1}, "spider.rkm2", 40.0f),
    });
}

// The roll is the recipe's first draw: replayed from the same seed, its
// outcome gives the mode (a draw within the chance: 11); both outcomes met.
TEST_F(EnemyEliteKindsTest, BerzerkerAndSwordsmanRollTheirTargetingFirst) {
    for (const auto& [type, chance, weapons] : {std::tuple{1116, 0.5f, size_t(1)}, std::tuple{1118, 0.4f, size_t(2)}}) {
        bool seen[2] = {false, false};
        for (int32_t seed = 1; seed <= 12; ++seed) {
            seedRandom(seed);
            const bool hit = randomChance(chance);
            seen[hit ? 1 : 0] = true;
            seedRandom(seed);
            const int32_t before = syncRandomDrawCount();
            Unit* u = plain(type, 3);
            EXPECT_EQ(syncRandomDrawCount() - before, 3) << type;
            EXPECT_EQ(u->targetingMode, hit ? 11 : 9) << type << " seed " << seed;
            EXPECT_EQ(u->weapons.size(), weapons) << type;
            u->destroy();
        }
        EXPECT_TRUE(seen[0] && seen[1]) << type;
    }
    Unit* swordsman = plain(1118);
    EXPECT_EQ(swordsman->raceTypeId, 100);
    EXPECT_EQ(swordsman->modelName, "skeleton.rkm2");
    for (const auto& [hand, scale] : {std::pair{"r_hand", 1.25f}, std::pair{"l_hand", 1.0f}}) {
        Model* blade = test::attachedAt(test::attachedAt(swordsman, hand, "sword_handle.rkm2"), "blade",
                                        "sword_blades_curved.rkm2");
        EXPECT_TRUE(test::onlyMeshShown(blade, "1")) << hand;
        if (blade) EXPECT_FLOAT_EQ(blade->scaleY, scale) << hand;
    }
    swordsman->destroy();
}

TEST_F(EnemyEliteKindsTest, BerzerkerIsNearImmuneAndMayDieOnAnyHit) {
    Unit* u = plain(1116);
    EXPECT_FLOAT_EQ(u->getStat("rangedDamageReductionPercent"), 0.99999f);
    EXPECT_FLOAT_EQ(u->getStat("meleeDamageReductionPercent"), 0.99999f);
    EXPECT_FLOAT_EQ(u->abilityValue, 0.05f);
    expectAIs(*u, {{0, {200, 0, 0, 0, 0}}});
    Model* spikes = test::attachedAt(u, "r_shoulder", "skeleton_equipment_shoulder_spikes.rkm2");
    ASSERT_NE(spikes, nullptr);
    EXPECT_FLOAT_EQ(spikes->scaleX, -1.3f);
    EXPECT_FLOAT_EQ(spikes->scaleY, 1.3f);
    ASSERT_NE(test::attachedAt(u, "back", "skeleton_equipment_back_spikes.rkm2"), nullptr);
    EXPECT_FLOAT_EQ(test::attachedAt(u, "back", "skeleton_equipment_back_spikes.rkm2")->scaleZ, 1.3f);
    u->destroy();
    Unit* recorded = test::humankinds::buildWith(h, 1116, 2, [](UnitData& r) { r.params[0] = 0.07f; });
    EXPECT_FLOAT_EQ(recorded->abilityValue, 0.07f);
    recorded->destroy();
}

TEST_F(EnemyEliteKindsTest, ArmorersAuraCoversItsTeamsUnitsOverTheBattle) {
    Unit* u = plain(1112);
    const Game3DAura* aura = u->getAura("goblinArmorer");
    ASSERT_NE(aura, nullptr);
    EXPECT_TRUE(aura->friendly);
    EXPECT_FALSE(aura->affectsEmitter);
    EXPECT_FLOAT_EQ(aura->radius, 1000000.0f);
    EXPECT_EQ(aura->candidates.get(), Game3DModel::models->filterByInt("modelSubType", 1));
    ASSERT_EQ(aura->modifications.size(), 1u);
    EXPECT_EQ(aura->modifications[0].statName, "armorStat");
    EXPECT_EQ(aura->modifications[0].kind, 0);
    EXPECT_FLOAT_EQ(aura->modifications[0].value, 25.0f);
    expectAIs(*u, {{2, {150, 2, 6, 2, 5}}});
    EXPECT_FLOAT_EQ(mainWeapon(*u)->bruiseChance, 0.5f);
    EXPECT_FLOAT_EQ(mainWeapon(*u)->bruiseStaminaDrain, 30.0f);
    u->destroy();
    Unit* recorded = test::humankinds::buildWith(h, 1112, 3, [](UnitData& r) { r.params[0] = 40.0f; });
    EXPECT_FLOAT_EQ(recorded->getAura("goblinArmorer")->modifications[0].value, 40.0f);
    recorded->destroy();
}

TEST_F(EnemyEliteKindsTest, BannermansGearFollowsItsTierAndItNeverArms) {
    struct Row {
        int32_t level;
        const char* body;
        bool heavyArmour;
        const char* shoulder;
    };
    for (const Row& row : {Row{1, "human.rkm2", false, "human_equipment_shoulder1.rkm2"},
                           Row{4, "human.rkm2", false, "human_equipment_shoulder1.rkm2"},
                           Row{5, "human.rkm2", true, "human_equipment_shoulder5.rkm2"},
                           Row{0, "", false, nullptr}}) {
        for (bool withRecord : {false, true}) {
            Unit* u = withRecord ? h.build(1109, 3, row.level, true) : test::humankinds::recipeOnly(h, 1109, row.level);
            EXPECT_EQ(u->modelName, row.body) << row.level;
            EXPECT_EQ(test::attachedAt(u, "back", "human_equipment_heavyarmor.rkm2") != nullptr, row.heavyArmour)
                << row.level;
            if (row.shoulder) {
                EXPECT_NE(test::attachedAt(u, "l_shoulder", row.shoulder), nullptr) << row.level;
                Model* right = test::attachedAt(u, "r_shoulder", row.shoulder);
                ASSERT_NE(right, nullptr) << row.level;
                EXPECT_LT(right->scaleX, 0.0f);
                EXPECT_NE(test::attachedAt(u, "r_hand", "equipment_warbannerman_banner.rkm2"), nullptr);
            } else {
                EXPECT_TRUE(u->parts.empty());
            }
            EXPECT_TRUE(u->weapons.empty());
            EXPECT_TRUE(u->extraWeapons.empty());
            expectAIs(*u, {{9, {300, 0, 0, 0, 0}}, {11, {300, 300, 0, 0, 0}}});
            EXPECT_EQ(u->walkAnimationName, "banner_walk");
            EXPECT_EQ(u->idleAnimationName, "banner_idle");
            EXPECT_TRUE(u->hitAnimationName.empty());
            u->destroy();
        }
    }
}

TEST_F(EnemyEliteKindsTest, SwordsmanAndSpiderPickOneOfTwoWeapons) {
    Unit* swordsman = plain(1118);
    SVWeapon* quick = mainWeapon(*swordsman, 0);
    SVWeapon* heavy = mainWeapon(*swordsman, 1);
    ASSERT_NE(heavy, nullptr);
    expectWeapon(quick, {{"range", 60}, {"maxRange", 70}, {"coolDownDuration", 1.5f}, {"effectDelay", 0.66f}}, "quick");
    EXPECT_FLOAT_EQ(quick->variantWeight, 0.5f);
    // The unit's "damageStat" decides the first; the second is its own.
    expectWeapon(quick, {{"minDamage", 0}, {"maxDamage", 0}}, "quick");
    EXPECT_FLOAT_EQ(quick->disarmChance, 0.5f);
    EXPECT_FLOAT_EQ(quick->disarmTime, 2.0f);
    EXPECT_EQ(quick->useKind, GameWeapon::kPlainWeapon);
    expectWeapon(heavy, {{"range", 100}, {"maxRange", 120}, {"coolDownDuration", 5}, {"startDelay", 0.35f},
                         {"useKind", float(GameWeapon::kChargeAttack)}},
                 "heavy");
    EXPECT_FLOAT_EQ(heavy->variantWeight, 0.5f);
    expectWeapon(heavy, {{"minDamage", 35}, {"maxDamage", 35}}, "heavy");
    EXPECT_TRUE(heavy->heavyHit);
    EXPECT_FLOAT_EQ(heavy->disarmChance, 0.0f);
    EXPECT_TRUE(quick->bladeSoundsWithForce && heavy->bladeSoundsWithForce);
    EXPECT_FLOAT_EQ(swordsman->getStat("meleeDamageReductionPercent"), 0.5f);
    expectAIs(*swordsman, {{0, {400, 0, 0, 0, 0}}});
    swordsman->destroy();

    Unit* spider = plain(1120);
    SVWeapon* bite = mainWeapon(*spider, 0);
    SVWeapon* leap = mainWeapon(*spider, 1);
    ASSERT_NE(leap, nullptr);
    expectWeapon(bite, {{"range", 80}, {"maxRange", 100}, {"coolDownDuration", 8}, {"force", 50}}, "bite");
    expectWeapon(leap, {{"range", 300}, {"maxRange", 400}, {"coolDownDuration", 4}, {"startDelay", 0.05f},
                        {"useKind", float(GameWeapon::kChargeAttack)}, {"shootThrough", 1}},
                 "leap");
    EXPECT_FLOAT_EQ(bite->variantWeight, 0.5f);
    EXPECT_FLOAT_EQ(leap->variantWeight, 0.5f);
    EXPECT_TRUE(bite->noPushBack && leap->noPushBack);
    EXPECT_EQ(leap->hitSounds, std::vector<std::string>{"spider1.wav"});
    EXPECT_FLOAT_EQ(spider->getStat("rangedDamageReductionPercent"), 0.3f);
    EXPECT_FLOAT_EQ(spider->heavyHitThreshold, -1.0f);
    EXPECT_EQ(spider->teamPositionSpawn, 1);
    expectAIs(*spider, {{1, {500, 0, 0, 0, 0}}});
    spider->destroy();
}

TEST_F(EnemyEliteKindsTest, ElitesOwnValues) {
    Unit* savage = plain(1106);
    EXPECT_EQ(mainWeapon(*savage)->extraEffectDelays(), std::vector<float>{1.43f});
    expectWeapon(mainWeapon(*savage), {{"effectDelay", 0.7f}, {"range", 80}, {"maxRange", 100}}, "1106");
    EXPECT_FLOAT_EQ(savage->getStat("rangedDamageReductionPercent"), 0.5f);
    EXPECT_EQ(savage->blocksWhileRunning, 1);
    EXPECT_EQ(savage->hasShield, 1);
    EXPECT_TRUE(test::onlyMeshShown(test::attachedAt(savage, "r_hand", "undead_bone_clubs.rkm2"), "3"));
    savage->destroy();

    Unit* giant = plain(1107);
    expectWeapon(mainWeapon(*giant), {{"range", 130}, {"maxRange", 150}, {"attackSpeed", 0.8f}, {"coolDownDuration", 8}},
                 "1107");
    EXPECT_TRUE(mainWeapon(*giant)->selfKnockback);
    EXPECT_TRUE(giant->hitAnimationName.empty());
    EXPECT_EQ(giant->strafeAnimationName, "walk");
    giant->destroy();

    Unit* lord = plain(1108);
    EXPECT_FLOAT_EQ(mainWeapon(*lord)->curseChance, 1.0f);
    EXPECT_FLOAT_EQ(mainWeapon(*lord)->curseAmount, 15.0f);
    EXPECT_EQ(mainWeapon(*lord)->getDamageType(), SVWeapon::kMagicDamage);
    EXPECT_FLOAT_EQ(lord->bleedAmount, 0.0f);
    EXPECT_EQ(lord->stunAnimationName, "idle");
    lord->destroy();

    Unit* clubber = plain(1110);
    expectWeapon(mainWeapon(*clubber), {{"stunChance", 0.35f}, {"stunTime", 3}, {"range", 40}, {"maxRange", 60}}, "1110");
    EXPECT_FLOAT_EQ(test::attachedAt(clubber, "r_hand", "clubs.rkm2")->scaleX, 1.25f);
    clubber->destroy();

    Unit* rider = plain(1111);
    EXPECT_EQ(rider->knockbackCapByChance, 0);
    EXPECT_EQ(rider->getColor() & 0xFFFFFF, 0xC1C1C1);
    EXPECT_EQ(rider->walkAnimationName, "run");
    EXPECT_FLOAT_EQ(mainWeapon(*rider)->bleedChance, 0.25f);
    EXPECT_FLOAT_EQ(mainWeapon(*rider)->bleedTime, 10.0f);
    EXPECT_TRUE(mainWeapon(*rider)->noPushBack);
    expectAIs(*rider, {{14, {800, 40, 0, 0, 0}}});
    rider->destroy();

    Unit* gunner = plain(1114);
    SVWeapon* gun = mainWeapon(*gunner);
    expectWeapon(gun, {{"effectArc", 90}, {"shootThrough", 1}, {"projectileRef", 0}, {"projectileType", 810},
                       {"maxRange", 500}},
                 "1114");
    EXPECT_TRUE(gun->showShotEffect && gun->standardKnockback && gun->noPushBack);
    EXPECT_EQ(gunner->hasGunPowderWeapon, 1);
    Model* barrel = gunner->bowModel.get();
    ASSERT_NE(barrel, nullptr);
    EXPECT_FALSE(test::humankinds::meshShown(barrel, "addon_scope"));
    EXPECT_TRUE(test::humankinds::meshShown(barrel, "addon_barrel2"));
    gunner->destroy();

    // With its record's reach (1800), so the speed follows the unit's range.
    Unit* archer = h.build(1115, 3, 2, true);
    ASSERT_GT(archer->getStat("rangeStat"), 0.0f);
    expectWeapon(mainWeapon(*archer), {{"range", 0}, {"projectileType", 805}, {"projectileRef", 1}}, "1115");
    EXPECT_FLOAT_EQ(mainWeapon(*archer)->projectileSpeed, 0.04f * archer->getStat("rangeStat"));
    EXPECT_EQ(archer->siegePriority, 1);
    EXPECT_EQ(archer->idleAnimationName, "bow_idle");
    archer->destroy();

    Unit* bomber = plain(1117);
    EXPECT_EQ(bomber->muzzleDummyName, "r_hand");
    EXPECT_EQ(bomber->siegePriority, 1);
    ASSERT_EQ(bomber->extraWeapons.size(), 1u);
    expectWeapon(specialWeapon(*bomber), {{"force", 500}, {"aoe", 180}, {"effectDelay", 2}, {"damageType", 10}}, "blast");
    expectWeapon(mainWeapon(*bomber), {{"minRange", 150}, {"projectileType", 802}, {"projectileSpeed", 1.5f}}, "bombs");
    bomber->destroy();

    Unit* liche = plain(1119);
    EXPECT_EQ(liche->heroImmune, 1);
    EXPECT_TRUE(liche->ais.empty());
    ASSERT_EQ(liche->extraWeapons.size(), 1u);
    expectWeapon(specialWeapon(*liche), {{"range", 300}, {"param1", 25}, {"param2", 35}}, "charm");
    expectWeapon(mainWeapon(*liche), {{"force", 40}, {"range", 100}, {"maxRange", 120}}, "1119");
    EXPECT_TRUE(test::onlyMeshShown(
        test::attachedAt(test::attachedAt(liche, "r_hand", "spear_handle04.rkm2"), "spear", "scythes.rkm2"), "2"));
    liche->destroy();
}

TEST_F(EnemyEliteKindsTest, ExtremeLevelsBuildEveryKind) {
    for (int32_t level : {0, INT_MAX}) {
        for (int32_t type : eliteTypes()) {
            for (bool withRecord : {false, true}) {
                Unit* u = withRecord ? h.build(type, 3, level, true) : test::humankinds::recipeOnly(h, type, level);
                EXPECT_EQ(u->level, level);
                EXPECT_EQ(u->weapons.size(), type == 1109 ? 0u : (type == 1118 || type == 1120) ? 2u : 1u) << type;
                EXPECT_EQ(u->modelName.empty(), type == 1109 && level <= 0) << type << " level " << level;
                u->destroy();
            }
        }
    }
}

// The whole table: the ten kinds of the common settings only have no
// recipe, every other type 1000 to 1120 its own. (That each finds its
// content at every level is UnitTest's pass over all of them.)
TEST(EnemyEliteKindsTable, EveryKindHasItsRow) {
    const std::vector<int32_t> common = {1010, 1011, 1074, 1082, 1084, 1085, 1094, 1095, 1097, 1102};
    for (int32_t type = kFirstKindType; type < kFirstKindType + kKindCount; ++type) {
        const bool commonOnly = std::find(common.begin(), common.end(), type) != common.end();
        EXPECT_EQ(kindRecipe(type) == nullptr, commonOnly) << type;
    }
    EXPECT_EQ(kindRecipe(kFirstKindType - 1), nullptr);
    EXPECT_EQ(kindRecipe(kFirstKindType + kKindCount), nullptr);
}

}  // namespace
}  // namespace keld
