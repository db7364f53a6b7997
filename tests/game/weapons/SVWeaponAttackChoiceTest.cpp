// The attack animation choice: families and their variants by race, the
// counted combo, the wall heights of unit attacks, bows and pistols,
// creatures' variants, default shot sounds, and the times that follow from
// the animation, the stance, the speed and the charge attack.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "game/services/IWeaponItem.h"
#include "game/weapons/SVWeapon.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

using test::FakeCombatant;

class ChoiceFixture : public ::testing::Test {
protected:
    ChoiceFixture() { weapon.ownerModel.reset(&owner); }
    // Every name has the same length, so the times show the charge alone.
    void give(const std::vector<std::string>& names, float seconds = 1.0f) {
        for (const std::string& n : names) owner.durations[n] = seconds;
    }
    test::SimStepper sim;
    FakeCombatant owner;
    SVWeapon weapon;
};

TEST_F(ChoiceFixture, UnitsDrawOnePlainVariantByRace) {
    give({"attack1", "attack2", "attack3", "attack4"});
    owner.subType = 1;
    struct Row {
        int32_t race;
        int32_t variants;
    };
    for (const Row& r : {Row{100, 4}, Row{1, 3}, Row{2, 3}}) {
        SCOPED_TRACE(r.race);
        owner.race = r.race;
        std::set<std::string> seen;
        for (int32_t seed = 1; seed <= 40; ++seed) {
            weapon.attackAnimation = "attack";
            weapon.animationVariants = true;
            test::SyncDraws draws(seed);
            weapon.chooseAttack();
            EXPECT_EQ(draws.count(), 1);
            seen.insert(weapon.attackAnimation);
        }
        std::set<std::string> expected;
        for (int32_t v = 1; v <= r.variants; ++v) expected.insert("attack" + std::to_string(v));
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(ChoiceFixture, UnitAttacksFollowTheWallHeights) {
    FakeCombatant target;
    owner.race = 101;
    owner.subType = 1;
    owner.targetModel = &target;
    give({"attack1", "attack1_down_med", "attack1_down_close", "attack1_up_med"});
    struct Row {
        int32_t ownerType;
        int32_t targetType;
        float distance;
        const char* name;
        float charge;
    };
    const Row rows[] = {{3, 0, 300, "attack1_down_med", 0.33f},
                        {3, 0, 150, "attack1_down_close", 0.33f},
                        {3, 0, 800, "attack1", 0.5f},
                        {3, 0, 750, "attack1_down_med", 0.33f},
                        {3, 0, 200, "attack1_down_close", 0.33f},
                        {0, 3, 300, "attack1_up_med", 0.33f},
                        {0, 3, 800, "attack1", 0.5f},
                        {3, 3, 150, "attack1", 0.5f},
                        {0, 0, 150, "attack1", 0.5f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.ownerType << " " << r.targetType << " " << r.distance);
        owner.target = r.ownerType;
        target.target = r.targetType;
        target.x = r.distance;
        weapon.attackAnimation = "attack1";
        weapon.setEffectDelay(0.0f);
        weapon.chooseAttack();
        EXPECT_EQ(weapon.attackAnimation, r.name);
        EXPECT_FLOAT_EQ(weapon.getEffectDelay(), r.charge);
    }
    // A wide swing keeps its name and time.
    weapon.coneStrike = true;
    weapon.attackAnimation = "attack1";
    weapon.setEffectDelay(0.2f);
    owner.target = 3;
    target.target = 0;
    target.x = 150;
    weapon.chooseAttack();
    EXPECT_EQ(weapon.attackAnimation, "attack1");
}

TEST_F(ChoiceFixture, AHumanHerosComboCountsToItsFinisher) {
    give({"combo_attack1", "combo_attack2", "combo_attack3", "combo_attack4", "combo_attack1_chain",
          "combo_attack1_to_idle"});
    weapon.comboAttack = true;
    weapon.animationVariants = true;
    const float charges[] = {0.43f, 0.26f, 0.17f, 0.5f};
    for (int use = 1; use <= 4; ++use) {
        SCOPED_TRACE(use);
        weapon.comboFinisher = false;
        test::SyncDraws draws;
        weapon.chooseAttack();
        EXPECT_EQ(draws.count(), 0);
        EXPECT_EQ(weapon.attackAnimation, "combo_attack" + std::to_string(use));
        EXPECT_FLOAT_EQ(weapon.getEffectDelay(), charges[use - 1]);
        EXPECT_EQ(weapon.comboFinisher, use == 4);
        EXPECT_EQ(weapon.comboActive, use != 4);
        EXPECT_EQ(owner.combo, use == 4 ? 1 : use + 1);
        if (use == 1) {
            EXPECT_EQ(weapon.chainAnimation, "combo_attack1_chain");
            EXPECT_EQ(weapon.toIdleAnimation, "combo_attack1_to_idle");
        } else if (use < 4) {
            EXPECT_EQ(weapon.chainAnimation, "");
        }
    }
}

// A stand-in item of a weapon family.
class FamilyItem : public IWeaponItem {
public:
    explicit FamilyItem(int32_t f) : family(f) {}
    int32_t weaponFamily() const override { return family; }
    bool isTwoHanded() const override { return true; }
    int32_t family;
};

TEST_F(ChoiceFixture, ChargeAndAngleComeFromTheTableByFamilyRaceAndVariant) {
    give({"attack2", "attack1", "heavyattack1", "heavyattack2", "2handed_attack1", "2handed_attack3",
          "unit_2handed_attack2", "combo_2handed_attack2", "combo_dual_attack2", "combo_dual_attack5", "offhand_attack",
          "combo_attack3", "attack3"});
    enum Flag {
        Basic = 1,
        Heavy = 2,
        TwoHanded = 4,
        Combo = 8,
        Dual = 16,
        Offhand = 32,
        Unit = 64,
        Ranged = 128,
        Variants = 256
    };
    struct Row {
        int32_t race;
        int flags;
        const char* before;
        int32_t step;
        const char* after;
        float charge;
        float angle;
        float linked;              // -1: the linked weapon keeps 9
        std::vector<float> extra;  // the extra effect delays after
    };
    const Row rows[] = {
        {0, Basic, "attack2", 1, "attack2", 0.23f, -90, -1, {5}},
        {102, Basic, "attack3", 1, "attack3", 0.43f, -1, -1, {5}},
        {1, Basic, "attack2", 1, "attack2", 0.83f, 0, -1, {5}},
        {2, Basic, "attack1", 1, "attack1", 0.3f, -1, -1, {0.7f}},
        {2, Basic, "attack2", 1, "attack2", 0.46f, -1, -1, {}},
        {2, Basic, "attack3", 1, "attack3", 0.3f, -1, -1, {0.73f}},
        {0, Heavy, "heavyattack1", 1, "heavyattack1", 0.73f, 45, -1, {5}},
        {101, Heavy, "heavyattack2", 1, "heavyattack2", 0.56f, -90, -1, {5}},
        {1, Heavy, "heavyattack1", 1, "heavyattack1", 1.06f, 0, -1, {5}},
        {0, TwoHanded, "2handed_attack3", 1, "2handed_attack3", 0.83f, -1, -1, {5}},
        {1, Combo, "x", 3, "combo_attack3", 0.35f, 0, -1, {5}},
        {0, Combo | Dual, "x", 3, "combo_dual_attack3", 0.17f, 90, 0.3f, {5}},
        {2, TwoHanded | Combo, "x", 1, "combo_2handed_attack1", 0.56f, 170, -1, {5}},
        {2, Heavy, "heavyattack2", 1, "heavyattack2", 0.73f, -90, -1, {5}},
        {1, TwoHanded, "2handed_attack1", 1, "2handed_attack1", 0.76f, -110, -1, {5}},
        {2, TwoHanded, "2handed_attack3", 1, "2handed_attack3", 0.66f, 45, -1, {5}},
        // A unit enters a family by its bare name; without variants the name
        // has no number and keeps the times.
        {2, Unit, "unit_2handed_attack", 1, "unit_2handed_attack", 0.9f, -7, -1, {5}},
        {1, Unit, "2handed_attack", 1, "2handed_attack", 0.9f, -7, -1, {5}},
        {100, TwoHanded | Combo, "x", 2, "combo_2handed_attack2", 0.21f, -90, -1, {5}},
        {101, TwoHanded | Combo, "x", 2, "combo_2handed_attack2", 0.26f, 45, -1, {5}},
        {1, Combo | Dual, "x", 2, "combo_dual_attack2", 0.17f, -90, 0.25f, {5}},
        {2, Combo | Dual, "x", 5, "combo_dual_attack5", 0.53f, -90, 0.5f, {5}},
        {0, Combo | Dual, "x", 2, "combo_dual_attack2", 0.26f, -90, -1, {5}},
        {2, Combo, "x", 3, "combo_attack3", 0.26f, 20, -1, {5}},
        {2, Offhand | Variants, "attack", 1, "offhand_attack1", 0.23f, 90, -1, {5}},
        {1, Offhand | Variants, "attack", 1, "offhand_attack1", 0.45f, 90, -1, {5}},
        {2, Offhand, "attack", 1, "offhand_attack", 0.9f, -7, -1, {5}},
        // A ranged body: no table time; with variants the name of its shot.
        {101, Basic | Ranged | Variants, "attack", 1, "attack1", 0.5f, -7, -1, {5}},
        {1, Basic | Ranged | Variants, "attack", 1, "attack2", 0.0f, -7, -1, {5}},
        {0, Heavy | Ranged, "heavyattack2", 1, "heavyattack2", 0.0f, -7, -1, {5}},
        // A race the table leaves out, and a name of no variant.
        {5, Basic, "attack2", 1, "attack2", 0.9f, -7, -1, {5}},
        {0, Basic, "attack", 1, "attack", 0.9f, -7, -1, {5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.race << " " << r.after);
        FakeCombatant o;
        o.durations = owner.durations;
        o.race = r.race;
        o.combo = r.step;
        o.subType = (r.flags & Unit) ? 1 : 0;
        if (r.flags & Ranged) o.body = "hero_ranged.rkm2";
        SVWeapon w;
        SVWeapon link;
        link.setEffectDelay(9.0f);
        w.setLinkedWeapon(&link);
        w.ownerModel.reset(&o);
        w.basicAttack = r.flags & Basic;
        w.heavyHit = r.flags & Heavy;
        w.twoHandedStance = r.flags & TwoHanded;
        w.comboAttack = r.flags & Combo;
        w.comboWithOffhand = r.flags & Dual;
        w.offhandWeapon = w.coneStrike = r.flags & Offhand;
        w.animationVariants = r.flags & Variants;
        w.attackAnimation = r.before;
        w.setEffectDelay(0.9f);
        w.slashAngle = -7.0f;
        w.extraEffectDelays() = {5.0f};
        w.chooseAttack();
        EXPECT_EQ(w.attackAnimation, r.after);
        EXPECT_FLOAT_EQ(w.getEffectDelay(), r.charge);
        EXPECT_FLOAT_EQ(w.slashAngle, r.angle);
        EXPECT_FLOAT_EQ(link.getEffectDelay(), r.linked < 0 ? 9.0f : r.linked);
        EXPECT_EQ(w.extraEffectDelays(), r.extra);
        w.setLinkedWeapon(nullptr);
    }
}

TEST_F(ChoiceFixture, ShotsTakeTheirRaceAnimationAndDefaultSounds) {
    give({"bow_shoot", "shootbow", "pistolshoot"});
    struct Row {
        int32_t race;
        bool bow;
        bool pistol;
        bool gun;
        int32_t projectileRef;
        int32_t flight;
        const char* name;
        float charge;
        std::vector<std::string> sounds;
    };
    const std::vector<std::string> bow = {"bow-release1.wav", "bow-release2.wav"};
    const std::vector<std::string> gun = {"gunshot1.wav", "gunshot2.wav", "gunshot3.wav"};
    const Row rows[] = {
        {0, true, false, false, -1, 801, "bow_shoot", 1.06f, bow},
        {1, true, false, false, -1, 801, "shootbow", 0.9f, bow},
        {200, true, false, false, -1, 801, "attack", 0.2f, bow},
        {1, false, true, true, -1, 801, "pistolshoot", 0.33f, gun},
        {0, false, true, false, 4, 801, "attack", 0.2f, bow},
        {0, false, false, false, 19, 810, "attack", 0.2f, bow},
        {0, false, false, false, -1, 810, "attack", 0.2f, gun},
        {0, false, false, false, 3, 801, "attack", 0.2f, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.race << " " << r.name);
        owner.race = r.race;
        weapon.isBow = r.bow;
        weapon.isPistol = r.pistol;
        weapon.isGun = r.gun;
        weapon.projectileRef = r.projectileRef;
        weapon.projectileType = r.flight;
        weapon.attackAnimation = "attack";
        weapon.hitSounds.clear();
        weapon.setEffectDelay(0.2f);
        weapon.chooseAttack();
        EXPECT_EQ(weapon.attackAnimation, r.name);
        EXPECT_FLOAT_EQ(weapon.getEffectDelay(), r.charge);
        EXPECT_EQ(weapon.hitSounds, r.sounds);
    }
    // Sounds of its own stay.
    weapon.isBow = true;
    weapon.hitSounds = {"own.wav"};
    weapon.chooseAttack();
    EXPECT_EQ(weapon.hitSounds, std::vector<std::string>{"own.wav"});
}

TEST_F(ChoiceFixture, CreaturesDrawAmongTheNumberedNamesTheyHave) {
    owner.race = 200;
    give({"bite", "bite1", "bite2", "bite4"});
    weapon.animationVariants = true;
    std::set<std::string> seen;
    for (int32_t seed = 1; seed <= 30; ++seed) {
        weapon.attackAnimation = "bite2";
        test::SyncDraws draws(seed);
        weapon.chooseAttack();
        EXPECT_EQ(draws.count(), 1);
        seen.insert(weapon.attackAnimation);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"bite", "bite1", "bite2"}));
}

TEST_F(ChoiceFixture, TimesFollowTheAnimationStanceSpeedAndChargeAttack) {
    struct Row {
        const char* name;
        float duration;  // of the animation; 0: the owner lacks it
        bool fromAnimation;
        bool stance;
        int32_t useKind;
        float speed;
        float charge;
        float expectedDuration;
        float expectedCharge;
        float expectedCooldown;  // -1: untouched (4)
        float expectedSpeed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {"slam", 1.2f, true, true, -1, 1.0f, 0.6f, 1.9f, 0.8f, 3.0f, 0.75f},
        {"slam", 1.2f, false, false, -1, 2.0f, 0.6f, 0.6f, 0.3f, -1, 2.0f},
        {"slam", 0.0f, false, false, -1, 1.0f, 0.6f, 0.0f, 0.6f, -1, 1.0f},
        {"", 1.2f, false, true, -1, 1.0f, 0.6f, 0.0f, 0.6f, -1, 1.0f},
        {"slam", 1.2f, false, false, 132, 1.0f, 0.5f, 0.8f, 0.3f, -1, 1.0f},
        {"slam", 1.2f, false, false, 132, 1.0f, 0.1f, 0.4f, 0.0f, -1, 1.0f},
        {"slam", 1.2f, false, false, 132, 2.0f, 0.5f, 0.55f, 0.05f, -1, 2.0f},
        // A speed not above 0 or not finite leaves the times unscaled.
        {"slam", 1.2f, false, false, -1, 0.0f, 0.6f, 1.2f, 0.6f, -1, 0.0f},
        {"slam", 1.2f, false, false, -1, -2.0f, 0.6f, 1.2f, 0.6f, -1, -2.0f},
        {"slam", 1.2f, false, false, -1, nan, 0.6f, 1.2f, 0.6f, -1, nan},
        {"slam", 1.2f, false, false, -1, inf, 0.6f, 1.2f, 0.6f, -1, inf},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.name << " " << r.duration << " " << r.speed << " " << r.useKind);
        FakeCombatant o;
        if (r.duration > 0) o.durations[r.name] = r.duration;
        o.durations["2handed_to_idle"] = 0.3f;
        SVWeapon w;
        w.ownerModel.reset(&o);
        w.attackAnimation = r.name;
        w.cooldownFromAnimation = r.fromAnimation;
        w.cooldownMultiplier = 2.0f;
        w.coolDownDuration = 4.0f;
        w.playStanceAnimation = r.stance;
        w.useKind = r.useKind;
        w.attackSpeed = r.speed;
        w.setEffectDelay(r.charge);
        w.chooseAttack();
        EXPECT_NEAR(w.finishDelay, r.expectedDuration, 1e-5f);
        EXPECT_NEAR(w.getEffectDelay(), r.expectedCharge, 1e-5f);
        EXPECT_FLOAT_EQ(w.coolDownDuration, r.expectedCooldown < 0 ? 4.0f : r.expectedCooldown);
        if (std::isnan(r.expectedSpeed)) {
            EXPECT_TRUE(std::isnan(w.attackSpeed));
        } else {
            EXPECT_EQ(w.attackSpeed, r.expectedSpeed);
        }
        EXPECT_EQ(w.stanceAnimation, r.stance ? "2handed_to_idle" : "");
    }
}

