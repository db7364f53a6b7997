// The combatant's weapons in hand: stat links, the primary and secondary
// weapon from the items in both hands, the paired weapon built once, the
// attack requests, the toggle and carrying the right-hand weapon on the back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "game/combat/SVModel.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"
#include "support/CombatHarness.h"
#include "support/CombatWeapons.h"
#include "tests/engine/sound/WavBuilder.h"
#include "tools/item_models/ItemModels.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::HandItems;
using test::StandIn;
using test::StandInCombatant;

constexpr int32_t kSwordFamily = 3;
constexpr int32_t kShortBowFamily = 5;
constexpr int32_t kLongBowFamily = 6;
constexpr int32_t kGunFamily = 8;

// Notes the primary weapon each selection starts from.
class WeaponSelectionProbe : public StandInCombatant {
public:
    void selectWeapons() override {
        primaryAtSelection.push_back(primaryWeapon.get());
        StandInCombatant::selectWeapons();
    }
    std::vector<GameWeapon*> primaryAtSelection;
};

// Counts the hand-overs that ran.
class WeaponHandOverProbe : public StandInCombatant {
public:
    void attachHandWeapon() override {
        ++handOvers;
        StandInCombatant::attachHandWeapon();
    }
    int32_t handOvers = 0;
};

class SVModelWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sheathing sounds beside the kit's bundle.
        const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x10'));
        for (const char* name : {"sheath.wav", "sheath_remove.wav"}) {
            std::ofstream out(std::filesystem::path(File::resourceRoot()) / name, std::ios::binary);
            out.write(tone.data(), std::streamsize(tone.size()));
        }
        File::scanResourceRoot();
    }

    StandInCombatant* combatant(int32_t race = 0) {
        auto* c = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        c->endStun();
        c->raceTypeId = race;
        return c;
    }
    // Weapons in the list made from an item's weapon without its name: paired weapons.
    static int32_t pairedWeaponsIn(const SVModel& c) {
        return int32_t(std::count_if(c.weapons.begin(), c.weapons.end(), [](GameWeapon* w) {
            auto* sv = dynamic_cast<SVWeapon*>(w);
            return sv && sv->item && sv->getName().empty();
        }));
    }

    CombatHarness h{21};
    HandItems items;
};

TEST_F(SVModelWeaponsTest, EveryRaceBodyHasTheSheathingClipsAndBackBones) {
    for (const std::string& file : itemmodels::bodyFiles()) {
        SCOPED_TRACE(file);
        auto* body = new Model(file);
        for (const char* clip : {"sheath", "sheath_big"}) {
            EXPECT_TRUE(body->hasAnimationNamed(clip)) << clip;
            // Longer than the slower hand-over, so drawing has time left.
            EXPECT_GT(body->getAnimationDuration(clip), 0.39f) << clip;
        }
        for (const char* bone : {"back_weapon1", "back_weapon2", "back_weapon3", "back_weapon4"}) {
            EXPECT_TRUE(body->hasAttachPoint(bone)) << bone;
        }
        body->destroy();
    }
}

TEST_F(SVModelWeaponsTest, LinksFollowTheWearersStatsAndTheRangeFactorIsKept) {
    struct Row {
        const char* ownerStat;
        float value;
        const char* weaponStat;
        float expectedGain;
    };
    const Row rows[] = {
        {"rangeStat", 50.0f, "range", 100.0f},   // rangeMultiplierStat 2 at link time
        {"rangeStat", 50.0f, "maxRange", 100.0f},
        {"forceStat", 7.0f, "force", 7.0f},
        {"armorPiercingStat", 12.0f, "armorPiercing", 12.0f},
        {"buildingArmorPiercingStat", 9.0f, "buildingPiercing", 9.0f},
        {"criticalChance", 0.25f, "criticalChance", 0.25f},
        {"stunChance", 0.5f, "stunChance", 0.5f},
        {"criticalDamage", 1.5f, "minCritical", 1.5f},
        {"criticalDamage", 1.5f, "maxCritical", 1.5f},
        {"damageStat", 10.0f, "minDamage", 9.5f},  // 1 - 0.05 of it
        {"damageStat", 10.0f, "maxDamage", 10.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.ownerStat) + " -> " + row.weaponStat);
        auto* c = combatant();
        c->setStat("rangeMultiplierStat", 2.0f);
        c->setStat("damageStat", 0.0f);
        auto* w = new SVWeapon();
        w->setDamage(2.0f, 4.0f);
        w->range = 40.0f;
        w->maxRange = 300.0f;
        const float before = w->getStat(row.weaponStat);
        c->addWeapon(w, true);
        c->setStat(row.ownerStat, row.value);
        EXPECT_FLOAT_EQ(w->getStat(row.weaponStat), before + row.expectedGain);
        // The factor was read when the link was made.
        c->setStat("rangeMultiplierStat", 3.0f);
        EXPECT_FLOAT_EQ(w->getStat(row.weaponStat), before + row.expectedGain);
        c->destroy();
    }
}

