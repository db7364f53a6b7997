// The elite elves, forest creatures, beasts and machines (1090-1105): their
// kind table rows, the tiers' pieces, the record-read values and their
// fallbacks, the wisp's light and its draws, the catapult in a versus
// battle, the turret's two models, and the content they name.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Sphere.h"
#include "framework/fighters/Game3DAura.h"
#include "game/combat/UnitAI.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/game/units/kinds/KindTestHelpers.h"

namespace keld {
namespace {

class EliteElfMachineKindsTest : public ::testing::Test {
protected:
    test::UnitHarness h{2202};

    Unit* recipeAt(int32_t type, int32_t level) { return test::humankinds::recipeOnly(h, type, level); }
    static SVWeapon* main(Unit* u) { return dynamic_cast<SVWeapon*>(u->weapons.at(0)); }
    static SVWeapon* special(Unit* u) { return dynamic_cast<SVWeapon*>(u->extraWeapons.at(0)); }
    static Model* part(const Unit* u, const std::string& file) {
        for (Model* p : u->parts) {
            if (p && p->modelName == file) return p;
        }
        return nullptr;
    }
    static bool shown(Model* m, const std::string& mesh) {
        const auto* s = m ? m->findMeshSettings(mesh) : nullptr;
        return s && s->visible;
    }
    static std::vector<float> aiParams(const Unit* u, size_t i) {
        const UnitAI* ai = u->ais.at(i);
        return {float(ai->type), ai->params[0], ai->params[1], ai->params[2], ai->params[3], ai->params[4]};
    }
};

TEST(EliteElfMachineKindsTable, KindTableRows) {
    using test::KindRow;
    const auto elf = [](int32_t type, int32_t mode, int32_t target, std::vector<int32_t> ais) {
        return KindRow{type, 2, mode, target, 1.0f, 20.0f, 40.0f, 1, std::move(ais), {"elf.rkm2", "elf.rkm2", "elf.rkm2"}, 2};
    };
    const auto creature = [](int32_t type, int32_t mode, float scale, float radius, float centre, size_t weapons,
                             std::vector<int32_t> ais, const char* body) {
        return KindRow{type, 206, mode, 2, scale, radius, centre, weapons, std::move(ais), {body, body, body}, 2};
    };
    test::expectKindRows({
        elf(1090, 16, 3, {}),
        elf(1091, -1, 2, {}),
        elf(1092, 16, 2, {0}),
        elf(1093, 16, 2, {9}),
        creature(1096, -1, 1.0f, 4.0f, 60.0f, 1, {13}, ""),
        // Its own centre height, kept by the finish (not 40 x 0.65).
        creature(1098, -1, 0.65f, 30.0f, 40.0f, 1, {}, "treeman.rkm2"),
        creature(1099, -1, 1.5f, 20.0f, 60.0f, 1, {}, "treeman.rkm2"),
        creature(1100, -1, 0.5f, 20.0f, 20.0f, 0, {}, "sapling.rkm2"),
        creature(1101, 15, 1.25f, 60.0f, 50.0f, 1, {9}, "catapult.rkm2"),
        creature(1103, 15, 1.0f, 20.0f, 40.0f, 1, {14}, "rhino.rkm2"),
        creature(1104, 15, 1.0f, 90.0f, 90.0f, 1, {16}, "elephant.rkm2"),
        creature(1105, 0, 1.3f, 20.0f, 24.0f, 1, {}, ""),
    });
}

TEST_F(EliteElfMachineKindsTest, SniperAndLionGuardByTier) {
    struct Row {
        int32_t level;
        bool wings;
        int32_t variant;
        bool shoulder3;
    };
    for (const Row& row : {Row{2, false, 2, false}, Row{3, true, 2, false}, Row{5, true, 12, true}}) {
        Unit* u = recipeAt(1090, row.level);
        EXPECT_EQ(part(u, "elf_equipment_helmet_addon_wings1.rkm2") != nullptr, row.wings) << row.level;
        EXPECT_EQ(u->getMaterialFrame(), row.variant) << row.level;
        EXPECT_EQ(part(u, "elf_equipment_shoulder3.rkm2") != nullptr, row.shoulder3) << row.level;
        u->destroy();
    }
    UnitData* record = h.record(1090, 3, 1);
    record->category = 0;
    Unit* sniper = Unit::create(1090, 3, 0);
    EXPECT_EQ(sniper->targetTypeId, 3);
    EXPECT_EQ(sniper->targetingMode, 16);
    EXPECT_TRUE(sniper->ais.empty());
    sniper->destroy();

    for (const auto& [level, stunTime, allHorns] : {std::tuple{1, 2.0f, false}, std::tuple{5, 6.0f, true}}) {
        Unit* u = recipeAt(1091, level);
        EXPECT_FLOAT_EQ(main(u)->stunChance, 0.5f) << level;
        EXPECT_FLOAT_EQ(main(u)->stunTime, stunTime) << level;
        EXPECT_TRUE(main(u)->bladeSoundsWithForce);
        Model* horns = part(u, "elf_equipment_helmet_addons_staghorns.rkm2");
        EXPECT_TRUE(shown(horns, "stag horns1")) << level;
        EXPECT_EQ(shown(horns, "stag horns2"), allHorns) << level;
        EXPECT_EQ(u->targetingMode, -1);
        u->destroy();
    }
}

TEST_F(EliteElfMachineKindsTest, AssassinsHandlesAndShoulders) {
    for (const auto& [level, shoulder6, shoulder3] :
         {std::tuple{1, false, false}, std::tuple{3, true, false}, std::tuple{4, true, false}, std::tuple{5, false, true}}) {
        Unit* u = recipeAt(1092, level);
        EXPECT_EQ(part(u, "elf_equipment_shoulder6.rkm2") != nullptr, shoulder6) << level;
        Model* pad = part(u, "elf_equipment_shoulder3.rkm2");
        EXPECT_EQ(pad != nullptr, shoulder3) << level;
        Model* left = part(u, "sword_handle.rkm2");
        ASSERT_NE(left, nullptr);
        EXPECT_FLOAT_EQ(left->scaleX, 0.7f);
        EXPECT_FLOAT_EQ(left->scaleY, -0.7f);
        EXPECT_FLOAT_EQ(left->scaleZ, 0.7f);
        EXPECT_TRUE(main(u)->heavyHit);
        EXPECT_EQ(aiParams(u, 0), (std::vector<float>{0, 200, 0, 0, 0, 0}));
        u->destroy();
    }
}

TEST_F(EliteElfMachineKindsTest, HealersAuraByLevelWithoutARecord) {
    Unit* u = recipeAt(1093, 2);
    ASSERT_TRUE(u->hasAura("elfHealer"));
    const Game3DAura* aura = u->auras.at("elfHealer");
    EXPECT_FLOAT_EQ(aura->radius, 1200.0f);
    EXPECT_EQ(aura->candidates.get(), Game3DModel::models->filterByInt("modelSubType", 1));
    EXPECT_EQ(aura->modifications.at(0).statName, "hpRegen");
    EXPECT_FLOAT_EQ(aura->modifications.at(0).value, 1.5f);
    EXPECT_FLOAT_EQ(main(u)->stunChance, 1.0f);
    EXPECT_FLOAT_EQ(main(u)->stunTime, 5.0f);
    EXPECT_EQ(aiParams(u, 0), (std::vector<float>{9, 150, 1500, 1500, 0, 0}));
    EXPECT_NE(u->effectAnchor.get(), nullptr);
    EXPECT_TRUE(u->attackShouts.empty());
    EXPECT_EQ(u->teamPositionSpawn, 1);
    u->destroy();
    // 400 x level + 400 in 64 bits at the largest level.
    Unit* top = recipeAt(1093, INT_MAX);
    EXPECT_FLOAT_EQ(top->auras.at("elfHealer")->radius, float(400.0 * double(INT_MAX) + 400.0));
    top->destroy();
}

// The aura's members are a filter of the battle's models made by the first
// healer: units built after it are members too, on every device alike.
TEST_F(EliteElfMachineKindsTest, HealersAuraTakesInUnitsBuiltAfterIt) {
    Unit* healer = h.build(1093, 3, 2, false);
    Unit* later = h.build(1087, 3, 1, false);
    Unit* healer2 = h.build(1093, 3, 2, false);
    const DataCollection* members = healer->auras.at("elfHealer")->candidates.get();
    ASSERT_NE(members, nullptr);
    EXPECT_TRUE(members->contains(later));
    EXPECT_TRUE(members->contains(healer2));
    for (Unit* u : {healer, later, healer2}) u->destroy();
}

TEST_F(EliteElfMachineKindsTest, WispsLightDrawsOnlyLocally) {
    Unit* u = h.build(1010, 3, 1, false);
    KindBuilder b(*u, *u, nullptr, 1);
    const int32_t syncBefore = syncRandomDrawCount();
    const int32_t localBefore = localRandomDrawCount();
    runKindRecipe(1096, b);
    EXPECT_EQ(syncRandomDrawCount() - syncBefore, 0);
    EXPECT_EQ(localRandomDrawCount() - localBefore, 2);
    auto* sphere = dynamic_cast<Sphere*>(u->spriteAnchor.get());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->segments, 36);
    EXPECT_EQ(sphere->rings, 36);
    EXPECT_FLOAT_EQ(sphere->radius, 4.0f);
    EXPECT_FLOAT_EQ(sphere->alpha, 0.75f);
    DisplayObject* holder = sphere->parent;
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent, u);
    EXPECT_FLOAT_EQ(holder->y, 60.0f);
    SVWeapon* w = main(u);
    EXPECT_FLOAT_EQ(w->maxRange, u->getStat("rangeStat") + 100.0f);
    EXPECT_EQ(w->hitSounds, std::vector<std::string>{"magic-fireball-shot.wav"});
    EXPECT_EQ(u->occupySpace, 0);
    EXPECT_EQ(u->glowColor, 0x66FF66);
    u->destroy();
    // The effect the battle's effects make holds the two light layers.
    EXPECT_EQ(h.syncDraws([&] { h.build(1096, 3, 1, false)->destroy(); }), 2);
}

