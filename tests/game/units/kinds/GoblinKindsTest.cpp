// The goblin kinds 1016 to 1028: their rows of the kind table, each kind's
// weapons, gear, auras and AI, the draws of construction, the record's
// stats and the fallbacks without one, level extremes and the content.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/fighters/Game3DAura.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/game/units/kinds/SkeletonGoblinChecks.h"

namespace keld {
namespace {

using test::attachedAt;
using test::expectAIs;
using test::expectWeapon;
using test::mainWeapon;
using test::specialWeapon;

const std::vector<int32_t> kGoblinTypes = {1016, 1017, 1018, 1019, 1020, 1021, 1022,
                                     1023, 1024, 1025, 1026, 1027, 1028};

class GoblinKinds : public ::testing::Test {
protected:
    test::UnitHarness h{2171};
};

// Its own harness: no other may live beside it.
TEST(GoblinKindTable, Rows) {
    const char* goblin = "goblin.rkm2";
    const char* gunner = "goblin_ranged.rkm2";
    const auto row = [&](int32_t type, int32_t mode, int32_t target, float scale, std::vector<int32_t> ais,
                         const char* body, float radius = 20.0f) {
        return test::KindRow{type, 101, mode, target, scale, radius, 40.0f * scale, 1, std::move(ais),
                             {body, body, body}, 2};
    };
    test::expectKindRows({
        row(1016, 9, 2, 1.05f, {1}, goblin),
        row(1017, 16, 2, 1.05f, {}, goblin),
        row(1018, 15, 2, 1.0f, {0}, goblin),
        row(1019, 16, 2, 1.2f, {16}, goblin),
        row(1020, -1, 3, 1.0f, {}, gunner),
        row(1021, -1, 2, 1.0f, {}, gunner),
        row(1022, 9, 2, 1.05f, {}, goblin),
        row(1023, 9, 2, 1.2f, {}, goblin),
        row(1024, 16, 2, 1.15f, {6, 8}, goblin),
        row(1025, 11, 2, 1.0f, {0, 7}, goblin),
        row(1026, 9, 3, 1.05f, {}, goblin),
        row(1027, 9, 2, 1.0f, {14}, "spider.rkm2", 30.0f),
        row(1028, 16, 2, 1.05f, {}, goblin),
    });
}

// No more local draws than a unit without a recipe.
TEST_F(GoblinKinds, NoGoblinRecipeDrawsLocally) {
    const int32_t base = test::UnitHarness::localDraws([&] { h.build(1010, 3, 3, true)->destroy(); });
    for (int32_t type : kGoblinTypes) {
        EXPECT_EQ(test::UnitHarness::localDraws([&] { h.build(type, 3, 3, true)->destroy(); }), base) << type;
    }
}

TEST_F(GoblinKinds, TheWarriorByLevel) {
    struct Row {
        int32_t level;
        float hunt, cooldown;
    };
    for (const Row& r : {Row{1, 200, 2.0f}, Row{5, 1000, 1.0f}, Row{6, 1200, 0.75f}}) {
        Unit* u = h.build(1016, 3, r.level, true);
        expectAIs(*u, {{1, {r.hunt, 0, 0, 0, 0}}});
        SVWeapon* w = mainWeapon(*u);
        expectWeapon(w, {{"coolDownDuration", r.cooldown}, {"effectDelay", 0.33f}, {"attackSpeed", 1.2f},
                         {"range", 20.0f}, {"maxRange", 30.0f}},
                     "1016");
        EXPECT_TRUE(w->animationVariants);
        EXPECT_FALSE(u->hasShield);
        EXPECT_NE(attachedAt(u, "l_hand", "human_equipment_shield1.rkm2"), nullptr);
        Model* blades =
            attachedAt(attachedAt(u, "r_hand", "green_sword_handle.rkm2"), "blade", "green_sword_blades.rkm2");
        EXPECT_TRUE(test::onlyMeshShown(blades, "3"));
        EXPECT_EQ(u->getMaterialFrame(), 3);
        EXPECT_FLOAT_EQ(u->moveAnimSpeedMultiplier, 1.25f);
        u->destroy();
    }
}

TEST_F(GoblinKinds, TheBomberThrowsAndBlastsOnDeath) {
    Unit* u = h.build(1017, 3, 2, true);
    EXPECT_EQ(u->muzzleDummyName, "r_hand");
    EXPECT_EQ(u->targetingMode, 16);
    SVWeapon* w = mainWeapon(*u);
    expectWeapon(w, {{"damageType", 10}, {"minRange", 150}, {"range", 0}, {"maxRange", 9000}, {"spread", 40},
                     {"aoe", 180}, {"projectileRef", 5}, {"projectileType", 802}, {"projectileSpeed", 1.5f},
                     {"coolDownDuration", 10}, {"effectDelay", 0.6f}},
                 "1017");
    EXPECT_EQ(w->attackAnimation, "bomb_throw");
    EXPECT_FALSE(w->showShotEffect);
    expectWeapon(specialWeapon(*u), {{"damageType", 10}, {"effectDelay", 2}, {"force", 500}, {"aoe", 180}},
                 "1017 blast");
    u->destroy();
}

TEST_F(GoblinKinds, TheSappersWallChanceComesFromItsRecord) {
    Unit* bare = h.build(1018, 3, 2, false);
    SVWeapon* w = mainWeapon(*bare);
    EXPECT_FLOAT_EQ(w->wallTargetChance, 0.2f);
    expectWeapon(w, {{"aoe", 240}, {"force", 100}, {"param1", 0.25f}, {"coolDownDuration", 7}, {"damageType", 10}},
                 "1018");
    EXPECT_EQ(bare->siegePriority, 1);
    bare->destroy();
    UnitData* record = h.record(1018, 3, 2);
    record->params[0] = 0.65f;
    Unit* u = Unit::create(1018, 3, 0);
    EXPECT_FLOAT_EQ(mainWeapon(*u)->wallTargetChance, 0.65f);
    u->destroy();
}

TEST_F(GoblinKinds, TheEngineersAurasAndItsMode) {
    Unit* u = h.build(1019, 3, 2, true);
    EXPECT_EQ(u->targetingMode, 16);
    EXPECT_EQ(u->targetPriorities, (std::vector<int32_t>{15, 9}));
    Game3DAura* all = u->getAura("goblinEngineer");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->candidates.get(), Game3DModel::models);
    EXPECT_FLOAT_EQ(all->radius, 10000.0f);
    ASSERT_EQ(all->modifications.size(), 1u);
    EXPECT_EQ(all->modifications[0].statName, "goblinEngineerModifier");
    EXPECT_FLOAT_EQ(all->modifications[0].value, 0.5f);
    Game3DAura* repair = u->getAura("goblinEngineerRepair");
    ASSERT_NE(repair, nullptr);
    EXPECT_TRUE(repair->friendly);
    EXPECT_FLOAT_EQ(repair->radius, 1000.0f);
    ASSERT_EQ(repair->modifications.size(), 1u);
    EXPECT_EQ(repair->modifications[0].statName, "hpRegen");
    EXPECT_FLOAT_EQ(repair->modifications[0].value, 1.0f);
    Unit* other = h.place(h.build(1016, 3, 1, false), 3, 50.0f, 0.0f);
    EXPECT_FALSE(repair->candidates->contains(other));
    SVWeapon* w = mainWeapon(*u);
    expectWeapon(w, {{"siegeChance", 1}, {"siegeAmount", 3}, {"coolDownDuration", 10}}, "1019");
    EXPECT_FLOAT_EQ(w->bruiseStaminaDrain, 30.0f);
    expectWeapon(specialWeapon(*u), {{"param1", 250}}, "1019 special");
    expectAIs(*u, {{16, {300, 10, 0, 0, 0}}});
    Model* hammer = attachedAt(attachedAt(u, "r_hand", "hammer_handle03.rkm2"), "hammer", "hammers.rkm2");
    EXPECT_TRUE(test::onlyMeshShown(hammer, "1"));
    for (Unit* x : {u, other}) x->destroy();
}

TEST_F(GoblinKinds, TheGunners) {
    struct Row {
        int32_t type, targetType;
        float cooldown, maxRange, speed;
        const char* gun;
    };
    for (const Row& r : {Row{1020, 3, 15, 3500, 60, "weapon_dwarf_rifle.rkm2"},
                         Row{1021, 2, 25, 6500, 30, "weapon_dwarf_heavy_musket.rkm2"}}) {
        Unit* u = h.build(r.type, 3, 2, false);
        EXPECT_EQ(u->hasGunPowderWeapon, 1);
        EXPECT_EQ(u->targetTypeId, r.targetType);
        SVWeapon* w = mainWeapon(*u);
        expectWeapon(w, {{"coolDownDuration", r.cooldown}, {"maxRange", r.maxRange}, {"projectileRef", 18},
                         {"projectileType", 801}, {"projectileSpeed", r.speed}, {"effectDelay", 0.5f}},
                     std::to_string(r.type));
        EXPECT_TRUE(w->isGun);
        EXPECT_EQ(w->attackAnimation, "attack1");
        Model* gun = attachedAt(u, "r_hand", r.gun);
        EXPECT_EQ(u->bowModel.get(), gun);
        ASSERT_NE(gun, nullptr);
        EXPECT_FLOAT_EQ(gun->scaleY, 1.3f);
        Model* pack = attachedAt(u, "back", "dwarf_equipment_back_bigbackpack.rkm2");
        ASSERT_NE(pack, nullptr);
        for (const char* hidden : {"addon_scroll", "addon_bombs", "addon_hammer"}) {
            EXPECT_FALSE(pack->findMeshSettings(hidden)->visible) << hidden;
        }
        EXPECT_TRUE(pack->findMeshSettings("pack")->visible);
        u->destroy();
    }
    Unit* heavy = h.build(1021, 3, 2, false);
    EXPECT_TRUE(mainWeapon(*heavy)->heavyHit);
    EXPECT_FLOAT_EQ(mainWeapon(*heavy)->getStat("shootThrough"), 1.0f);
    heavy->destroy();
}

TEST_F(GoblinKinds, TheRocketeerFliesOnce) {
    Unit* u = h.build(1022, 3, 2, true);
    SVWeapon* flight = mainWeapon(*u);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->getUses(), 1);
    EXPECT_FALSE(flight->coneStrike);
    expectWeapon(flight, {{"maxRange", 5000}, {"spread", 80}, {"range", 0}}, "1022");
    EXPECT_EQ(u->effectAnchor.get(), attachedAt(u, "back", "goblin_equipment_back_rocketpack.rkm2"));
    EXPECT_NE(u->effectAnchor.get(), nullptr);
    EXPECT_TRUE(u->announceArrival);
    EXPECT_TRUE(u->teamPositionSpawn);
    EXPECT_EQ(u->siegePriority, 1);
    expectWeapon(specialWeapon(*u), {{"force", 500}, {"aoe", 180}, {"maxDamage", 0}}, "1022 blast");
    u->destroy();
}