TEST_F(SVModelWeaponsTest, AddedWeaponsGetTheWallFlagTheOwnerAndAFullClip) {
    auto* c = combatant();
    auto* walls = new SVWeapon();
    walls->wallClass = 2;
    walls->setGroupSize(3);
    walls->autoReload = 0;
    walls->emptyGroup(false);
    ASSERT_EQ(walls->getGroupUsesLeft(), 0);
    c->addWeapon(walls, true);
    EXPECT_TRUE(walls->strikesWalls);
    EXPECT_EQ(walls->getWielder(), static_cast<Object*>(c));
    EXPECT_EQ(walls->getGroupUsesLeft(), 3);

    // One that ignores walls gives no weapon the flag; none without a class.
    auto* ignoring = combatant();
    ignoring->ignoresWalls = 1;
    auto* other = new SVWeapon();
    other->wallClass = 2;
    ignoring->addWeapon(other, true);
    EXPECT_FALSE(other->strikesWalls);
    auto* plain = new SVWeapon();
    c->addWeapon(plain, false);
    EXPECT_FALSE(plain->strikesWalls);
    EXPECT_EQ(plain->ownerModel.get(), static_cast<ReferenceObject*>(static_cast<Object*>(c)));

    auto* special = new SVWeapon();
    c->addSpecialWeapon(special, true);
    EXPECT_EQ(std::count(c->extraWeapons.begin(), c->extraWeapons.end(), special), 1);
    EXPECT_EQ(std::count(c->weapons.begin(), c->weapons.end(), special), 0);
    EXPECT_EQ(special->getWielder(), static_cast<Object*>(c));
}

TEST_F(SVModelWeaponsTest, TheFirstWeaponBecomesCurrentAndPrimary) {
    auto* c = combatant();
    // The stand-in's own sword came first.
    EXPECT_EQ(c->currentWeapon, c->weapon);
    EXPECT_EQ(c->primaryWeapon.get(), c->weapon);
    auto* second = new SVWeapon();
    c->addWeapon(second, true);
    EXPECT_EQ(c->currentWeapon, c->weapon);
}

TEST_F(SVModelWeaponsTest, AFamilyFiveLeftItemTakesTurnsWithTheRightWeapon) {
    auto* c = combatant();
    Equipment* sword = items.make("rhand", kSwordFamily);
    Equipment* bow = items.make("lhand", kShortBowFamily, true, true);
    HandItems::wear(c, sword);
    HandItems::wear(c, bow);
    ASSERT_TRUE(c->hasTwoHandWeapons());
    EXPECT_EQ(c->primaryWeapon.get(), sword->weapon.get());
    EXPECT_EQ(c->pairedWeapon.get(), nullptr);

    c->toggleWeapon();
    EXPECT_EQ(c->weaponSheathed, 1);
    EXPECT_EQ(c->primaryWeapon.get(), bow->weapon.get());
    EXPECT_EQ(c->secondaryWeapon.get(), bow->heavyWeapon.get());
    c->toggleWeapon();
    EXPECT_EQ(c->weaponSheathed, 0);
    EXPECT_EQ(c->primaryWeapon.get(), sword->weapon.get());

    // A stunned combatant keeps its hands as they are.
    c->stunTime = 2.0f;
    c->toggleWeapon();
    EXPECT_EQ(c->weaponSheathed, 0);
}