TEST_F(EliteElfMachineKindsTest, ForestCreatures) {
    Unit* dryad = h.build(1098, 3, 1, false);
    EXPECT_EQ(dryad->attackShouts, std::vector<std::string>{"treeman.wav"});
    EXPECT_TRUE(main(dryad)->bluntSounds);
    EXPECT_FLOAT_EQ(main(dryad)->coolDownDuration, 6.0f);
    dryad->destroy();
    Unit* treeman = h.build(1099, 3, 1, false);
    EXPECT_EQ(treeman->attackShouts, std::vector<std::string>{"treeman.wav"});
    EXPECT_EQ(treeman->advancing, 1);
    EXPECT_TRUE(main(treeman)->selfKnockback);
    EXPECT_TRUE(main(treeman)->noPushBack);
    treeman->destroy();
    Unit* sapling = h.build(1100, 3, 1, false);
    EXPECT_TRUE(sapling->weapons.empty());
    ASSERT_EQ(sapling->extraWeapons.size(), 1u);
    SVWeapon* growth = special(sapling);
    EXPECT_FLOAT_EQ(growth->range, 400.0f);
    EXPECT_FLOAT_EQ(growth->param1, 10.0f);
    EXPECT_FLOAT_EQ(growth->param2, 0.01f);
    EXPECT_FLOAT_EQ(growth->param3, 1.0f);
    EXPECT_EQ(sapling->occupySpace, 0);
    EXPECT_FLOAT_EQ(sapling->bleedAmount, 0.0f);
    sapling->destroy();
}

