// The dwarf and first elf kinds (1077-1089): their kind table rows, the
// tiers' pieces, the level formulas (and their bounds at odd levels), the
// record-read values and their fallbacks, and the content they name.
#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/model/Model.h"
#include "framework/fighters/Game3DAura.h"
#include "game/combat/UnitAI.h"
#include "game/units/kinds/DwarfElfKinds.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/game/units/kinds/KindTestHelpers.h"

namespace keld {
namespace {

class DwarfElfKindsTest : public ::testing::Test {
protected:
    test::UnitHarness h{2201};

    Unit* recipeAt(int32_t type, int32_t level) { return test::humankinds::recipeOnly(h, type, level); }
    static bool meshShown(Model* m, const std::string& name) {
        const auto* settings = m ? m->findMeshSettings(name) : nullptr;
        return settings && settings->visible;
    }
    static SVWeapon* main(Unit* u) { return dynamic_cast<SVWeapon*>(u->weapons.at(0)); }
    static std::vector<float> aiParams(const Unit* u, size_t i) {
        const UnitAI* ai = u->ais.at(i);
        return {float(ai->type), ai->params[0], ai->params[1], ai->params[2], ai->params[3], ai->params[4]};
    }
    // The first piece of the file the unit wears, or null.
    static Model* part(const Unit* u, const std::string& file) {
        for (Model* p : u->parts) {
            if (p && p->modelName == file) return p;
        }
        return nullptr;
    }
    static bool attached(const Unit* u, const std::string& file) { return part(u, file) != nullptr; }
};

TEST(DwarfElfKindsTable, KindTableRows) {
    const auto row = [](int32_t type, int32_t race, int32_t mode, int32_t target, float scale, float centre,
                        std::vector<int32_t> ais, const char* body) {
        return test::KindRow{type, race, mode, target, scale, 20.0f, centre, 1, std::move(ais), {body, body, body}, 2};
    };
    test::expectKindRows({
        row(1077, 1, 16, 2, 1.3f, 39.0f, {5}, "dwarf.rkm2"),
        row(1078, 1, 4, 2, 1.3f, 39.0f, {0}, "dwarf_ranged.rkm2"),
        row(1079, 1, 15, 2, 1.3f, 39.0f, {1, 16}, "dwarf.rkm2"),
        row(1080, 1, -1, 2, 1.4f, 42.0f, {10, 2}, "dwarf.rkm2"),
        row(1081, 1, -1, 2, 1.4f, 42.0f, {}, "dwarf.rkm2"),
        // Not a dwarf by race: its centre is 40 x its scale.
        row(1083, 206, -1, 2, 1.0f, 40.0f, {9}, "cannon.rkm2"),
        row(1086, 1, 15, 2, 1.65f, 49.5f, {16}, "dwarf.rkm2"),
        row(1087, 2, 10, 2, 1.0f, 40.0f, {1}, "elf.rkm2"),
        row(1088, 2, 16, 3, 1.0f, 40.0f, {}, "elf.rkm2"),
        row(1089, 2, 16, 2, 1.0f, 40.0f, {9}, "elf.rkm2"),
    });
}

TEST_F(DwarfElfKindsTest, DwarfMinerTiersWeaponAndCharge) {
    struct Row {
        int32_t level;
        bool goggles;
        int32_t bodyVariant;
    };
    for (const Row& row : {Row{2, false, 0}, Row{3, true, 0}, Row{5, true, 4}}) {
        Unit* u = recipeAt(1077, row.level);
        EXPECT_EQ(attached(u, "dwarf_equipment_goggles.rkm2"), row.goggles) << row.level;
        EXPECT_EQ(u->getMaterialFrame(), row.bodyVariant) << row.level;
        u->destroy();
    }
    Unit* bare = h.build(1077, 3, 1, false);
    SVWeapon* w = main(bare);
    EXPECT_EQ(w->swingSounds,
              (std::vector<std::string>{"h_whoosh1.wav", "h_whoosh2.wav", "h_whoosh3.wav", "h_whoosh4.wav"}));
    EXPECT_FLOAT_EQ(w->coolDownDuration, 3.5f);
    EXPECT_EQ(aiParams(bare, 0), (std::vector<float>{5, 2, 3, 0, 0, 0}));
    EXPECT_TRUE(bare->extraWeapons.empty());
    EXPECT_FLOAT_EQ(bare->getStat("rangedDamageReductionPercent"), 0.5f);
    bare->destroy();

    UnitData* record = h.record(1077, 3, 4);
    for (int i = 0; i < 4; ++i) record->params[i] = 0.3f + float(i) * 10.0f;
    Unit* u = Unit::create(1077, 3, 0);
    ASSERT_EQ(u->weapons.size(), 1u);
    ASSERT_EQ(u->extraWeapons.size(), 1u);
    auto* charge = dynamic_cast<SVWeapon*>(u->extraWeapons[0]);
    EXPECT_FLOAT_EQ(charge->chance, 0.3f);
    EXPECT_FLOAT_EQ(charge->duration, 3.0f);
    EXPECT_FLOAT_EQ(charge->coolDownDuration, 0.0f);
    EXPECT_FLOAT_EQ(charge->armorPiercing, 75.0f);
    EXPECT_FLOAT_EQ(charge->force, 20.3f);
    EXPECT_FLOAT_EQ(charge->aoe, 30.3f);
    u->destroy();
}

TEST_F(DwarfElfKindsTest, PathfinderMarksByLevelAndDrawsOncePerAttack) {
    struct Row {
        int32_t level;
        float param, mark;
        bool scope;
    };
    for (const Row& row : {Row{1, 0.4f, 10.0f, false}, Row{5, 1.0f, 30.0f, true}}) {
        Unit* u = recipeAt(1078, row.level);
        SVWeapon* w = main(u);
        EXPECT_FLOAT_EQ(w->param1, row.param) << row.level;
        EXPECT_FLOAT_EQ(w->param2, row.param) << row.level;
        EXPECT_FLOAT_EQ(w->param3, row.mark) << row.level;
        Model* crossbow = part(u, "crossbow.rkm2");
        ASSERT_NE(crossbow, nullptr);
        EXPECT_EQ(meshShown(crossbow, "addon_scope"), row.scope) << row.level;
        EXPECT_TRUE(meshShown(crossbow, "crossbow"));
        EXPECT_FALSE(meshShown(crossbow, "scope"));
        EXPECT_FLOAT_EQ(w->bleedChance, 0.5f);
        EXPECT_FLOAT_EQ(w->bleedTime, 5.0f);
        EXPECT_FLOAT_EQ(w->heavyHitChance, 0.5f);
        u->destroy();
    }
    Unit* u = h.build(1078, 3, 1, false);
    EXPECT_EQ(u->targetingMode, 4);
    EXPECT_EQ(u->sureShot, 1);
    EXPECT_EQ(u->teamPositionSpawn, 1);
    u->destroy();
}

TEST_F(DwarfElfKindsTest, PlainsmanChargesFartherByLevel) {
    for (const auto& [level, p1] : {std::pair{1, 400.0f}, std::pair{5, 2000.0f}}) {
        Unit* u = recipeAt(1079, level);
        EXPECT_EQ(aiParams(u, 0), (std::vector<float>{1, p1, 0, 0, 0, 0})) << level;
        EXPECT_EQ(aiParams(u, 1), (std::vector<float>{16, 300, 5, 0, 0, 0})) << level;
        EXPECT_FLOAT_EQ(main(u)->coolDownDuration, 1.5f);
        u->destroy();
    }
}

TEST_F(DwarfElfKindsTest, IronHelmsPushNeverTurnsIntoAPull) {
    for (const auto& [level, force] :
         {std::pair{1, 150.0f}, std::pair{5, 50.0f}, std::pair{7, 0.0f}, std::pair{8, 0.0f}, std::pair{INT_MAX, 0.0f}}) {
        EXPECT_FLOAT_EQ(ironHelmForce(level), force) << level;
        Unit* u = recipeAt(1080, level);
        EXPECT_FLOAT_EQ(main(u)->force, force) << level;
        u->destroy();
    }
    Unit* u = h.build(1080, 3, 1, false);
    EXPECT_EQ(u->targetingMode, -1);
    EXPECT_EQ(u->hasShield, 1);
    EXPECT_EQ(aiParams(u, 0), (std::vector<float>{10, 500, 300, 0, 0, 0}));
    EXPECT_EQ(aiParams(u, 1), (std::vector<float>{2, 300, 4, 15, 2, 8}));
    EXPECT_FLOAT_EQ(main(u)->bruiseStaminaDrain, 10.0f);
    EXPECT_FLOAT_EQ(u->getStat("explosiveDamageReductionPercent"), 0.75f);
    u->destroy();
}

TEST_F(DwarfElfKindsTest, ForgeMastersAnvilArmourAndAuras) {
    for (const auto& [level, anvilVariant, armour] :
         {std::tuple{3, 1, false}, std::tuple{5, 0, true}, std::tuple{1, 0, false}}) {
        Unit* u = recipeAt(1081, level);
        Model* anvil = part(u, "dwarf_equipment_back_anvil.rkm2");
        ASSERT_NE(anvil, nullptr) << level;
        EXPECT_EQ(anvil->getMaterialFrame(), anvilVariant) << level;
        EXPECT_EQ(attached(u, "dwarf_equipment_heavyarmor.rkm2"), armour) << level;
        u->destroy();
    }
    Unit* u = h.build(1081, 3, 1, false);
    ASSERT_TRUE(u->hasAura("forgeMaster"));
    ASSERT_TRUE(u->hasAura("forgeMasterRepair"));
    const Game3DAura* forge = u->auras.at("forgeMaster");
    EXPECT_EQ(forge->candidates.get(),
              Game3DModel::models->filterByInt("modelSubType", 2, DataCollection::NotEqual));
    EXPECT_FLOAT_EQ(forge->radius, 10000.0f);
    ASSERT_EQ(forge->modifications.size(), 1u);
    EXPECT_EQ(forge->modifications[0].statName, "forgeMasterModifier");
    EXPECT_FLOAT_EQ(forge->modifications[0].value, 0.5f);
    const Game3DAura* repair = u->auras.at("forgeMasterRepair");
    EXPECT_EQ(repair->candidates.get(), Game3DModel::models->filterByInt("modelSubType", 3));
    EXPECT_FLOAT_EQ(repair->radius, 1000.0f);
    EXPECT_EQ(repair->modifications.at(0).statName, "hpRegen");
    EXPECT_FLOAT_EQ(repair->modifications.at(0).value, 1.0f);
    u->destroy();
}

TEST_F(DwarfElfKindsTest, DwarfCannonIsAGunFromTheFinish) {
    Unit* u = h.build(1083, 3, 1, false);
    SVWeapon* w = main(u);
    EXPECT_EQ(u->hasGunPowderWeapon, 1);
    EXPECT_EQ(w->projectileRef, 15);
    EXPECT_EQ(w->projectileType, 804);
    EXPECT_FLOAT_EQ(w->projectileSpeed, 0.5f);
    EXPECT_FLOAT_EQ(w->aoe, 80.0f);
    EXPECT_FLOAT_EQ(w->force, 300.0f);
    EXPECT_FLOAT_EQ(w->spread, 80.0f);
    EXPECT_FLOAT_EQ(w->minRange, 150.0f);
    EXPECT_EQ(w->getDamageType(), 10);
    EXPECT_EQ(u->marksMeleeAttacker, 1);
    EXPECT_EQ(u->isArtillery, 1);
    EXPECT_EQ(u->siegePriority, 2);
    EXPECT_EQ(aiParams(u, 0), (std::vector<float>{9, 300, 999999, 999999, 0, 0}));
    EXPECT_EQ(u->attackShouts.size(), 8u);
    EXPECT_EQ(u->attackShouts.front(), "dwarf_att1.wav");
    EXPECT_EQ(u->attackShouts.back(), "Dwarf - 10c.wav");
    u->destroy();
}

TEST_F(DwarfElfKindsTest, ElvesCooldownsByLevelAndLevelZero) {
    struct Row {
        int32_t type, level;
        float cooldown, chaseRange;
    };
    for (const Row& row : {Row{1087, 1, 4.0f, 400.0f}, Row{1087, 3, 3.0f, 600.0f}, Row{1087, 6, 1.5f, 900.0f},
                           Row{1088, 1, 5.0f, 0.0f}, Row{1088, 3, 4.0f, 0.0f}, Row{1088, 6, 2.5f, 0.0f}}) {
        Unit* u = recipeAt(row.type, row.level);
        EXPECT_FLOAT_EQ(main(u)->coolDownDuration, row.cooldown) << row.type << " " << row.level;
        if (row.type == 1087) EXPECT_FLOAT_EQ(u->ais.at(0)->params[0], row.chaseRange) << row.level;
        u->destroy();
    }
    // Level 0: no tier, so no body or pieces, but the weapon, flags and AI.
    Unit* u = recipeAt(1087, 0);
    EXPECT_TRUE(u->modelName.empty());
    EXPECT_TRUE(u->parts.empty());
    EXPECT_EQ(u->hasShield, 1);
    EXPECT_EQ(u->weapons.size(), 1u);
    EXPECT_EQ(u->ais.size(), 1u);
    EXPECT_EQ(u->attackShouts.size(), 11u);
    EXPECT_EQ(u->attackShouts.front(), "Elf - Attack- 01a.wav");
    u->destroy();
}

TEST_F(DwarfElfKindsTest, ArchersAndHuntersAsWallUnits) {
    // A record of another category still makes the archer a wall unit.
    UnitData* record = h.record(1088, 3, 1);
    record->category = 0;
    Unit* archer = Unit::create(1088, 3, 0);
    EXPECT_EQ(archer->targetTypeId, 3);
    EXPECT_EQ(archer->targetingMode, 16);
    EXPECT_EQ(archer->prefersWalls, 0);
    EXPECT_TRUE(archer->ais.empty());
    archer->destroy();
    Unit* bare = h.build(1088, 3, 1, false);
    SVWeapon* w = main(bare);
    EXPECT_FLOAT_EQ(w->stunChance, 0.3f);
    EXPECT_FLOAT_EQ(w->stunTime, 2.0f);
    EXPECT_FLOAT_EQ(w->coolDownDuration, 5.0f);
    bare->destroy();
    Unit* hunter = h.build(1089, 3, 1, false);
    EXPECT_EQ(hunter->targetingMode, 16);
    EXPECT_EQ(hunter->prefersWalls, 1);
    EXPECT_EQ(hunter->sureShot, 1);
    EXPECT_FLOAT_EQ(main(hunter)->projectileSpeed, 100.0f);
    EXPECT_EQ(aiParams(hunter, 0), (std::vector<float>{9, 300, 999999, 999999, 0, 0}));
    hunter->destroy();
}

TEST_F(DwarfElfKindsTest, OddLevelsBuildEveryKind) {
    for (int32_t type : {1077, 1078, 1079, 1080, 1081, 1083, 1086, 1087, 1088, 1089}) {
        for (int32_t level : {0, 8, INT_MAX, -5}) {
            Unit* u = recipeAt(type, level);
            EXPECT_LE(u->weapons.size(), 1u) << type;
            u->destroy();
        }
    }
    Unit* u = recipeAt(1087, INT_MAX);
    EXPECT_FLOAT_EQ(u->ais.at(0)->params[0], float(300.0 + 100.0 * double(INT_MAX)));
    u->destroy();
}

TEST_F(DwarfElfKindsTest, NoContentMissAtAnyTier) {
    test::UnitHarness::linkBundleSounds();
    for (int32_t type : {1077, 1078, 1079, 1080, 1081, 1083, 1086, 1087, 1088, 1089}) {
        for (int32_t level : {1, 3, 5}) {
            for (bool withRecord : {false, true}) {
                Unit* u = withRecord ? h.build(type, 3, level, true) : recipeAt(type, level);
                u->destroy();
            }
        }
    }
    for (const std::string& miss : UnitContentLog::misses()) ADD_FAILURE() << miss;
}

}  // namespace
}  // namespace keld
