// The human support and caster kinds, the giants and the dwarf gunners
// (1064 to 1076): the kind table's rows, each kind's looks by tier, weapons,
// record values and their fallbacks, auras and frame sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/fighters/Game3DAura.h"
#include "game/units/kinds/HumanSupportKinds.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"
#include "tests/game/units/KindTableCheck.h"
#include "tests/game/units/kinds/KindTestHelpers.h"
#include "tests/support/UnitHarness.h"
#include "tools/item_models/HumanKindModels.h"

namespace keld {
namespace {

using namespace test::humankinds;

class HumanSupportKindsTest : public ::testing::Test {
protected:
    test::UnitHarness h{2191};

    // The level comes with the record; without one a unit is of level 1.
    Unit* build(int32_t type, int32_t level, bool withRecord = true) { return h.build(type, 3, level, withRecord); }
    Unit* recipeOnly(int32_t type, int32_t level) { return test::humankinds::recipeOnly(h, type, level); }
    template <class Change>
    Unit* buildWith(int32_t type, int32_t level, Change change) {
        return test::humankinds::buildWith(h, type, level, change);
    }
};

TEST(HumanSupportKindTable, RowsOfTheKindsWithOneScale) {
    const char* human = "human.rkm2";
    const char* mage = "human_mage.rkm2";
    const char* gunner = "dwarf_ranged.rkm2";
    test::expectKindRows({
        {1065, 0, 9, 2, 1.0f, 20.0f, 40.0f, 1, {}, {human, human, human}, 2},
        {1066, 0, -1, 2, 1.0f, 20.0f, 40.0f, 0, {18}, {human, human, human}, 2},
        {1067, 0, 16, 2, 1.0f, 20.0f, 40.0f, 1, {}, {mage, mage, mage}, 2},
        {1068, 0, 16, 2, 1.0f, 20.0f, 40.0f, 1, {}, {mage, mage, mage}, 2},
        {1069, 0, 16, 3, 1.0f, 20.0f, 40.0f, 1, {}, {mage, mage, mage}, 2},
        {1071, 206, 9, 2, 1.85f, 20.0f, 74.0f, 1, {9}, {human, human, human}, 2},
        {1072, 1, 16, 2, 1.3f, 20.0f, 39.0f, 1, {9}, {gunner, gunner, gunner}, 2},
        {1073, 1, 0, 3, 1.3f, 20.0f, 39.0f, 1, {}, {gunner, gunner, gunner}, 2},
        {1075, 1, -1, 3, 1.3f, 20.0f, 39.0f, 0, {}, {"dwarf.rkm2", "dwarf.rkm2", "dwarf.rkm2"}, 2},
        {1076, 1, -1, 3, 1.4f, 20.0f, 42.0f, 1, {}, {gunner, gunner, gunner}, 2},
    });
}

TEST_F(HumanSupportKindsTest, ScalesByTierBeforeTheRoll) {
    struct Row {
        int32_t type;
        int32_t level;
        float scale;
    };
    for (const Row& row : {Row{1064, 2, 1.1f}, Row{1064, 4, 1.11f}, Row{1064, 5, 1.12f}, Row{1070, 2, 1.85f},
                           Row{1070, 3, 1.9f}, Row{1070, 5, 1.95f}}) {
        Unit* u = build(row.type, row.level);
        // A giant's race is 206, not the dwarves' 1: the centre is 40 x scale.
        EXPECT_FLOAT_EQ(u->centerOffset[1], 40.0f * row.scale) << row.type << " level " << row.level;
        EXPECT_NEAR(u->unitScale / row.scale, 1.0f, 0.0201f);
        u->destroy();
    }
}

TEST_F(HumanSupportKindsTest, PaladinLooksByTier) {
    Unit* four = build(1064, 4);
    EXPECT_EQ(partCount(*four, "human_equipment_helmet2.rkm2"), 1);
    EXPECT_EQ(partCount(*four, "human_equipment_helmet_visor1.rkm2"), 1);
    EXPECT_EQ(partCount(*four, "human_equipment_shoulder9.rkm2"), 2);
    EXPECT_EQ(partCount(*four, "human_equipment_helmet5_lionhelm.rkm2"), 0);
    four->destroy();
    Unit* five = build(1064, 5);
    EXPECT_EQ(partCount(*five, "human_equipment_helmet5_lionhelm.rkm2"), 1);
    EXPECT_EQ(partCount(*five, "human_equipment_helmet2.rkm2"), 0);
    EXPECT_EQ(partCount(*five, "human_equipment_helmet_visor1.rkm2"), 0);
    EXPECT_EQ(partCount(*five, "human_equipment_shield6.rkm2"), 1);
    EXPECT_EQ(five->hasShield, 0);
    five->destroy();
}

TEST_F(HumanSupportKindsTest, PaladinStunsAndHealsFromTheRecord) {
    Unit* plain = build(1064, 1, false);
    EXPECT_EQ(plain->weapons.size(), 1u);
    EXPECT_EQ(plain->ais.size(), 1u);
    EXPECT_TRUE(plain->extraWeapons.empty());
    EXPECT_FLOAT_EQ(mainWeapon(*plain)->getStat("stunChance"), 0.25f);
    EXPECT_FLOAT_EQ(mainWeapon(*plain)->getStat("stunTime"), 3.0f);
    EXPECT_EQ(mainWeapon(*plain)->getDamageType(), 11);
    plain->destroy();
    Unit* u = build(1064, 6, true);
    UnitData* record = h.record(1064, 3, 6);
    SVWeapon* w = mainWeapon(*u);
    EXPECT_FLOAT_EQ(w->getStat("stunChance"), record->params[5]);
    EXPECT_FLOAT_EQ(w->getStat("stunTime"), record->params[6]);
    EXPECT_EQ(w->getDamageType(), 11);
    EXPECT_FLOAT_EQ(w->getStat("effectArc"), 120.0f);
    // The weapon's stats add the owner's linked ones.
    EXPECT_FLOAT_EQ(w->force - u->getStat("forceStat"), 150.0f);
    SVWeapon* special = specialWeapon(*u);
    ASSERT_NE(special, nullptr);
    EXPECT_FLOAT_EQ(special->getStat("range"), 400.0f);
    EXPECT_FLOAT_EQ(special->getStat("minHeal"), record->params[0]);
    EXPECT_FLOAT_EQ(special->getStat("maxHeal"), record->params[0]);
    EXPECT_FLOAT_EQ(special->getStat("chance"), record->params[1]);
    EXPECT_FLOAT_EQ(special->param1, record->params[3]);
    EXPECT_FLOAT_EQ(special->param2, record->params[4]);
    EXPECT_FLOAT_EQ(special->param3, record->params[2]);
    EXPECT_FLOAT_EQ(special->param4, record->params[2]);
    EXPECT_EQ(aiValues(*u->ais[0]), (std::vector<float>{0, 200, 0, 0, 0, 0}));
    u->destroy();
}

TEST_F(HumanSupportKindsTest, TorchBearerCoolsDownFromTheStartAndCarriesLight) {
    auto* fresh = new SVWeapon;
    for (int32_t level : {0, 1, 5}) {
        Unit* u = buildWith(1065, level, [](UnitData&) {});
        EXPECT_EQ(u->hasTorchLight, 1) << level;
        SVWeapon* w = mainWeapon(*u);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getIntProperty("coolingDown"), 1) << level;
        EXPECT_FLOAT_EQ(w->coolDownDuration, 999999.0f);
        EXPECT_TRUE(w->coneStrike);
        EXPECT_FLOAT_EQ(w->getStat("effectArc"), fresh->getStat("effectArc"));
        EXPECT_FLOAT_EQ(w->getStat("shootThrough"), fresh->getStat("shootThrough"));
        EXPECT_EQ(w->getDamageType(), 0);
        EXPECT_FLOAT_EQ(w->getStat("range"), 200.0f);
        if (level > 0) {
            ASSERT_NE(u->effectAnchor.get(), nullptr);
            EXPECT_EQ(u->effectAnchor->modelName, "equipment_torch.rkm2");
            EXPECT_TRUE(u->effectAnchor->hasAttachPoint("torch"));
        }
        u->destroy();
    }
    fresh->destroy();
}

TEST_F(HumanSupportKindsTest, RepairmenHammerAtTheirFrames) {
    Unit* man = build(1066, 1, false);
    EXPECT_TRUE(man->weapons.empty());
    EXPECT_TRUE(man->extraWeapons.empty());
    EXPECT_EQ(aiValues(*man->ais.at(0)), (std::vector<float>{18, 0, 0, 0, 0, 0}));
    EXPECT_EQ(man->frameSounds, (std::map<float, std::string>{{2815.0f, "hit-metal.wav"}}));
    man->destroy();
    Unit* dwarf = build(1075, 1, false);
    EXPECT_TRUE(dwarf->weapons.empty());
    EXPECT_EQ(dwarf->idleAnimationName, "attack2");
    EXPECT_EQ(dwarf->frameSounds, (std::map<float, std::string>{{245.0f, "hit-metal.wav"}}));
    const Game3DAura* aura = dwarf->getAura("dwarfRepairman");
    ASSERT_NE(aura, nullptr);
    EXPECT_TRUE(aura->friendly);
    EXPECT_FLOAT_EQ(aura->radius, 999999.0f);
    ASSERT_EQ(aura->modifications.size(), 1u);
    EXPECT_EQ(aura->modifications[0].statName, "hpRegen");
    EXPECT_EQ(aura->modifications[0].kind, 0);
    EXPECT_FLOAT_EQ(aura->modifications[0].value, 1.0f);
    dwarf->destroy();
    // The bodies' clips pass those frames.
    bool hammer = false, attack2 = false;
    for (const itemmodels::KindClip& clip : itemmodels::humanKindClips()) {
        const std::string name = clip.name;
        if (name == "hammer") hammer = clip.first <= 2815 && 2815 <= clip.last;
        if (name == "attack2") attack2 = clip.first <= 245 && 245 <= clip.last;
    }
    EXPECT_TRUE(hammer);
    EXPECT_TRUE(attack2);
}

TEST_F(HumanSupportKindsTest, PriestSpecialAndAuraOnlyWithRecord) {
    Unit* plain = build(1067, 3, false);
    EXPECT_TRUE(plain->extraWeapons.empty());
    EXPECT_FALSE(plain->hasAura("priest"));
    EXPECT_EQ(plain->teamPositionSpawn, 1);
    plain->destroy();
    Unit* u = build(1067, 3, true);
    UnitData* record = h.record(1067, 3, 3);
    SVWeapon* special = specialWeapon(*u);
    ASSERT_NE(special, nullptr);
    EXPECT_FLOAT_EQ(special->range - u->getStat("rangeStat"), 700.0f);
    EXPECT_FLOAT_EQ(special->getStat("minHeal"), record->params[2]);
    EXPECT_FLOAT_EQ(special->param3, record->params[0]);
    EXPECT_EQ(special->hitSounds, (std::vector<std::string>{"Priest Human - 02c.wav", "Priest Human - 02g.wav"}));
    const Game3DAura* aura = u->getAura("priest");
    ASSERT_NE(aura, nullptr);
    EXPECT_FLOAT_EQ(aura->radius, 400.0f);
    ASSERT_EQ(aura->modifications.size(), 1u);
    EXPECT_EQ(aura->modifications[0].statName, "hpRegen");
    EXPECT_FLOAT_EQ(aura->modifications[0].value, record->params[1]);
    EXPECT_EQ(u->effectAnchor->modelName, "staffs.rkm2");
    u->destroy();
}

TEST_F(HumanSupportKindsTest, IceMageFallbacksAndOwnVoice) {
    Unit* plain = build(1069, 1, false);
    SVWeapon* w = mainWeapon(*plain);
    EXPECT_FLOAT_EQ(w->getStat("stunChance"), 1.0f);
    EXPECT_FLOAT_EQ(w->getStat("stunTime"), 3.0f);
    EXPECT_FLOAT_EQ(w->getStat("duration"), 3.0f);
    EXPECT_FLOAT_EQ(w->param1, 50.0f);
    EXPECT_TRUE(w->heavyHit);
    EXPECT_EQ(w->projectileRef, 8);
    plain->destroy();
    Unit* u = buildWith(1069, 2, [](UnitData& r) {
        r.category = 0;
        r.sounds = {"Wizard Human - 01a.wav"};
    });
    EXPECT_EQ(u->targetTypeId, 3);
    EXPECT_EQ(u->attackShouts, (std::vector<std::string>{"ice-magic-spell1.wav"}));
    EXPECT_FLOAT_EQ(u->attackShoutChance, 0.5f);
    u->destroy();
}

TEST_F(HumanSupportKindsTest, GiantsLooksAndBlows) {
    Unit* two = build(1070, 2);
    EXPECT_EQ(partCount(*two, "human_equipment_helmet2.rkm2"), 0);
    EXPECT_EQ(partCount(*two, "giant_equipment_addon_fur.rkm2"), 0);
    EXPECT_EQ(partCount(*two, "dwarf_equipment_shoulder_fur.rkm2"), 2);
    EXPECT_EQ(two->hitAnimationName, "");
    EXPECT_EQ(two->advancing, 1);
    EXPECT_EQ(two->bigFootsteps, 1);
    EXPECT_EQ(two->bodyFallSound, 1);
    EXPECT_FLOAT_EQ(two->moveAnimSpeedMultiplier, 0.8f);
    SVWeapon* club = mainWeapon(*two);
    EXPECT_FLOAT_EQ(club->force - two->getStat("forceStat"), 400.0f);
    EXPECT_TRUE(club->selfKnockback);
    EXPECT_TRUE(club->noPushBack);
    two->destroy();
    Unit* five = build(1070, 5);
    EXPECT_EQ(partCount(*five, "dwarf_equipment_helmet_addon_horns1.rkm2"), 1);
    EXPECT_EQ(partCount(*five, "human_equipment_shoulder1.rkm2"), 2);
    EXPECT_EQ(partCount(*five, "giant_equipment_addon_fur.rkm2"), 1);
    five->destroy();
    Unit* archer = build(1071, 1);
    SVWeapon* bow = mainWeapon(*archer);
    EXPECT_FLOAT_EQ(bow->projectileSpeed, 160.0f);
    EXPECT_FLOAT_EQ(bow->heavyHitChance, 0.5f);
    EXPECT_FLOAT_EQ(bow->getStat("shootThrough"), 1.0f);
    EXPECT_FALSE(bow->coneStrike);
    EXPECT_EQ(aiValues(*archer->ais[0]), (std::vector<float>{9, 300, 999999, 999999, 0, 0}));
    archer->destroy();
}

TEST_F(HumanSupportKindsTest, BlunderbussConeAndGun) {
    struct Row {
        int32_t level;
        float arc;
    };
    for (const Row& row : {Row{1, 45.0f}, Row{3, 75.0f}, Row{6, 120.0f}, Row{9, 120.0f}}) {
        Unit* u = recipeOnly(1072, row.level);
        EXPECT_FLOAT_EQ(mainWeapon(*u)->getStat("effectArc"), row.arc) << row.level;
        EXPECT_EQ(u->hasGunPowderWeapon, 1);
        u->destroy();
    }
    Unit* five = build(1072, 5);
    const Model* gun = five->bowModel.get();
    ASSERT_NE(gun, nullptr);
    for (const char* mesh : {"blunderbuss", "addon_gears", "addon_barrel", "addon_barrel2"}) {
        EXPECT_TRUE(meshShown(gun, mesh)) << mesh;
    }
    EXPECT_FALSE(meshShown(gun, "addon_scope"));
    SVWeapon* w = mainWeapon(*five);
    EXPECT_TRUE(w->standardKnockback);
    EXPECT_TRUE(w->showShotEffect);
    EXPECT_EQ(w->projectileType, 810);
    five->destroy();
    Unit* one = build(1072, 1);
    const Model* pack = part(*one, "dwarf_equipment_back_bigbackpack.rkm2");
    ASSERT_NE(pack, nullptr);
    for (const char* mesh : {"addon_scroll", "addon_bombs", "addon_hammer", "addon_barrel"}) {
        EXPECT_FALSE(meshShown(pack, mesh)) << mesh;
    }
    EXPECT_TRUE(meshShown(pack, "pack"));
    EXPECT_FALSE(meshShown(one->bowModel.get(), "addon_gears"));
    one->destroy();
}

// The rifleman has no gun flag of its own: the finish gives it.
TEST_F(HumanSupportKindsTest, RiflemanGetsTheGunFlagFromTheFinish) {
    Unit* u = build(1073, 5);
    EXPECT_EQ(u->hasGunPowderWeapon, 1);
    EXPECT_TRUE(meshShown(u->bowModel.get(), "addon_scope"));
    EXPECT_FALSE(meshShown(u->bowModel.get(), "addon_barrel"));
    u->destroy();
}

TEST_F(HumanSupportKindsTest, GrayBeardRaisesTheWallUnitsDamage) {
    struct Row {
        int32_t level;
        float factor;
    };
    for (const Row& row : {Row{1, 1.4f}, Row{5, 2.0f}}) {
        Unit* u = recipeOnly(1076, row.level);
        const Game3DAura* aura = u->getAura("graybeard");
        ASSERT_NE(aura, nullptr);
        EXPECT_FLOAT_EQ(aura->radius, 9999.0f);
        ASSERT_EQ(aura->modifications.size(), 1u);
        EXPECT_EQ(aura->modifications[0].statName, "damageStat");
        EXPECT_EQ(aura->modifications[0].kind, 1);
        EXPECT_FLOAT_EQ(aura->modifications[0].value, row.factor);
        u->destroy();
    }
}

// Each aura reaches the battle's models of its property's value: the
// priest's the heroes, the repairman's the walls, the gray beard's the wall
// units.
TEST_F(HumanSupportKindsTest, AurasReachTheirMembers) {
    struct Row {
        int32_t type;
        const char* aura;
        int32_t subType;
        int32_t targetType;
    };
    for (const Row& row : {Row{1067, "priest", 2, 2}, Row{1075, "dwarfRepairman", 3, 2}, Row{1076, "graybeard", 1, 3}}) {
        // Through the properties, which the battle's filtered collections follow.
        test::StandInCombatant* member = h.spawn(test::StandIn::Melee, 3, 50.0f, 0.0f);
        member->setIntProperty("modelSubType", row.subType);
        member->setIntProperty("targetType", row.targetType);
        test::StandInCombatant* other = h.spawn(test::StandIn::Melee, 3, -50.0f, 0.0f);
        other->setIntProperty("modelSubType", row.subType == 2 ? 3 : 2);
        other->setIntProperty("targetType", row.targetType == 3 ? 2 : 3);
        Unit* u = build(row.type, 3, true);
        const Game3DAura* aura = u->getAura(row.aura);
        ASSERT_NE(aura, nullptr) << row.aura;
        ASSERT_NE(aura->candidates.get(), nullptr) << row.aura;
        EXPECT_TRUE(aura->friendly) << row.aura;
        EXPECT_TRUE(aura->candidates->contains(member)) << row.aura;
        EXPECT_FALSE(aura->candidates->contains(other)) << row.aura;
        u->destroy();
        member->destroy();
        other->destroy();
    }
}

TEST_F(HumanSupportKindsTest, KindWithoutRecipeStaysBare) {
    const int32_t before = syncRandomDrawCount();
    Unit* u = build(1074, 3);
    EXPECT_EQ(syncRandomDrawCount() - before, 2);
    EXPECT_TRUE(u->modelName.empty());
    EXPECT_TRUE(u->weapons.empty());
    EXPECT_TRUE(u->ais.empty());
    EXPECT_EQ(u->targetingMode, -1);
    u->destroy();
}

TEST_F(HumanSupportKindsTest, AnyLevelRunsEveryRecipeWithoutRecord) {
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    for (const auto& [type, recipe] : humanSupportRecipes()) {
        for (int32_t level : {kTop, 0, -7}) {
            Unit* u = build(1010, 1);
            const float rolled = u->unitScale;
            KindBuilder b(*u, *u, nullptr, level);
            recipe(b);
            EXPECT_EQ(u->modelName.empty(), level < 1) << type << " level " << level;
            if (level < 1) {
                EXPECT_FLOAT_EQ(u->unitScale, rolled) << type;
            }
            u->destroy();
        }
    }
}

TEST_F(HumanSupportKindsTest, EveryKindFindsItsContentWithTwoDraws) {
    for (const auto& [type, recipe] : humanSupportRecipes()) {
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
