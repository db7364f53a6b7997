// The game's weapon: what a copy keeps, its registered stats and their
// limits, the counters it holds on its owner, the one-hand penalty, the
// owner hand-over, the area hit's wall rolls and the musket's reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/DataCollection.h"
#include "engine/display/DisplayObject.h"
#include "engine/sound/SoundManager.h"
#include "game/services/IWeaponItem.h"
#include "game/weapons/SVWeapon.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

using test::FakeCombatant;

class StubItem : public IWeaponItem {
public:
    int32_t weaponFamily() const override { return 3; }
    bool isTwoHanded() const override { return false; }
};

// A combatant that records the area hits it takes.
class HitCombatant : public FakeCombatant {
public:
    void onHitByWeapon(GameWeapon*, Game3DModel*, float, float, float) override { ++hits; }
    int hits = 0;
};

// Notes the reference distance of positional sounds at its effect.
class EffectProbe : public SVWeapon {
public:
    void onEffect() override { distanceAtEffect = SoundManager::defaultReferenceDistance; }
    float distanceAtEffect = -1.0f;
};

class SVWeaponTest : public ::testing::Test {
protected:
    test::SimStepper sim;
};

TEST_F(SVWeaponTest, ACopyKeepsCostsChancesAndItemButNotSoundsOrPerUseState) {
    StubItem item;
    SVWeapon source;
    source.manaCost = 4.0f;
    source.staminaCost = 30.0f;
    source.cooldownMultiplier = 1.5f;
    source.bleedChance = 0.25f;
    source.explodeAoe = 80.0f;
    source.wallTargetChance = 0.4f;
    source.heavyHitChance = 0.3f;
    source.slashAngle = 45.0f;
    source.hitColor = 0x3366FF;
    source.heavyImpact = true;
    source.item = &item;
    source.baseAttackAnimation = "attack";
    source.heavyHit = true;
    source.fixedAttack = true;
    source.isGun = true;
    source.oneHandPenalty = true;
    source.bluntSounds = true;
    source.bladeSoundsWithForce = true;
    source.swingSounds = {"swing.wav"};
    source.comboFinisher = true;
    source.comboActive = true;
    source.countsAsAttacking = true;
    source.wideAngleRolled = true;
    source.stanceAnimation = "2handed_to_idle";
    source.swingSoundId = 7;

    SVWeapon copy(&source);
    EXPECT_EQ(copy.getClassName(), "SVWeapon");
    EXPECT_EQ(copy.manaCost, 4.0f);
    EXPECT_EQ(copy.staminaCost, 30.0f);
    EXPECT_EQ(copy.cooldownMultiplier, 1.5f);
    EXPECT_EQ(copy.bleedChance, 0.25f);
    EXPECT_EQ(copy.explodeAoe, 80.0f);
    EXPECT_EQ(copy.wallTargetChance, 0.4f);
    EXPECT_EQ(copy.heavyHitChance, 0.3f);
    EXPECT_EQ(copy.slashAngle, 45.0f);
    EXPECT_EQ(copy.hitColor, 0x3366FF);
    EXPECT_TRUE(copy.heavyImpact);
    EXPECT_EQ(copy.item, &item);
    EXPECT_EQ(copy.baseAttackAnimation, "attack");
    EXPECT_TRUE(copy.heavyHit && copy.fixedAttack && copy.isGun && copy.oneHandPenalty);
    EXPECT_FALSE(copy.bluntSounds || copy.bladeSoundsWithForce);
    EXPECT_TRUE(copy.swingSounds.empty());
    EXPECT_FALSE(copy.comboFinisher || copy.comboActive || copy.countsAsAttacking || copy.wideAngleRolled);
    EXPECT_TRUE(copy.stanceAnimation.empty());
    EXPECT_EQ(copy.swingSoundId, -1);
    EXPECT_EQ(copy.useTag, "tempUse");
    EXPECT_EQ(copy.effectTag, "tempEffect");
    // The copy's stats start from the copied values.
    EXPECT_EQ(copy.getStat("manaCost"), 4.0f);

    std::unique_ptr<GameWeapon> clone(source.newWeapon(&source));
    auto* asWeapon = dynamic_cast<SVWeapon*>(clone.get());
    ASSERT_NE(asWeapon, nullptr);
    EXPECT_EQ(asWeapon->manaCost, 4.0f);
}

