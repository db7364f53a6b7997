// An ability's use: its refusals and their messages, the cooldown held to
// the animation, the strike damage from the user's hand weapons, Mana
// Blast, the whole-number mana cost and the user's weight during a use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data/DataCollection.h"
#include "framework/teams/GameTeam.h"
#include "game/abilities/SVAbility.h"
#include "game/equipment/Equipment.h"
#include "game/weapons/SVWeapon.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"
#include "support/TeamDoubles.h"

namespace keld {
namespace {

using test::AbilityCombatant;

// An item in a hand; with a damage its basic weapon (owned by the item).
Equipment* handItem(int32_t family, float minDamage, bool twoHanded = false) {
    auto* item = new Equipment;
    item->baseType = Equipment::kRightHand;
    item->family = family;
    item->twoHanded = twoHanded ? 1 : 0;
    auto* weapon = new SVWeapon;
    weapon->setDamage(minDamage, minDamage);
    item->weapon.reset(weapon);
    return item;
}

class SVAbilityUseTest : public ::testing::Test {
protected:
    ~SVAbilityUseTest() override {
        for (Equipment* item : items) item->destroy(true);
        for (GameTeam* t : teams) t->destroy();
    }
    Equipment* hold(const char* slot, Equipment* item) {
        items.push_back(item);
        owner.equipped[slot] = item;
        return item;
    }
    // Ends the use and lets go of the owner, which must not keep attacking
    // with an ability that is about to go.
    void release(SVAbility& a) {
        a.stopUse();
        owner.interruptAttack(false);
        a.setOwner(nullptr);
    }
    GameTeam* makeTeam(int32_t number) {
        teams.push_back(new GameTeam(number, false));
        state.teams[number] = teams.back();
        return teams.back();
    }