TEST_F(ChoiceFixture, FixedOrOwnerlessWeaponsAreLeftAlone) {
    give({"attack1", "attack2", "attack3", "attack4"});
    for (bool fixed : {true, false}) {
        SVWeapon w;
        if (fixed) w.ownerModel.reset(&owner);
        w.fixedAttack = fixed;
        w.basicAttack = true;
        w.animationVariants = true;
        w.attackAnimation = "attack";
        w.setEffectDelay(0.7f);
        w.finishDelay = 2.0f;
        test::SyncDraws draws;
        w.chooseAttack();
        EXPECT_EQ(draws.count(), 0);
        EXPECT_EQ(w.attackAnimation, "attack");
        EXPECT_EQ(w.getEffectDelay(), 0.7f);
        EXPECT_EQ(w.finishDelay, 2.0f);
        EXPECT_TRUE(w.hitSounds.empty());
    }
}

TEST_F(ChoiceFixture, TheOffHandSwapsTheAnimationAndGivesItBack) {
    give({"offhand_attack1", "attack3"});
    weapon.offhandWeapon = true;
    weapon.coneStrike = true;
    weapon.animationVariants = true;
    weapon.attackAnimation = "attack3";
    test::SyncDraws draws;
    weapon.chooseAttack();
    EXPECT_EQ(weapon.attackAnimation, "offhand_attack1");
    EXPECT_EQ(weapon.baseAttackAnimation, "attack3");
    EXPECT_FLOAT_EQ(weapon.getEffectDelay(), 0.33f);
    EXPECT_EQ(draws.count(), 0);
    weapon.offhandWeapon = false;
    weapon.chooseAttack();
    EXPECT_EQ(weapon.attackAnimation, "attack3");
}

}  // namespace
}  // namespace keld
