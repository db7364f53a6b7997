// The check before a use: the mana, stamina and readiness refusals with
// their messages for the player's hero, the free-purchase switch outside
// and inside a match, and the one-use modifications of the one-hand penalty.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/ui/windows/Window.h"
#include "framework/fighters/BattleWorld.h"
#include "game/weapons/SVWeapon.h"
#include "support/FrameworkTestSupport.h"
#include "support/GameDoubles.h"
#include "support/ServiceDoubles.h"

namespace keld {
namespace {

using test::FakeCombatant;

class MatchNetwork : public IGameNetwork {
public:
    bool isInMatch() override { return true; }
};

class SVWeaponCheckTest : public ::testing::Test {
protected:
    ~SVWeaponCheckTest() override {
        Window::openWindowCount = keptWindows_;
        IGameNetwork::resetInstance();
    }
    test::SimStepper sim;
    test::TestGameState state;
    test::RecordingTopLayer layer;
    test::TopLayerScope layerScope{&layer};
    test::HeroOnlyWorld world;
    FakeCombatant owner;

private:
    int32_t keptWindows_ = Window::openWindowCount;
};

TEST_F(SVWeaponCheckTest, RefusalsAndTheirMessagesForTheHeroOnly) {
    struct Row {
        const char* what;
        bool hero;
        int32_t windows;
        float mana;
        float manaCost;
        bool heavy;
        float stamina;
        float staminaCost;
        int32_t typeId;
        bool coolingDown;
        bool allowed;
        const char* message;  // "" none
    };
    const Row rows[] = {
        {"mana rounded up covers", true, 0, 3.2f, 4.0f, false, 100, 0, -1, false, true, ""},
        {"mana short", true, 0, 3.2f, 4.5f, false, 100, 0, -1, false, false, "message Not enough mana! 101 2.0"},
        {"mana short, a window open", true, 1, 3.2f, 4.5f, false, 100, 0, -1, false, false,
         "message Not enough mana! 102 2.0"},
        {"mana short, a unit", false, 0, 3.2f, 4.5f, false, 100, 0, -1, false, false, ""},
        {"stamina short", true, 0, 10, 0, true, 20, 50, -1, false, false, "message Not enough stamina! 101 2.0"},
        {"stamina short, no heavy hit", true, 0, 10, 0, false, 20, 50, -1, false, true, ""},
        {"mana first", true, 0, 1, 4.5f, true, 20, 50, -1, false, false, "message Not enough mana! 101 2.0"},
        {"ability cooling down", true, 0, 10, 0, false, 100, 0, 105, true, false,
         "message This ability is not ready to use! 101 2.0"},
        {"ability cooling down, a unit", false, 0, 10, 0, false, 100, 0, 105, true, false, ""},
        {"weapon cooling down", true, 0, 10, 0, false, 100, 0, 99, true, false, ""},
        {"ability ready", true, 0, 10, 0, false, 100, 0, 140, false, true, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        layer.calls.clear();
        Window::openWindowCount = r.windows;
        world.hero = r.hero ? &owner : nullptr;
        owner.manaValue = r.mana;
        owner.staminaValue = r.stamina;
        SVWeapon w;
        w.setOwner(&owner);
        w.manaCost = r.manaCost;
        w.heavyHit = r.heavy;
        w.staminaCost = r.staminaCost;
        w.typeId = r.typeId;
        if (r.coolingDown) {
            w.coolDownDuration = 5.0f;
            w.startCooldown();
        }
        EXPECT_EQ(w.canUse(), r.allowed);
        EXPECT_EQ(layer.calls, r.message[0] ? std::vector<std::string>{r.message} : std::vector<std::string>{});
        w.setOwner(nullptr);
    }
}

TEST_F(SVWeaponCheckTest, FreePurchaseLiftsTheManaRefusalOutsideAMatchOnly) {
    owner.manaValue = 1.0f;
    SVWeapon w;
    w.setOwner(&owner);
    w.manaCost = 4.5f;
    state.freePurchase = true;
    EXPECT_TRUE(w.canUse());
    IGameNetwork::setInstance(new MatchNetwork);
    EXPECT_FALSE(w.canUse());
    IGameNetwork::resetInstance();
    state.freePurchase = false;
    EXPECT_FALSE(w.canUse());
    w.setOwner(nullptr);
}

TEST_F(SVWeaponCheckTest, OneHandPenaltyLastsOneUseAndSkipsIronStrength) {
    for (bool ironStrength : {false, true}) {
        SCOPED_TRACE(ironStrength);
        FakeCombatant o;
        if (ironStrength) o.skills.insert(691);
        SVWeapon w;
        w.oneHandPenalty = true;
        w.force = 100.0f;
        w.setOwner(&o);
        EXPECT_TRUE(w.canUse());
        EXPECT_TRUE(w.canUse());
        EXPECT_FLOAT_EQ(w.cooldownMultiplier, ironStrength ? 1.0f : 1.25f);
        EXPECT_FLOAT_EQ(w.force, ironStrength ? 100.0f : 66.0f);
        w.oneHandPenalty = false;
        EXPECT_TRUE(w.canUse());
        EXPECT_FLOAT_EQ(w.cooldownMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(w.force, 100.0f);
        w.setOwner(nullptr);
    }
    // Without an owner the framework's check alone: no modifications.
    SVWeapon lone;
    lone.oneHandPenalty = true;
    EXPECT_TRUE(lone.canUse());
    EXPECT_FLOAT_EQ(lone.cooldownMultiplier, 1.0f);
}

TEST_F(SVWeaponCheckTest, AHeavyBlowDuringAnAttackDoublesTheCooldownOfSubTypeTwo) {
    struct Row {
        const char* what;
        bool heavy;
        int32_t subType;
        int32_t attacks;
        bool oneHand;
        float multiplier;
    };
    const Row rows[] = {
        {"heavy, attacking", true, 2, 1, false, 2.0f},
        // Percent changes of one order add up: +100 % and +25 %.
        {"heavy, attacking, one hand", true, 2, 1, true, 2.25f},
        {"not heavy", false, 2, 1, false, 1.0f},
        {"not attacking", true, 2, 0, false, 1.0f},
        {"a unit", true, 1, 1, false, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FakeCombatant o;
        o.subType = r.subType;
        o.attackCount = r.attacks;
        SVWeapon w;
        w.heavyHit = r.heavy;
        w.oneHandPenalty = r.oneHand;
        w.setOwner(&o);
        // Checked twice: the doubling does not pile up.
        EXPECT_TRUE(w.canUse());
        EXPECT_TRUE(w.canUse());
        EXPECT_FLOAT_EQ(w.cooldownMultiplier, r.multiplier);
        o.attackCount = 0;
        w.setOwner(nullptr);
    }
}

}  // namespace
}  // namespace keld