TEST_F(SVWeaponTest, CopyingStatsDropsTheEffectModificationsAndTakesThePenalty) {
    SVWeapon source;
    source.oneHandPenalty = true;
    source.minDamage = 10.0f;
    SVWeapon w;
    w.addStatModification(w.effectTag, "maxDamage", false, -1, 5.0f, 0.0f);
    w.addStatModification(w.useTag, "manaCost", false, -1, 3.0f, 0.0f);
    w.copyStats(&source);
    EXPECT_FALSE(w.hasStatModificationFrom(w.effectTag));
    EXPECT_TRUE(w.hasStatModificationFrom(w.useTag));
    EXPECT_TRUE(w.oneHandPenalty);
    EXPECT_EQ(w.minDamage, 10.0f);
}

TEST_F(SVWeaponTest, RegisteredStatsAreHeldToTheirLimits) {
    struct Row {
        const char* stat;
        float min;
        float max;
    };
    const Row rows[] = {
        {"manaCost", 0, 999999},      {"staminaCost", 0, 999999},      {"cooldownMultiplier", 0, 999999},
        {"criticalChance", -1, 0.5f}, {"buildingPiercing", -999, 999}, {"bleedChance", 0, 1},
        {"bleedTime", 0, 999},        {"siegeChance", 0, 1},           {"siegeAmount", -999, 999},
        {"wallSiegeChance", 0, 1},    {"wallSiegeAmount", -999, 999},  {"explodeChance", 0, 1},
        {"explodeAoe", 0, 99999}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stat);
        SVWeapon w;
        w.setStat(r.stat, 2e6f);
        EXPECT_EQ(w.getStat(r.stat), r.max);
        w.setStat(r.stat, -2e6f);
        EXPECT_EQ(w.getStat(r.stat), r.min);
    }
    SVWeapon w;
    w.addStatModification("perk", "criticalChance", false, -1, 0.8f, 0.0f);
    EXPECT_EQ(w.criticalChance, 0.5f);
    w.addStatModification("tempUse", "manaCost", true, -1, 1.25f, 0.0f);
    w.removeStatModificationsFrom("tempUse");
    EXPECT_EQ(w.manaCost, 0.0f);
}

TEST_F(SVWeaponTest, OwnerCountersAreGivenBackOnce) {
    FakeCombatant owner;
    owner.attacking = 2;
    owner.casting = 1;
    owner.recoverStamina = 0.0f;
    SVWeapon w;
    w.ownerModel.reset(&owner);
    w.countsAsAttacking = true;
    w.pausesStaminaRecovery = true;
    w.releaseOwnerCounters();
    w.releaseOwnerCounters();
    EXPECT_EQ(owner.attacking, 1);
    // Only an ability also counts as casting.
    EXPECT_EQ(owner.casting, 1);
    EXPECT_EQ(owner.recoverStamina, 1.0f);
    EXPECT_FALSE(w.countsAsAttacking || w.pausesStaminaRecovery);

    // The end of the cooldown and of the use give them back too.
    w.countsAsAttacking = true;
    w.coolDownDuration = 0.1f;
    w.startCooldown();
    sim.seconds(0.2f);
    EXPECT_FALSE(w.isCoolingDown());
    EXPECT_EQ(owner.attacking, 0);
    w.pausesStaminaRecovery = true;
    w.stopUse();
    EXPECT_EQ(owner.recoverStamina, 2.0f);

    // Without an owner the flags stay for the owner to come.
    SVWeapon lone;
    lone.countsAsAttacking = true;
    lone.releaseOwnerCounters();
    EXPECT_TRUE(lone.countsAsAttacking);
}