TEST_F(GoblinKinds, TheMadDocsHealGrowsWithItsLevel) {
    struct Row {
        int32_t level;
        float low, high;
    };
    for (const Row& r : {Row{1, 100, 150}, Row{5, 500, 750}}) {
        Unit* u = h.build(1023, 3, r.level, true);
        SVWeapon* heal = specialWeapon(*u);
        expectWeapon(heal, {{"minHeal", r.low}, {"maxHeal", r.high}, {"range", 800}, {"param1", 5}, {"param2", 10},
                            {"param3", 10}, {"param4", 20}, {"param5", 10}},
                     "1023 heal");
        EXPECT_TRUE(heal->animationVariants);
        EXPECT_TRUE(heal->attackAnimation.empty());
        SVWeapon* saw = mainWeapon(*u);
        EXPECT_FLOAT_EQ(saw->silenceChance, 1.0f);
        EXPECT_FLOAT_EQ(saw->silenceTime, 15.0f);
        expectWeapon(saw, {{"bleedChance", 1}, {"bleedTime", 10}}, "1023");
        Model* pack = attachedAt(u, "back", "dwarf_equipment_back_smallbackpack.rkm2");
        ASSERT_NE(pack, nullptr);
        EXPECT_FALSE(pack->findMeshSettings("addon_gear")->visible);
        u->destroy();
    }
}