TEST_F(SVModelWeaponsTest, TwoOneHandedItemsBuildThePairedWeaponOnceInEitherOrder) {
    for (const bool rightFirst : {true, false}) {
        SCOPED_TRACE(rightFirst ? "right first" : "left first");
        auto* c = combatant();
        Equipment* right = items.make("rhand", kSwordFamily);
        Equipment* left = items.make("lhand", kSwordFamily);
        HandItems::wear(c, rightFirst ? right : left);
        HandItems::wear(c, rightFirst ? left : right);

        SVWeapon* paired = c->pairedWeapon.get();
        ASSERT_NE(paired, nullptr);
        EXPECT_TRUE(paired->getName().empty());
        EXPECT_NE(paired, right->weapon.get());
        // The right copy leads, the left copy joined it.
        EXPECT_EQ(paired->item, right);
        auto* joined = dynamic_cast<SVWeapon*>(paired->linkedWeapon.get());
        ASSERT_NE(joined, nullptr);
        EXPECT_NE(joined, left->weapon.get());
        EXPECT_EQ(joined->item, left);
        EXPECT_EQ(pairedWeaponsIn(*c), 1);
        EXPECT_EQ(std::count(c->weapons.begin(), c->weapons.end(), right->weapon.get()), 1);
        EXPECT_EQ(std::count(c->weapons.begin(), c->weapons.end(), left->weapon.get()), 1);
        EXPECT_EQ(paired->getWielder(), static_cast<Object*>(c));
        EXPECT_EQ(c->buildingPairedWeapon, 0);

        // Off and on again: taking a hand off destroys the paired weapon,
        // and the hands build one again, never a second.
        Reference first(paired);
        HandItems::takeOff(c, left);
        HandItems::takeOff(c, right);
        HandItems::wear(c, right);
        HandItems::wear(c, left);
        deleteDeferredObjects();
        EXPECT_EQ(first.get(), nullptr);
        ASSERT_NE(c->pairedWeapon.get(), nullptr);
        EXPECT_EQ(pairedWeaponsIn(*c), 1);
        // Mode 1 of a human leads with the left hand, as part of the pair.
        EXPECT_EQ(c->primaryWeapon.get(), left->weapon.get());
        EXPECT_TRUE(left->weapon->partOfPair);
        c->destroy();
    }
}

TEST_F(SVModelWeaponsTest, TheRaceAndTheDualWieldModeChooseTheHandOrThePair) {
    enum Hand { Left, Right, Pair };
    struct Row {
        int32_t race;
        int32_t mode;
        Hand expected;
    };
    const Row rows[] = {
        {2, 1, Left},  {2, 2, Right}, {2, 3, Pair},  {2, 4, Right}, {1, 1, Left},
        {1, 2, Pair},  {1, 3, Right}, {0, 1, Left},  {0, 2, Right}, {0, 3, Pair},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("race " + std::to_string(row.race) + " mode " + std::to_string(row.mode));
        auto* c = combatant(row.race);
        c->dualWieldMode = row.mode;
        Equipment* right = items.make("rhand", kSwordFamily);
        Equipment* left = items.make("lhand", kSwordFamily);
        HandItems::wear(c, right);
        HandItems::wear(c, left);
        GameWeapon* expected = row.expected == Left    ? left->weapon.get()
                               : row.expected == Right ? right->weapon.get()
                                                       : c->pairedWeapon.get();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(c->primaryWeapon.get(), expected);
        c->destroy();
    }
}

TEST_F(SVModelWeaponsTest, TheSecondaryIsTheLeadingItemsSecondWeapon) {
    auto* c = combatant();
    Equipment* right = items.make("rhand", kSwordFamily);
    Equipment* left = items.make("lhand", kSwordFamily, true, true);
    HandItems::wear(c, right);
    EXPECT_EQ(c->secondaryWeapon.get(), nullptr);
    HandItems::wear(c, left);
    EXPECT_EQ(c->secondaryWeapon.get(), left->heavyWeapon.get());
    // A ranged item's second weapon is paired-only while the other hand is full.
    EXPECT_FALSE(left->heavyWeapon->pairedOnly);
    left->twoHanded = 1;
    c->selectWeapons();
    EXPECT_TRUE(left->heavyWeapon->pairedOnly);
}