TEST_F(SVWeaponTest, OneHandPenaltyUnlessTheOwnerHasIronStrength) {
    struct Row {
        bool flag;
        bool owner;
        bool ironStrength;
        bool expected;
    };
    const Row rows[] = {{false, false, false, false},
                        {true, false, false, true},
                        {true, true, false, true},
                        {true, true, true, false},
                        {false, true, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.flag << r.owner << r.ironStrength);
        FakeCombatant owner;
        if (r.ironStrength) owner.skills.insert(691);
        SVWeapon w;
        w.oneHandPenalty = r.flag;
        if (r.owner) w.ownerModel.reset(&owner);
        EXPECT_EQ(w.hasOneHandPenalty(), r.expected);
    }
}

TEST_F(SVWeaponTest, ChangingOwnerEndsTheUseCooldownAndSkillUnlessFixed) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        FakeCombatant first;
        FakeCombatant second;
        SVWeapon w;
        w.fixedAttack = fixed;
        w.setOwner(&first);
        EXPECT_EQ(w.getOwnerModel(), static_cast<ICombatant*>(&first));
        w.coolDownDuration = 5.0f;
        w.startCooldown();
        w.duration = 5.0f;
        w.activate();
        ASSERT_TRUE(w.isCoolingDown());
        w.setOwner(&second);
        EXPECT_EQ(w.isCoolingDown(), fixed);
        EXPECT_EQ(w.active != 0, fixed);
        EXPECT_EQ(w.fighter.get(), &second);
        w.setOwner(nullptr);
    }
    // A first owner takes nothing away.
    FakeCombatant owner;
    SVWeapon w;
    w.coolDownDuration = 5.0f;
    w.startCooldown();
    w.setOwner(&owner);
    EXPECT_TRUE(w.isCoolingDown());
    w.setOwner(nullptr);
}

TEST_F(SVWeaponTest, AreaHitRollsForWallTargetsInRangeOnly) {
    for (float chance : {0.0f, 1.0f}) {
        SCOPED_TRACE(chance);
        DisplayObject scene;
        DataCollection candidates;
        std::vector<std::unique_ptr<HitCombatant>> fighters;
        // Three wall targets and a ground fighter in range, a wall target beyond.
        const float xs[] = {10, 20, 30, 40, 500};
        const int32_t types[] = {3, 3, 3, 0, 3};
        for (int i = 0; i < 5; ++i) {
            fighters.push_back(std::make_unique<HitCombatant>());
            fighters.back()->x = xs[i];
            fighters.back()->target = types[i];
            scene.addChild(fighters.back().get());
            candidates.add(fighters.back().get());
        }
        SVWeapon w;
        w.aoe = 100.0f;
        w.wallTargetChance = chance;
        test::SyncDraws draws;
        EXPECT_TRUE(w.hitArea(&candidates, 0, 0, 0));
        // The wall rolls, and three for each struck fighter's hit point.
        const int struck = chance > 0 ? 4 : 1;
        EXPECT_EQ(draws.count(), (chance > 0 ? 3 : 0) + 3 * struck);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(fighters[i]->hits, chance > 0 ? 1 : 0);
        EXPECT_EQ(fighters[3]->hits, 1);
        EXPECT_EQ(fighters[4]->hits, 0);
        for (auto& f : fighters) scene.removeChild(f.get());
    }
}

TEST_F(SVWeaponTest, MusketShotsCarryTwiceAsFarDuringTheEffect) {
    struct Row {
        std::vector<std::string> sounds;
        float factor;
    };
    const Row rows[] = {
        {{"musket_shot.wav"}, 2.0f}, {{"gunshot1.wav", "musket2.wav"}, 2.0f}, {{"bigmusket.wav"}, 1.0f}, {{}, 1.0f}};
    const float kept = SoundManager::defaultReferenceDistance;
    for (const Row& r : rows) {
        EffectProbe w;
        w.hitSounds = r.sounds;
        w.effect();
        EXPECT_EQ(w.distanceAtEffect, kept * r.factor);
        EXPECT_EQ(SoundManager::defaultReferenceDistance, kept);
    }
}

}  // namespace
}  // namespace keld