TEST_F(GoblinKinds, TheMinerAndTheSneaker) {
    Unit* miner = h.build(1024, 3, 2, true);
    EXPECT_EQ(miner->targetPriorities, (std::vector<int32_t>{8, 13, 18, 9}));
    EXPECT_EQ(miner->targetingMode, 16);
    EXPECT_FLOAT_EQ(miner->getStat("rangedDamageReductionPercent"), 0.3f);
    SVWeapon* pick = mainWeapon(*miner);
    EXPECT_EQ(pick->attackAnimation, "attack4");
    EXPECT_FALSE(pick->animationVariants);
    expectWeapon(pick, {{"siegeChance", 1}, {"siegeAmount", 0.5f}, {"coolDownDuration", 7}, {"range", 30}}, "1024");
    expectAIs(*miner, {{6, {5, 15, 0.5f, 0, 0}}, {8, {400, 0, 0, 0, 0}}});
    Model* pack = attachedAt(miner, "back", "goblin_equipment_back_minerpack.rkm2");
    ASSERT_NE(pack, nullptr);
    EXPECT_FLOAT_EQ(pack->scaleX, 1.2f);
    miner->destroy();

    Unit* sneaker = h.build(1025, 3, 2, true);
    EXPECT_EQ(sneaker->targetingMode, 11);
    EXPECT_EQ(sneaker->getColor() & 0xFFFFFF, 0x666666);
    Model* left = attachedAt(sneaker, "l_hand", "sword_handle.rkm2");
    ASSERT_NE(left, nullptr);
    EXPECT_FLOAT_EQ(left->scaleX, 0.7f);
    EXPECT_FLOAT_EQ(left->scaleY, -0.7f);
    EXPECT_FLOAT_EQ(left->scaleZ, 0.7f);
    EXPECT_TRUE(test::onlyMeshShown(attachedAt(left, "blade", "green_sword_blades.rkm2"), "2"));
    EXPECT_EQ(attachedAt(sneaker, "head", "elf_equipment_hood2.rkm2")->getColor() & 0xFFFFFF, 0x2E2E2E);
    SVWeapon* w = mainWeapon(*sneaker);
    EXPECT_FLOAT_EQ(w->disarmChance, 0.5f);
    EXPECT_FLOAT_EQ(w->disarmTime, 5.0f);
    expectAIs(*sneaker, {{0, {100, 0, 0, 0, 0}}, {7, {2, 1, 0, 0, 0}}});
    sneaker->destroy();
}