TEST_F(EliteElfMachineKindsTest, CatapultWaitsACooldownOnlyAgainstAPlayer) {
    for (const auto& [mode, coolingDown] : {std::pair{2, true}, std::pair{1, false}, std::pair{0, false}}) {
        h.state.gameMode = mode;
        Unit* u = h.build(1101, 3, 1, false);
        EXPECT_EQ(main(u)->isCoolingDown(), coolingDown) << mode;
        EXPECT_FLOAT_EQ(main(u)->wallTargetChance, 0.2f);
        EXPECT_FALSE(shown(u, "evil_addons"));
        EXPECT_TRUE(shown(u, "frame"));
        EXPECT_EQ(u->targetsBehindWalls, 1);
        EXPECT_EQ(u->announceArrival, 1);
        u->destroy();
    }
    h.state.gameMode = 0;
}

TEST_F(EliteElfMachineKindsTest, BeastsSpecialWeaponsAreBoundToTheirStats) {
    Unit* rhino = h.build(1103, 3, 1, false);
    ASSERT_EQ(rhino->extraWeapons.size(), 1u);
    EXPECT_EQ(special(rhino)->ownerModel.get(), static_cast<Object*>(rhino));
    EXPECT_TRUE(special(rhino)->coneStrike);
    EXPECT_FLOAT_EQ(special(rhino)->force, 200.0f);
    EXPECT_EQ(rhino->walkAnimationName, "run");
    EXPECT_TRUE(rhino->hitAnimationName.empty());
    EXPECT_EQ(rhino->deathSounds, std::vector<std::string>{"elephant_death.wav"});
    rhino->destroy();
    Unit* elephant = h.build(1104, 3, 1, false);
    EXPECT_FLOAT_EQ(elephant->attackShoutChance, 0.0f);
    ASSERT_EQ(elephant->extraWeapons.size(), 1u);
    SVWeapon* riders = special(elephant);
    EXPECT_EQ(riders->ownerModel.get(), static_cast<Object*>(elephant));
    EXPECT_FLOAT_EQ(riders->minDamage, 10.0f);
    EXPECT_FLOAT_EQ(riders->maxDamage, 10.0f);
    EXPECT_FLOAT_EQ(riders->minRange, 120.0f);
    EXPECT_FLOAT_EQ(riders->range, 800.0f);
    EXPECT_TRUE(riders->attackAnimation.empty());
    EXPECT_EQ(main(elephant)->startSounds, std::vector<std::string>{"elephant_attack.wav"});
    elephant->destroy();
    UnitData* record = h.record(1104, 3, 2);
    record->params[0] = 17.0f;
    Unit* recorded = Unit::create(1104, 3, 0);
    EXPECT_FLOAT_EQ(special(recorded)->minDamage, 17.0f);
    recorded->destroy();
}

