// One use of the game's weapon: its synchronised draws in order, the
// per-use rolls and the item's damage bonus, the copy onto the linked
// weapon, the two-handed stance and the cooldown after a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/services/IWeaponItem.h"
#include "game/weapons/SVWeapon.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

using test::FakeCombatant;

class TwoHandedSword : public IWeaponItem {
public:
    int32_t weaponFamily() const override { return 3; }
    bool isTwoHanded() const override { return true; }
};

class SVWeaponUseTest : public ::testing::Test {
protected:
    // The phases wait: the use is checked before its start.
    static void delayStart(SVWeapon& w) { w.setStartDelay(5.0f); }
    test::SimStepper sim;
    test::TestGameState state;
};

TEST_F(SVWeaponUseTest, DrawsComeOnlyFromRollsThatCanSucceed) {
    struct Row {
        float heavyChance;
        bool variants;
        float forceful;
        float wide;
        bool cone;
        bool fixed;
        int draws;
    };
    const Row rows[] = {
        {-1, false, 0, 0, false, false, 0},       {0.5f, false, 0, 0, false, false, 1},
        {-1, true, 0, 0, false, false, 1},        {-1, false, 0.5f, 0, false, false, 1},
        {-1, false, 0, 0.5f, false, false, 0},    {-1, false, 0, 0.5f, true, false, 1},
        {0.5f, true, 0.5f, 0.5f, true, false, 4}, {-1, true, 0.5f, 0.5f, true, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.heavyChance << r.variants << r.forceful << r.wide << r.cone << r.fixed);
        // Declared first: the owner, gone first, ends its attack on a live weapon.
        SVWeapon w;
        FakeCombatant owner;
        owner.race = 100;
        owner.subType = 1;
        owner.forcefulChance = r.forceful;
        owner.wideAngleChance = r.wide;
        for (const char* n : {"attack1", "attack2", "attack3", "attack4"}) owner.durations[n] = 1.0f;
        w.setOwner(&owner);
        delayStart(w);
        w.heavyHitChance = r.heavyChance;
        w.animationVariants = r.variants;
        w.coneStrike = r.cone;
        w.fixedAttack = r.fixed;
        w.attackAnimation = "attack";
        test::SyncDraws draws;
        EXPECT_TRUE(w.use());
        // One more: the framework's own variant draw.
        EXPECT_EQ(draws.count(), r.draws + 1);
        w.cancel();
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponUseTest, SureRollsAddTheirOneUseBonusesAndTheItemsDamage) {
    SVWeapon w;
    FakeCombatant owner;
    owner.forcefulChance = 1.0f;
    owner.wideAngleChance = 1.0f;
    owner.typeBonuses[310] = 5.0f;
    TwoHandedSword sword;
    w.setOwner(&owner);
    delayStart(w);
    w.item = &sword;
    w.coneStrike = true;
    w.setDamage(10.0f, 20.0f);
    w.force = 50.0f;
    ASSERT_TRUE(w.use());
    EXPECT_TRUE(w.forcefulBlowRolled && w.wideAngleRolled);
    EXPECT_FLOAT_EQ(w.force, 750.0f);
    EXPECT_FLOAT_EQ(w.shootThrough, 1.0f);
    EXPECT_FLOAT_EQ(w.minDamage, 15.0f);
    EXPECT_FLOAT_EQ(w.maxDamage, 25.0f);
    w.cancel();
    // The next check takes them away.
    w.stopCooldown();
    EXPECT_TRUE(w.canUse());
    EXPECT_FLOAT_EQ(w.force, 50.0f);
    EXPECT_FLOAT_EQ(w.minDamage, 10.0f);
    w.setOwner(nullptr);
}

TEST_F(SVWeaponUseTest, TheLinkedWeaponTakesTheChosenAttack) {
    SVWeapon w;
    SVWeapon link;
    FakeCombatant owner;
    owner.race = 1;
    owner.durations["combo_dual_attack1"] = 0.9f;
    w.setLinkedWeapon(&link);
    w.setOwner(&owner);
    delayStart(w);
    w.comboAttack = w.comboWithOffhand = true;
    w.coolDownDuration = 1.5f;
    ASSERT_TRUE(w.use());
    EXPECT_TRUE(w.hasLinkedWeapons);
    EXPECT_EQ(link.attackAnimation, "combo_dual_attack1");
    EXPECT_FLOAT_EQ(link.getEffectDelay(), 0.43f);
    EXPECT_FLOAT_EQ(link.finishDelay, 0.9f);
    EXPECT_FLOAT_EQ(link.coolDownDuration, 1.5f);
    w.cancel();
    w.setLinkedWeapon(nullptr);
    w.setOwner(nullptr);
}

TEST_F(SVWeaponUseTest, AHumanTakesTheTwoHandedStanceFirst) {
    for (int32_t race : {0, 1}) {
        SCOPED_TRACE(race);
        SVWeapon w;
        FakeCombatant owner;
        owner.race = race;
        owner.durations["idle_to_2handed"] = 0.4f;
        owner.durations["2handed_to_idle"] = 0.3f;
        w.setOwner(&owner);
        delayStart(w);
        w.twoHandedStance = true;
        w.attackAnimation = "2handed_attack";
        // A stance left from an earlier use goes.
        w.stanceAnimation = "2handed_to_idle2";
        ASSERT_TRUE(w.use());
        EXPECT_EQ(w.playStanceAnimation, race == 0);
        EXPECT_EQ(w.stanceAnimation, race == 0 ? "2handed_to_idle" : "");
        const bool played =
            std::find(owner.calls.begin(), owner.calls.end(), "play idle_to_2handed") != owner.calls.end();
        EXPECT_EQ(played, race == 0);
        // The stance's length is the charge, as the bare name takes no time.
        EXPECT_FLOAT_EQ(w.getEffectDelay(), race == 0 ? 0.4f : 0.0f);
        w.cancel();
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponUseTest, AUseThatBeganAReloadIsFollowedByItsCooldown) {
    SVWeapon w;
    FakeCombatant owner;
    w.setOwner(&owner);
    w.setGroup(1, 3.0f, 0.0f);
    w.coolDownDuration = 1.0f;
    w.refill();
    delayStart(w);
    ASSERT_TRUE(w.use());
    EXPECT_TRUE(w.isReloading());
    EXPECT_TRUE(w.isCoolingDown());
    w.cancel();
    w.setOwner(nullptr);
}

// An item of a family that shoots.
class ShootingItem : public IWeaponItem {
public:
    explicit ShootingItem(int32_t f) : family(f) {}
    int32_t weaponFamily() const override { return family; }
    bool isTwoHanded() const override { return false; }
    int32_t family;
};

TEST_F(SVWeaponUseTest, TheStartTakesCostsAndWeakensATiredBlow) {
    struct Row {
        const char* what;
        float stamina;
        int32_t family;  // -1 no item
        int32_t projectileRef;
        bool flurry;
        float power;
        float staminaAfter;
    };
    const Row rows[] = {
        {"stamina covers", 60, -1, -1, false, 1.0f, 10},
        {"stamina short", 20, -1, -1, false, 0.25f, 0},
        {"crossbow", 20, 7, 3, false, 1.0f, 0},
        {"gun", 20, 8, 3, false, 1.0f, 0},
        {"casting staff", 20, 13, 3, false, 1.0f, 0},
        {"staff in melee", 20, 13, -1, false, 0.25f, 0},
        {"sword", 20, 3, 3, false, 0.25f, 0},
        {"flurry", 20, -1, -1, true, 1.0f, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ShootingItem item(r.family);
        SVWeapon w;
        FakeCombatant owner;
        owner.staminaValue = r.stamina;
        owner.manaValue = 3.0f;
        owner.recoverStamina = 1.0f;
        if (r.flurry) owner.skills.insert(671);
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        if (r.family >= 0) w.item = &item;
        w.projectileRef = r.projectileRef;
        w.staminaCost = 50.0f;
        w.manaCost = 4.0f;
        w.attackPower = 0.5f;
        w.onStart();
        EXPECT_FLOAT_EQ(w.attackPower, r.power);
        EXPECT_FLOAT_EQ(owner.staminaValue, r.staminaAfter);
        EXPECT_FLOAT_EQ(owner.manaValue, 0.0f);
        EXPECT_EQ(owner.attacking, 1);
        EXPECT_TRUE(w.countsAsAttacking);
        EXPECT_EQ(w.pausesStaminaRecovery, !r.flurry);
        EXPECT_FLOAT_EQ(owner.recoverStamina, r.flurry ? 1.0f : 0.0f);
        w.releaseOwnerCounters();
        EXPECT_EQ(owner.attacking, 0);
        EXPECT_FLOAT_EQ(owner.recoverStamina, 1.0f);
        w.cancel();
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponUseTest, TheStartQueuesTheStanceThenTheChain) {
    SVWeapon w;
    FakeCombatant owner;
    w.setOwner(&owner);
    w.ownerModel.reset(&owner);
    w.playStanceAnimation = true;
    w.stanceAnimation = "2handed_to_idle";
    w.comboActive = true;
    w.chainAnimation = "combo_attack1_chain";
    w.onStart();
    std::vector<std::string> queued;
    for (const std::string& c : owner.calls) {
        if (c.rfind("queue ", 0) == 0) queued.push_back(c);
    }
    EXPECT_EQ(queued, (std::vector<std::string>{"queue 2handed_to_idle", "queue combo_attack1_chain"}));
    w.cancel();
    w.setOwner(nullptr);
}

TEST_F(SVWeaponUseTest, TheFinishGivesBackTheCountersAndAChargeKicksUpDust) {
    for (int32_t kind : {GameWeapon::kPlainWeapon, GameWeapon::kChargeAttack}) {
        SCOPED_TRACE(kind);
        SVWeapon w;
        FakeCombatant owner;
        owner.attacking = 1;
        owner.recoverStamina = 0.0f;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        w.useKind = kind;
        w.countsAsAttacking = w.pausesStaminaRecovery = true;
        w.onFinish();
        EXPECT_EQ(owner.attacking, 0);
        EXPECT_EQ(owner.recoverStamina, 1.0f);
        const bool dust = std::find(owner.calls.begin(), owner.calls.end(), "makeDashDust") != owner.calls.end();
        EXPECT_EQ(dust, kind == GameWeapon::kChargeAttack);
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponUseTest, ACreatureUnitWalksToIdleBeforeItsBlowUnlessIdle) {
    struct Row {
        const char* what;
        int32_t race;
        int32_t subType;
        std::string current;
        bool walks;
        float charge;
    };
    const Row rows[] = {
        {"walking", 202, 1, "walk", true, 0.35f},
        {"idle", 202, 1, "idle", false, 0.0f},
        {"another creature", 201, 1, "walk", false, 0.6f},
        {"not a unit", 202, 0, "walk", false, 0.6f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SVWeapon w;
        FakeCombatant owner;
        owner.race = r.race;
        owner.subType = r.subType;
        owner.current = r.current;
        owner.durations["walk_to_idle"] = 0.35f;
        w.setOwner(&owner);
        delayStart(w);
        // The animation and its timing stay as set.
        w.fixedAttack = true;
        w.setEffectDelay(0.6f);
        ASSERT_TRUE(w.use());
        const bool walked = std::find(owner.calls.begin(), owner.calls.end(), "play walk_to_idle") != owner.calls.end();
        EXPECT_EQ(walked, r.walks);
        EXPECT_FLOAT_EQ(w.getEffectDelay(), r.charge);
        EXPECT_FALSE(w.playStanceAnimation);
        w.cancel();
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponUseTest, TheOwnersOwnWeaponStartsWithHammerBlowAndTheItemsHammerSmash) {
    struct Row {
        const char* what;
        bool own;
        bool item;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"own item weapon", true, true, {"applySkillToWeapon 690", "applySkillToWeapon 684 3 1"}},
        {"own weapon, no item", true, false, {"applySkillToWeapon 690"}},
        {"another's weapon", false, true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TwoHandedSword sword;
        SVWeapon w;
        FakeCombatant owner;
        owner.ownWeapon = r.own;
        w.setOwner(&owner);
        w.ownerModel.reset(&owner);
        if (r.item) w.item = &sword;
        w.onStart();
        std::vector<std::string> skillCalls;
        for (const std::string& c : owner.calls) {
            if (c.rfind("applySkillToWeapon", 0) == 0) skillCalls.push_back(c);
        }
        EXPECT_EQ(skillCalls, r.calls);
        w.cancel();
        w.setOwner(nullptr);
    }
}

}  // namespace
}  // namespace keld