TEST_F(SVModelWeaponsTest, ALoneTwoHandedItemIsHeldWithBothHands) {
    auto* c = combatant();
    Equipment* bow = items.make("rhand", kLongBowFamily);
    // Two-handed, not ranged: a left item does not take it off.
    bow->usesLeftHand = 1;
    HandItems::wear(c, bow);
    EXPECT_TRUE(bow->weapon->twoHandedStance);
    Equipment* shield = items.make("lhand", 4, false);
    HandItems::wear(c, shield);
    c->selectWeapons();
    EXPECT_EQ(c->primaryWeapon.get(), bow->weapon.get());
    EXPECT_FALSE(bow->weapon->twoHandedStance);
}

TEST_F(SVModelWeaponsTest, RemovingThePrimaryClearsItBeforeSelectionRuns) {
    auto* c = h.place(new WeaponSelectionProbe(), 1, 0.0f, 0.0f);
    Equipment* sword = items.make("rhand", kSwordFamily);
    HandItems::wear(c, sword);
    ASSERT_EQ(c->primaryWeapon.get(), sword->weapon.get());
    c->primaryAtSelection.clear();
    c->removeWeapon(sword->weapon.get());
    ASSERT_EQ(c->primaryAtSelection.size(), 1u);
    EXPECT_EQ(c->primaryAtSelection[0], nullptr);
}