TEST_F(GoblinKinds, TheAlchemistsStunComesFromItsRecord) {
    Unit* bare = h.build(1026, 3, 2, false);
    EXPECT_EQ(bare->targetTypeId, 3);
    EXPECT_EQ(bare->magicImmune, 1);
    SVWeapon* w = mainWeapon(*bare);
    expectWeapon(w, {{"stunChance", 1}, {"stunTime", 3}, {"damageType", 11}, {"minRange", 350}, {"force", 200},
                     {"projectileRef", 7}, {"projectileType", 802}},
                 "1026");
    Model* staff = attachedAt(attachedAt(bare, "l_hand", "staff_handle01.rkm2"), "staff", "staffs.rkm2");
    EXPECT_EQ(bare->effectAnchor.get(), staff);
    EXPECT_TRUE(test::onlyMeshShown(staff, "1"));
    bare->destroy();
    UnitData* record = h.record(1026, 3, 2);
    record->params[0] = 0.4f;
    record->params[1] = 2.5f;
    Unit* u = Unit::create(1026, 3, 0);
    expectWeapon(mainWeapon(*u), {{"stunChance", 0.4f}, {"stunTime", 2.5f}}, "1026 with record");
    u->destroy();
}

TEST_F(GoblinKinds, TheSpiderRiderWearsItsGearOnTheRider) {
    Unit* u = h.build(1027, 3, 2, true);
    Model* rider = test::partNamed(*u, "goblin_spider_rider.rkm2");
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(u->headHolder.get(), rider);
    EXPECT_NE(attachedAt(rider, "head", "goblin_equipment_helmet1.rkm2"), nullptr);
    Model* handle = attachedAt(rider, "r_hand", "green_sword_handle.rkm2");
    EXPECT_TRUE(test::onlyMeshShown(attachedAt(handle, "blade", "green_sword_blades.rkm2"), "3"));
    Model* shield = attachedAt(rider, "l_hand", "human_equipment_shield1.rkm2");
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getMaterialFrame(),
              std::min(rider->getMaterialFrameCount(), shield->getMaterialFrameCount()) - 1);
    EXPECT_FLOAT_EQ(shield->scaleX, 0.75f);
    // The spider body carries its armour for the spider kinds.
    EXPECT_TRUE(u->hasMesh("armor"));
    EXPECT_FLOAT_EQ(u->radius, 30.0f);
    EXPECT_FLOAT_EQ(u->heavyHitThreshold, -1.0f);
    EXPECT_EQ(u->walkAnimationName, "run");
    EXPECT_TRUE(u->hitAnimationName.empty());
    EXPECT_TRUE(u->advancing);
    EXPECT_TRUE(u->teamPositionSpawn);
    expectAIs(*u, {{14, {800, 40, 0, 0, 0}}});
    SVWeapon* w = mainWeapon(*u);
    EXPECT_TRUE(w->noPushBack);
    EXPECT_EQ(w->attackAnimation, "jump");
    expectWeapon(w, {{"effectArc", 70}, {"force", 50}, {"range", 70}, {"maxRange", 90}}, "1027");
    u->destroy();
}