    test::SimStepper sim;
    test::TestGameState state;
    test::RecordingTopLayer layer;
    test::TopLayerScope layerScope{&layer};
    test::TeamGameDouble game;
    test::TeamGameScope gameScope{&game};
    test::HeroOnlyWorld world;
    AbilityCombatant owner;
    std::vector<Equipment*> items;
    std::vector<GameTeam*> teams;
};

TEST_F(SVAbilityUseTest, TheCooldownIsNeverShorterThanTheAnimation) {
    SVAbility a(140, 1);
    a.setOwner(&owner);
    a.setStat("coolDownDuration", 1.0f);
    owner.durations[a.attackAnimation] = 2.5f;
    a.canUse();
    EXPECT_FLOAT_EQ(a.getStat("coolDownDuration"), 2.5f);
    owner.durations[a.attackAnimation] = 0.5f;
    a.canUse();
    EXPECT_FLOAT_EQ(a.getStat("coolDownDuration"), 2.5f) << "kept";
    a.setOwner(nullptr);
}

TEST_F(SVAbilityUseTest, RefusalsWithTheirMessagesAndKinds) {
    struct Row {
        const char* what;
        int32_t id;
        std::function<void()> setUp;
        bool allowed;
        const char* message;
    };
    const Row rows[] = {
        {"melee: bow right, sword left, off-hand readied", 102,
         [&] {
             hold("rhand", handItem(5, 10));
             hold("lhand", handItem(3, 10));
             owner.offhand = true;
         },
         true, ""},
        {"melee: bow right, sword left, right readied", 102,
         [&] {
             hold("rhand", handItem(5, 10));
             hold("lhand", handItem(3, 10));
         },
         false, "message This ability requires an equipped and readied melee weapon! 102 2.0"},
        {"melee with empty hands", 133, [] {}, false,
         "message This ability requires an equipped and readied melee weapon! 102 2.0"},
        {"gun missing", 115, [&] { hold("rhand", handItem(3, 10)); }, false,
         "message This ability requires an equipped gun! 102 2.0"},
        {"gun held", 115, [&] { hold("rhand", handItem(8, 10)); }, true, ""},
        {"bow ability with a gun", 127, [&] { hold("rhand", handItem(8, 10)); }, false,
         "message This ability requires an equipped and readied bow! 102 2.0"},
        {"bow ability with a crossbow", 128, [&] { hold("rhand", handItem(7, 10)); }, true, ""},
        {"fortify in co-op while the side waits", 116,
         [&] {
             state.mode = 1;
             makeTeam(1)->fortifyTime = 3.2f;
         },
         false, "message You must wait 4s before using this ability again! -1 2.0"},
        {"fortify in single player", 116,
         [&] {
             state.mode = 0;
             makeTeam(1)->fortifyTime = 3.2f;
         },
         true, ""},
        {"fortify in co-op once run down", 116,
         [&] {
             state.mode = 1;
             makeTeam(1)->fortifyTime = 0.0f;
         },
         true, ""},
        {"three turrets out", 118, [&] { makeTeam(1)->unitCounts[1105] = 3; }, false,
         "message Can't have more than 3 turrets out at once! 102 2.0"},
        {"two turrets out", 118, [&] { makeTeam(1)->unitCounts[1105] = 2; }, true, ""},
        {"warrior blow below 1 hp", 120,
         [&] {
             hold("rhand", handItem(3, 10));
             owner.hp = 0.5f;
         },
         false, "message This ability requires more health! -1 2.0"},
        {"warrior blow without a melee weapon", 120, [&] { owner.hp = 5.0f; }, false,
         "message This ability requires an equipped and readied melee weapon! 102 2.0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        owner.equipped.clear();
        owner.offhand = false;
        owner.hp = 10.0f;
        owner.team = 1;
        state.mode = 0;
        layer.calls.clear();
        world.hero = &owner;
        r.setUp();
        SVAbility a(r.id, 3);
        a.setStat("manaCost", 0.0f);
        a.setOwner(&owner);
        EXPECT_EQ(a.canUse(), r.allowed);
        EXPECT_EQ(layer.calls, r.message[0] ? std::vector<std::string>{r.message} : std::vector<std::string>{});
        // Any other owner is refused silently.
        layer.calls.clear();
        world.hero = nullptr;
        EXPECT_EQ(a.canUse(), r.allowed);
        EXPECT_TRUE(layer.calls.empty());
        a.setOwner(nullptr);
        state.teams.clear();
    }
}

TEST_F(SVAbilityUseTest, BarrageTakesTheReadiedBowsArrow) {
    Equipment* bow = hold("rhand", handItem(6, 10));
    SVWeapon* arrow = bow->weapon.get();
    arrow->setStat("range", 900.0f);
    arrow->setStat("force", 12.0f);
    arrow->projectileRef = 44;
    arrow->projectileSpeed = 3.0f;
    SVAbility a(129, 1);
    a.setStat("manaCost", 0.0f);
    a.setOwner(&owner);
    EXPECT_TRUE(a.canUse());
    EXPECT_FLOAT_EQ(a.getStat("range"), 900.0f);
    EXPECT_FLOAT_EQ(a.getStat("force"), 12.0f);
    EXPECT_EQ(a.projectileRef, 44);
    EXPECT_FLOAT_EQ(a.projectileSpeed, 3.0f);
    a.setOwner(nullptr);
}

TEST_F(SVAbilityUseTest, StrikeDamageComesFromTheHandWeapons) {
    struct Row {
        const char* what;
        std::function<void()> setUp;
        float hand;
    };
    const Row rows[] = {
        {"two one-handed swords averaged",
         [&] {
             SVWeapon* right = hold("rhand", handItem(3, 10))->weapon.get();
             right->addStatModification("skilledweapon", "minDamage", false, -1, 2.0f, 0.0f);
             right->addStatModification(right->effectTag, "minDamage", false, -1, 5.0f, 0.0f);
             hold("lhand", handItem(3, 8));
         },
         30.0f},
        {"two-handed sword with a shield, penalised",
         [&] {
             hold("rhand", handItem(3, 20, true))->weapon.get()->oneHandPenalty = true;
             Equipment* shield = hold("lhand", handItem(-1, 50));
             shield->baseType = Equipment::kLeftHand;
         },
         27.0f},
        {"iron strength lifts the penalty",
         [&] {
             SVWeapon* sword = hold("rhand", handItem(3, 20, true))->weapon.get();
             sword->oneHandPenalty = true;
             sword->ownerModel.reset(&owner);
             owner.skills.insert(SVWeapon::kIronStrength);
         },
         40.0f},
        {"a weapon type bonus",
         [&] {
             hold("rhand", handItem(3, 10));
             owner.typeBonuses[300] = 4.0f;
         },
         34.0f},
        {"no hand weapon", [] {}, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        owner.equipped.clear();
        owner.skills.clear();
        owner.typeBonuses.clear();
        owner.setStat("damageStat", 20.0f);
        r.setUp();
        // The hand total counts the owner's damage only with a weapon.
        SVAbility a(102, 1);
        a.setOwner(&owner);
        a.use();
        release(a);
        EXPECT_FLOAT_EQ(a.getStat("minDamage"), r.hand * 2.5f);
        EXPECT_FLOAT_EQ(a.getStat("maxDamage"), r.hand * 2.5f);
        EXPECT_EQ(a.countStatModificationsFrom(SVAbility::kDamageMultTag), 2) << "replaced, not stacked";
    }
    // The effect modifications are gone from the hand weapon afterwards.
    owner.equipped.clear();
    SVWeapon* right = hold("rhand", handItem(3, 10))->weapon.get();
    right->addStatModification(right->effectTag, "minDamage", false, -1, 5.0f, 0.0f);
    SVAbility a(102, 1);
    a.setOwner(&owner);
    a.use();
    release(a);
    a.setOwner(&owner);
    a.use();
    release(a);
    EXPECT_FALSE(right->hasStatModificationFrom(right->effectTag));
    EXPECT_EQ(a.countStatModificationsFrom(SVAbility::kDamageMultTag), 2);
}

TEST_F(SVAbilityUseTest, ManaBlastWithNoManaCountsOne) {
    owner.manaValue = 0.0f;
    SVAbility a(139, 1);
    a.setOwner(&owner);
    a.use();
    EXPECT_FLOAT_EQ(a.getStat("minDamage"), a.getStat("param1"));
    EXPECT_FLOAT_EQ(a.getStat("force"), a.getStat("param2"));
    EXPECT_FLOAT_EQ(a.getStat("range"), a.getStat("param4") + a.getStat("param3"));
    EXPECT_EQ(owner.manaValue, 0.0f);
    release(a);
    a.setOwner(&owner);
    owner.manaValue = 10.0f;
    a.use();
    release(a);
    EXPECT_FLOAT_EQ(a.getStat("minDamage"), 10.0f * a.getStat("param1"));
    EXPECT_EQ(owner.manaValue, 0.0f);
}

TEST_F(SVAbilityUseTest, TheManaCostStaysAWholeNumber) {
    struct Row {
        float cost;
        float uninhibited;
        float higherLearning;
        bool forStart;
        float expected;
    };
    const Row rows[] = {
        {25, 0.9f, 1.0f, false, 23},  // 22.5 away from zero
        {25, 0.9f, 0.5f, true, 11},   // 11.25
        {25, 0.9f, 0.5f, false, 23},  // Higher Learning only at the start
        {0, 0.9f, 1.0f, false, 0},
        {30, 1.0f, 1.0f, false, 30},
    };
    Object record;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cost);
        owner.skillFactors = {{637, r.uninhibited}, {644, r.higherLearning}};
        SVAbility a(100, 1);
        a.skill.reset(&record);
        a.setStat("manaCost", r.cost);
        a.setOwner(&owner);
        a.updateCostModifiers(r.forStart);
        a.updateCostModifiers(r.forStart);
        EXPECT_FLOAT_EQ(a.getStat("manaCost"), r.expected);
        EXPECT_LE(a.countStatModificationsFrom(SVAbility::kManaCostTag), 1);
        a.setOwner(nullptr);
    }
    // Without the skill link the factor is 1.
    SVAbility a(100, 1);
    a.setStat("manaCost", 25.0f);
    a.setOwner(&owner);
    a.updateCostModifiers(true);
    EXPECT_FLOAT_EQ(a.getStat("manaCost"), 25.0f);
    a.setOwner(nullptr);
}

TEST_F(SVAbilityUseTest, TheUserIsHeavyFromTheStartToTheEffectMoment) {
    SVAbility a(107, 2);
    a.setOwner(&owner);
    test::RecordingGameEffects effects;
    a.onStart();
    EXPECT_FLOAT_EQ(owner.getStat("weightStat"), 999999.0f);
    EXPECT_EQ(effects.calls, std::vector<std::string>{"lightBeam r_hand FFFFFF 0.32 0"});
    // Another modification of the same stat stays through both releases.
    owner.addStatModification("armour", "weightStat", false, -1, 5.0f, 0.0f);
    a.onEffect();
    EXPECT_FLOAT_EQ(owner.getStat("weightStat"), 5.0f);
    EXPECT_EQ(a.weightModificationId, -1);
    a.stopUse();
    EXPECT_FLOAT_EQ(owner.getStat("weightStat"), 5.0f);

    // A use ended before its effect moment gives the weight back too.
    a.onStart();
    release(a);
    EXPECT_FLOAT_EQ(owner.getStat("weightStat"), 5.0f);
    SVAbility lone(107, 1);
    lone.onStart();
    EXPECT_EQ(lone.weightModificationId, -1);
}

TEST_F(SVAbilityUseTest, RemovingSummonsDestroysThemWithOrWithoutTheOwner) {
    for (bool withOwner : {true, false}) {
        SCOPED_TRACE(withOwner);
        SVAbility a(124, 1);
        if (withOwner) a.setOwner(&owner);
        auto* first = new test::TestPerk(1, 1);
        auto* second = new test::TestPerk(2, 1);
        owner.perks = {first, second};
        a.summons.emplace_back(first);
        a.summons.emplace_back(second);
        Reference watch(first);
        a.removeSummons();
        EXPECT_TRUE(a.summons.empty());
        EXPECT_EQ(owner.perks.empty(), withOwner);
        deleteDeferredObjects();
        EXPECT_EQ(watch.get(), nullptr);
        owner.perks.clear();
        a.setOwner(nullptr);
    }
}

}  // namespace
}  // namespace keld