TEST_F(SVModelWeaponsTest, WhatMayBeSheathed) {
    struct Row {
        const char* name;
        int32_t family;
        bool ranged;
        bool twoHanded;
        bool withWeapon;
        int32_t leftFamily;  // -2: no left item; -1: a left item without weapon
        bool expected;
    };
    const Row rows[] = {
        {"one-handed sword", kSwordFamily, false, false, true, -2, true},
        {"long axe", 0, true, false, true, -2, true},
        {"two-handed ranged", kLongBowFamily, true, true, true, -2, false},
        {"gun", kGunFamily, false, false, true, -2, false},
        {"item without weapon", kSwordFamily, false, false, false, -2, false},
        {"shield beside", kSwordFamily, false, false, true, -1, true},
        {"weapon in the left hand", kSwordFamily, false, false, true, kSwordFamily, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* c = combatant();
        Equipment* right = items.make("rhand", row.family, row.withWeapon);
        right->twoHanded = row.ranged;
        right->usesLeftHand = row.twoHanded;
        HandItems::wear(c, right);
        if (row.leftFamily != -2) {
            HandItems::wear(c, items.make("lhand", row.leftFamily, row.leftFamily != -1));
        }
        EXPECT_EQ(c->canSheathe(), row.expected);
        c->destroy();
    }
}

TEST_F(SVModelWeaponsTest, OutsideABattleARefusedSheatheLeavesTheFlagClear) {
    auto* c = combatant();
    Equipment* bow = items.make("rhand", kLongBowFamily);
    bow->twoHanded = bow->usesLeftHand = 1;
    HandItems::wear(c, bow);
    h.state.inBattle = false;
    c->sheatheWeapon(false);
    EXPECT_EQ(c->weaponSheathed, 0);
    EXPECT_TRUE(h.playingSounds().empty());
    // In a battle the request is not refused.
    h.state.inBattle = true;
    c->sheatheWeapon(true);
    EXPECT_EQ(c->weaponSheathed, 1);
}

TEST_F(SVModelWeaponsTest, SheathingHandsThePartOverAfterTheAnimationsDelay) {
    auto* c = combatant();
    Equipment* sword = items.make("rhand", kSwordFamily);
    sword->extraText2 = "r_hand";
    HandItems::wear(c, sword);
    Model* part = c->attachToBone("sword_handle.rkm2", "r_hand", false);
    ASSERT_NE(part, nullptr);
    c->namedAttachments["rhand"] = part;

    c->sheatheWeapon(false);
    EXPECT_EQ(c->weaponSheathed, 1);
    EXPECT_EQ(c->currentAnimation(), "sheath");
    EXPECT_EQ(h.playingSounds(), std::vector<std::string>{"sheath.wav"});
    h.step(18);  // 0.3 s: still in the hand
    EXPECT_EQ(c->getAttachPointOf(part), "r_hand");
    h.step(4);  // past 0.33 s
    EXPECT_EQ(c->getAttachPointOf(part), "back_weapon2");

    // Drawing plays it backward and hands over after the rest of the clip.
    c->sheatheWeapon(false);
    EXPECT_EQ(c->weaponSheathed, 0);
    EXPECT_EQ(c->currentAnimation(), "sheath");
    EXPECT_LT(c->playbackSpeed, 0.0f);
    const std::vector<std::string> playing = h.playingSounds();
    EXPECT_NE(std::find(playing.begin(), playing.end(), "sheath_remove.wav"), playing.end());
    h.step(18);
    EXPECT_EQ(c->getAttachPointOf(part), "back_weapon2");
    h.step(4);
    EXPECT_EQ(c->getAttachPointOf(part), "r_hand");

}

TEST_F(SVModelWeaponsTest, ADrawnItemWithoutABoneIsAPlainPartAgain) {
    auto* c = combatant();
    Equipment* sword = items.make("rhand", kSwordFamily);
    HandItems::wear(c, sword);
    // An item whose part hangs on no bone.
    sword->extraText2.clear();
    Model* part = c->addPart("sword_handle.rkm2", false);
    ASSERT_NE(part, nullptr);
    c->namedAttachments["rhand"] = part;
    c->sheatheWeapon(true);
    EXPECT_EQ(c->getAttachPointOf(part), "back_weapon2");
    c->sheatheWeapon(true);
    EXPECT_FALSE(c->isAttachedAnywhere(part));
    EXPECT_EQ(part->parent, static_cast<DisplayObject*>(c));
    EXPECT_FLOAT_EQ(part->y, 0.0f);
}

TEST_F(SVModelWeaponsTest, DrawingCancelsAPendingHandOver) {
    auto* c = h.place(new WeaponHandOverProbe(), 1, 0.0f, 0.0f);
    c->endStun();
    HandItems::wear(c, items.make("rhand", kSwordFamily));
    c->sheatheWeapon(false);
    c->drawWeapon();
    EXPECT_EQ(c->weaponSheathed, 0);
    h.step(30);
    EXPECT_EQ(c->handOvers, 0);
    c->sheatheWeapon(false);
    h.step(30);
    EXPECT_EQ(c->handOvers, 1);
}

TEST_F(SVModelWeaponsTest, TheSheathingTableByRaceAndWeapon) {
    struct Row {
        const char* name;
        int32_t race;
        int32_t family;
        const char* model;
        bool ranged;
        const char* animation;
        const char* bone;
    };
    const Row rows[] = {
        {"human sword", 0, kSwordFamily, "sword_handle.rkm2", false, "sheath", "back_weapon2"},
        {"dwarf long hammer", 1, 1, "hammer_handle05.rkm2", true, "sheath_big", "back_weapon2"},
        {"elf long axe", 2, 0, "axe_handle.rkm2", true, "sheath_big", "back_weapon3"},
        {"elf sword", 2, kSwordFamily, "sword_handle.rkm2", false, "sheath", "back_weapon1"},
        {"human spear", 0, 12, "spear_handle01.rkm2", true, "sheath_big", "back_weapon3"},
        {"human staff", 0, 13, "staff_handle01.rkm2", true, "sheath_big", "back_weapon3"},
        {"two-sided sword", 0, kSwordFamily, "2sided_sword.rkm2", true, "sheath_big", "back_weapon3"},
        {"dwarf lance", 1, 12, "lance.rkm2", true, "sheath_big", "back_weapon4"},
        {"human club", 0, 2, "clubs.rkm2", false, "sheath", "back_weapon1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* c = combatant(row.race);
        Equipment* item = items.make("rhand", row.family);
        item->modelName = row.model;
        item->twoHanded = row.ranged;
        HandItems::wear(c, item);
        c->sheatheWeapon(false);
        EXPECT_EQ(c->currentAnimation(), row.animation);
        EXPECT_EQ(c->sheathBone, row.bone);
        c->drawWeapon();
        c->destroy();
    }
}

TEST_F(SVModelWeaponsTest, AnAttackRequestDuringAnAttackIsIgnored) {
    auto* c = combatant();
    Equipment* sword = items.make("rhand", kSwordFamily, true, true);
    HandItems::wear(c, sword);
    c->selectWeapon(c->weapon, false);
    c->attackCount = 1;
    c->attackWithPrimary();
    c->attackWithSecondary();
    EXPECT_EQ(c->currentWeapon, c->weapon);
    c->attackCount = 0;
    c->attackLock = 1;
    c->attackWithPrimary();
    EXPECT_EQ(c->currentWeapon, c->weapon);
    c->attackLock = 0;
    c->attackWithSecondary();
    EXPECT_EQ(c->currentWeapon, sword->heavyWeapon.get());
}

TEST_F(SVModelWeaponsTest, WhatCountsAsAGunpowderAttack) {
    struct Row {
        const char* name;
        int32_t subType;
        int32_t gunpowderProperty;
        bool svWeapon;
        bool gunFlag;
        int32_t flight;
        int32_t shot;
        bool expected;
    };
    const Row rows[] = {
        {"hero, its weapon's own flag", 2, 0, true, true, 801, -1, true},
        {"hero, the property alone", 2, 2, true, false, 801, -1, false},
        {"unit with the property", 0, 2, true, false, 801, -1, true},
        {"unit without", 0, 0, true, true, 801, -1, false},
        {"shot class 15", 0, 0, true, false, 801, 15, true},
        {"flight 810", 2, 0, true, false, 810, -1, true},
        {"plain weapon of a unit with the property", 0, 2, false, false, 801, -1, true},
        {"plain weapon of a hero with the property", 2, 2, false, false, 801, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* c = combatant();
        c->modelSubTypeId = row.subType;
        if (c->findProperty("hasGunPowderWeapon")) {
            c->setIntProperty("hasGunPowderWeapon", row.gunpowderProperty);
        } else {
            c->addIntProperty("hasGunPowderWeapon", row.gunpowderProperty);
        }
        GameWeapon* w = nullptr;
        if (row.svWeapon) {
            auto* sv = new SVWeapon();
            sv->isGun = row.gunFlag;
            w = sv;
        } else {
            w = new GameWeapon();
        }
        w->projectileType = row.flight;
        w->projectileRef = row.shot;
        EXPECT_EQ(c->isGunpowderAttack(w), row.expected);
        w->destroy();
        c->destroy();
    }
}

TEST_F(SVModelWeaponsTest, OwnWeaponsStrictAndNot) {
    auto* c = combatant();
    Equipment* sword = items.make("rhand", kSwordFamily, true, true);
    HandItems::wear(c, sword);
    auto* ability = new SVWeapon();
    ability->typeId = 105;
    ability->manaCost = 20.0f;
    ability->setName("Battle Cry");
    auto* copy = new SVWeapon(sword->weapon.get());
    auto* stranger = new SVWeapon();

    EXPECT_TRUE(c->isOwnWeapon(sword->weapon.get(), false));
    EXPECT_TRUE(c->isOwnWeapon(sword->heavyWeapon.get(), true));
    EXPECT_TRUE(c->isOwnWeapon(ability, true));
    EXPECT_FALSE(c->isOwnWeapon(ability, false));
    EXPECT_TRUE(c->isOwnWeapon(copy, false));
    EXPECT_FALSE(c->isOwnWeapon(copy, true));
    EXPECT_FALSE(c->isOwnWeapon(stranger, false));
    EXPECT_FALSE(c->isOwnWeapon(nullptr, true));
    ability->manaCost = 0.0f;
    EXPECT_FALSE(c->isOwnWeapon(ability, true));
    ability->manaCost = 20.0f;
    ability->setName(std::string());
    EXPECT_FALSE(c->isOwnWeapon(ability, true));
    ability->setName("Battle Cry");
    ability->typeId = 141;
    EXPECT_FALSE(c->isOwnWeapon(ability, true));
    for (SVWeapon* w : {ability, copy, stranger}) w->destroy();
}

TEST_F(SVModelWeaponsTest, AnItemOfAnotherUnitIsNotInHandButMayStillBeSheathed) {
    auto* c = combatant();
    Equipment* sword = items.make("rhand", kSwordFamily);
    HandItems::wear(c, sword);
    sword->equippedOnUnitId = c->unitId + 1;
    EXPECT_EQ(c->getEquippedItem("rhand"), nullptr);
    EXPECT_FALSE(c->canSheathe());
    c->sheatheWeapon(true);
    EXPECT_EQ(c->weaponSheathed, 1);
}

}  // namespace
}  // namespace keld