TEST_F(GoblinKinds, TheShamansShot) {
    Unit* u = h.build(1028, 3, 2, true);
    EXPECT_EQ(u->targetingMode, 16);
    EXPECT_EQ(u->magicImmune, 1);
    SVWeapon* w = mainWeapon(*u);
    EXPECT_EQ(w->hitSounds, (std::vector<std::string>{"magic-fireball-shot.wav"}));
    EXPECT_FLOAT_EQ(w->silenceChance, 1.0f);
    EXPECT_FLOAT_EQ(w->silenceTime, 15.0f);
    expectWeapon(w, {{"damageType", 11}, {"projectileRef", 16}, {"projectileType", 801}, {"projectileSpeed", 30},
                     {"maxRange", 1000}},
                 "1028");
    Model* staff = attachedAt(attachedAt(u, "r_hand", "staff_handle01.rkm2"), "staff", "staffs.rkm2");
    EXPECT_TRUE(test::onlyMeshShown(staff, "4"));
    EXPECT_EQ(u->effectAnchor.get(), staff);
    u->destroy();
}

TEST_F(GoblinKinds, RecordStatsButThoseTheRecipesWrite) {
    test::expectRecordStats(h, kGoblinTypes, {{1024, "rangedDamageReductionPercent"}});
}

TEST_F(GoblinKinds, EveryKindFindsItsContent) { test::expectContent(h, kGoblinTypes); }

TEST_F(GoblinKinds, EveryKindBuildsAlikeFromOneSeed) { test::expectSameFromOneSeed(h, kGoblinTypes, 4); }

TEST_F(GoblinKinds, ExtremeLevelsBuildEveryKind) {
    for (int32_t level : {0, -7, INT_MAX}) {
        for (int32_t type : kGoblinTypes) {
            for (bool withRecord : {false, true}) {
                Unit* u = h.build(type, 3, level, withRecord);
                EXPECT_EQ(u->weapons.size(), 1u) << type;
                u->destroy();
            }
        }
    }
    Unit* warrior = h.build(1016, 3, INT_MAX, true);
    EXPECT_FLOAT_EQ(warrior->ais[0]->params[0], float(200.0 * double(INT_MAX)));
    EXPECT_FLOAT_EQ(mainWeapon(*warrior)->getStat("coolDownDuration"), 0.75f);
    warrior->destroy();
}

}  // namespace
}  // namespace keld