TEST_F(EliteElfMachineKindsTest, AutoTurretIsBuiltFromTwoModels) {
    Unit* u = h.build(1105, 3, 1, false);
    EXPECT_TRUE(u->modelName.empty());
    Model* base = u->effectAnchor.get();
    Model* turret = u->bowModel.get();
    ASSERT_NE(base, nullptr);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(base->modelName, "auto_turret_base.rkm2");
    EXPECT_EQ(turret->modelName, "auto_turret.rkm2");
    EXPECT_EQ(base->parent, u);
    EXPECT_EQ(turret->parent, u);
    const std::array<float, 3> swivel = base->getAttachPointPosition("swivel", false);
    EXPECT_FLOAT_EQ(turret->y, swivel[1]);
    EXPECT_GT(turret->y, 0.0f);
    EXPECT_EQ(u->hasGunPowderWeapon, 1);
    EXPECT_EQ(u->marksMeleeAttacker, 1);
    u->destroy();
}

TEST_F(EliteElfMachineKindsTest, OddLevelsBuildEveryKind) {
    for (int32_t type : {1090, 1091, 1092, 1093, 1096, 1098, 1099, 1100, 1101, 1103, 1104, 1105}) {
        for (int32_t level : {0, 8, INT_MAX, -5}) {
            Unit* u = recipeAt(type, level);
            EXPECT_LE(u->weapons.size(), 1u) << type;
            u->destroy();
        }
    }
}

TEST_F(EliteElfMachineKindsTest, NoContentMissAtAnyTier) {
    test::UnitHarness::linkBundleSounds();
    for (int32_t type : {1090, 1091, 1092, 1093, 1096, 1098, 1099, 1100, 1101, 1103, 1104, 1105}) {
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
