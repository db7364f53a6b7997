// Weapon buttons on a UI layer with the fake clock: taps, the shared
// selection and its return after instant uses, the reload double tap, the
// shade and the uses bar, the upgrade button, and the lockstep actions of the
// battle form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DWeaponButton.h"
#include "framework/weapons/GameWeapon.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// Counts what the buttons ask of it.
struct CountedWeapon : GameWeapon {
    CountedWeapon(int32_t type, int32_t kind) {
        typeId = type;
        useKind = kind;
    }
    bool use() override {
        ++useCalls;
        return GameWeapon::use();
    }
    void reload(bool instant) override {
        // Not the reload the emptied group starts on its own.
        if (!isReloading()) ++reloadCalls;
        GameWeapon::reload(instant);
    }
    bool requiresUseCheck() const override { return checked || GameWeapon::requiresUseCheck(); }
    int useCalls = 0;
    int reloadCalls = 0;
    bool checked = false;
};

// Every queued action with the flags it was queued with.
class RecordingLockstep : public ILockstep {
public:
    struct Queued {
        int id = 0;
        int flags = 0;
        int target = 0;
        float p0 = 0.0f;
    };
    LockstepAction* queueAction(int actionId, int flags, float p0, float p1, float p2, float p3,
                                float p4) override {
        flagsById.push_back(flags);
        return ILockstep::queueAction(actionId, flags, p0, p1, p2, p3, p4);
    }
    std::vector<Queued> queued() {
        std::vector<Queued> out;
        const std::vector<LockstepAction>* turn = heldTurn(currentTurn());
        for (size_t i = 0; turn && i < turn->size(); ++i) {
            const LockstepAction& a = (*turn)[i];
            out.push_back({a.actionId, flagsById[i], a.intParam, a.params[0]});
        }
        return out;
    }
    std::vector<int> flagsById;
};

class WeaponButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* ui = new UILayer2D();
        layer = ui;
        application->set2DLayer(ui);
        deleteDeferredObjects();
        setLockstep(&turns);
        turns.resetLockstep();
        fighter = std::make_unique<Game3DModel>();
        fighter->unitNumber = 105;
    }
    void TearDown() override {
        setLockstep(nullptr);
        UiTest::TearDown();
        fighter.reset();
        GameWeaponButton::tintByState = true;
        GameWeaponButton::defaultIcon.clear();
    }

    // A grouped button of the weapon on the layer at (x, 100), its user the
    // fighter.
    template <class T = GameWeaponButton>
    T* button(GameWeapon* weapon, float x, bool grouped = true) {
        T* b = make<T>(weapon, grouped);
        layer->addChild(b);
        b->setPosition(x, 100.0f, 0.0f);
        b->setUser(fighter.get());
        return b;
    }
    // A press and a tap (taps in a row) at the button's centre.
    void tap(GameWeaponButton* b, int count = 1) {
        route(makePress(b->x, b->y));
        route(makeTap(b->x, b->y, count));
    }
    static GameWeaponButton* selected() {
        return dynamic_cast<GameWeaponButton*>(GameWeaponButton::getGroup().getSelectedToggle());
    }

    RecordingLockstep turns;
    std::unique_ptr<Game3DModel> fighter;
    CountedWeapon plain{801, GameWeapon::kPlainWeapon};
    CountedWeapon instant{130, GameWeapon::kInstantAbility};
    CountedWeapon ground{129, GameWeapon::kGroundPointAbility};
};

TEST_F(WeaponButtonTest, TheReloadAreaReloadsOnADoubleTapOfTheSelectedButtonOnly) {
    struct Case {
        const char* name;
        int taps;
        int groupUses;
        bool reloading;
        int reloads;
    };
    const Case cases[] = {
        {"one tap", 1, 2, false, 0},
        {"a double tap", 2, 2, false, 1},
        {"a full group", 2, 5, false, 0},
        {"already reloading", 2, 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedWeapon w(801, GameWeapon::kPlainWeapon);
        w.groupSize = 5;
        w.maxUses = 50;
        w.uses = 50;
        w.groupUses = float(c.groupUses);
        w.reloadDuration = 3.0f;
        if (c.reloading) w.reload(false);
        w.reloadCalls = 0;
        auto* b = button(&w, 100.0f);
        ASSERT_EQ(selected(), b);
        frames().run(0.5);
        ASSERT_GT(b->reloadArea()->alpha, 0.0f);
        if (c.taps == 2) tap(b, 1);
        tap(b, c.taps);
        EXPECT_EQ(w.reloadCalls, c.reloads);
        EXPECT_EQ(selected(), b);
        b->destroy();
    }
}

TEST_F(WeaponButtonTest, AnInstantAbilityIsUsedAndTheSelectionStays) {
    auto* normal = button(&plain, 100.0f);
    auto* ability = button(&instant, 200.0f);
    ASSERT_EQ(selected(), normal);
    tap(ability);
    EXPECT_EQ(instant.useCalls, 1);
    EXPECT_EQ(selected(), normal);
    EXPECT_TRUE(normal->isOn());
    EXPECT_FALSE(ability->isOn());
}

TEST_F(WeaponButtonTest, AGroundAbilityStaysSelectedAndAnInstantUseReturnsPastIt) {
    auto* normal = button(&plain, 100.0f);
    auto* aimed = button(&ground, 150.0f);
    auto* ability = button(&instant, 200.0f);
    tap(aimed);
    EXPECT_EQ(selected(), aimed);
    EXPECT_EQ(ground.useCalls, 0);
    frames().run(0.5);
    EXPECT_EQ(selected(), aimed);
    tap(ability);
    EXPECT_EQ(instant.useCalls, 1);
    EXPECT_EQ(selected(), normal);
    EXPECT_EQ(GameWeaponButton::rememberedToggle(), normal);
}

TEST_F(WeaponButtonTest, ARunningSkillTintsGreenAndTheShadeFallsOverItsDuration) {
    instant.duration = 4.0f;
    auto* b = button(&instant, 200.0f);
    b->shadeMode = true;
    ASSERT_TRUE(instant.activate());
    frames().step();
    EXPECT_EQ(b->background()->getColor(), 0x00FF00);
    EXPECT_EQ(b->iconSprite()->getColor(), 0x00FF00);
    EXPECT_NEAR(b->shade()->getValue(), 1.0, 0.03);
    frames().run(2.0);
    EXPECT_NEAR(b->shade()->getValue(), 0.5, 0.03);
    frames().run(1.9);
    EXPECT_NEAR(b->shade()->getValue(), 0.0, 0.03);
    frames().run(0.2);
    EXPECT_FALSE(instant.active);
    EXPECT_EQ(b->background()->getColor(), 0xFFFFFF);
}

TEST_F(WeaponButtonTest, TheCooldownShadeLeavesOutTheSkillTime) {
    instant.duration = 4.0f;
    instant.coolDownDuration = 10.0f;
    auto* b = button(&instant, 200.0f);
    b->shadeMode = true;
    instant.startCooldown();
    // (seconds into the cooldown, shade) with the skill time left out.
    const std::pair<double, double> marks[] = {{2.0, 1.0}, {4.0, 1.0}, {7.0, 0.5}, {9.9, 0.017}};
    double at = 0.0;
    for (const auto& [when, shade] : marks) {
        frames().run(when - at);
        at = when;
        SCOPED_TRACE(when);
        EXPECT_NEAR(b->shade()->getValue(), shade, 0.03);
        EXPECT_EQ(b->background()->getColor(), 0xAA0000);
    }
    // Counted in: the shade runs over all ten seconds.
    b->skillTimeInCooldown = false;
    frames().step();
    EXPECT_NEAR(b->shade()->getValue(), 0.0, 0.03);
}

TEST_F(WeaponButtonTest, AQuotientWithoutATimeCountsAsOne) {
    struct Case {
        const char* name;
        float duration;      // while the skill starts
        float durationNow;   // from then on
        float cooldown;
        bool active;
        double shade;
    };
    const Case cases[] = {
        {"skill duration set to 0 while it runs", 4.0f, 0.0f, 0.0f, true, 1.0},
        {"skill duration below 0 while it runs", 4.0f, -2.0f, 0.0f, true, 1.0},
        {"cooldown as long as the skill", 4.0f, 4.0f, 4.0f, false, 0.0},
        {"cooldown shorter than the skill", 4.0f, 4.0f, 3.0f, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedWeapon w(130, GameWeapon::kInstantAbility);
        w.duration = c.duration;
        w.coolDownDuration = c.cooldown;
        auto* b = button(&w, 200.0f);
        b->shadeMode = true;
        if (c.active) {
            ASSERT_TRUE(w.activate());
        }
        if (c.cooldown > 0.0f) w.startCooldown();
        w.duration = c.durationNow;
        frames().run(0.5);
        const double shade = b->shade()->getValue();
        EXPECT_FALSE(std::isnan(shade));
        EXPECT_FALSE(std::isnan(b->usesBar()->getValue()));
        EXPECT_NEAR(shade, c.shade, 1e-6);
        w.cancelActivation();
        b->destroy();
    }
}

TEST_F(WeaponButtonTest, TheUsesBarShowsByGroupsLevelAndState) {
    struct Case {
        const char* name;
        int groupSize;
        int level;
        bool keepFull;
        bool cooling;
        float alpha;
        double value;
    };
    const Case cases[] = {
        {"no groups, level 0", 0, 0, false, false, 0.0f, 1.0},
        {"no groups, kept full", 0, 0, true, false, 1.0f, 1.0},
        {"groups, level 0", 4, 0, false, false, 0.0f, 3.0},
        {"groups, level 1", 4, 1, false, false, 1.0f, 3.0},
        {"cooling down, groups", 4, 1, false, true, 1.0f, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedWeapon w(801, GameWeapon::kPlainWeapon);
        w.groupSize = float(c.groupSize);
        w.groupUses = 3.0f;
        w.level = c.level;
        w.coolDownDuration = 2.0f;
        w.duration = 0.0f;
        if (c.cooling) w.startCooldown();
        auto* b = button(&w, 100.0f);
        b->keepFullWhenEmpty = c.keepFull;
        frames().run(1.0);
        EXPECT_FLOAT_EQ(b->usesBar()->alpha, c.alpha);
        EXPECT_NEAR(b->usesBar()->getValue(), c.value, 0.03);
        b->destroy();
    }
}

TEST_F(WeaponButtonTest, TheUsesBarFadesOnceAndIsNotRestartedEachFrame) {
    plain.groupSize = 4;
    plain.groupUses = 3;
    plain.level = 1;
    auto* b = button(&plain, 100.0f);
    frames().run(0.5);
    ASSERT_FLOAT_EQ(b->usesBar()->alpha, 1.0f);
    plain.level = 0;
    frames().step(4);
    const Animation* fade = globalAnimator().findAnimation(b->usesBar(), &b->usesBar()->alpha);
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->endValue(), 0.0f);
    EXPECT_GT(fade->elapsed(), 2.5f / 30.0f);
    EXPECT_GT(b->usesBar()->alpha, 0.0f);
    frames().run(0.2);
    EXPECT_FLOAT_EQ(b->usesBar()->alpha, 0.0f);
    EXPECT_EQ(globalAnimator().findAnimation(b->usesBar(), &b->usesBar()->alpha), nullptr);
}

TEST_F(WeaponButtonTest, TheUpgradeButtonShowsWhileThePointsCoverTheNextLevel) {
    plain.maxLevel = 3;
    plain.level = 1;
    plain.upgradeCost->setAmount("skillPoints", 3);
    auto* b = button<Game3DWeaponButton>(&plain, 100.0f);
    fighter->skillPoints = 2;
    frames().run(0.5);
    EXPECT_FALSE(b->upgradeButton()->isInputEnabled());
    EXPECT_FLOAT_EQ(b->upgradeButton()->alpha, 0.0f);
    fighter->skillPoints = 3;
    frames().run(0.5);
    EXPECT_TRUE(b->upgradeButton()->isInputEnabled());
    EXPECT_FLOAT_EQ(b->upgradeButton()->alpha, 1.0f);
    plain.level = 3;
    frames().run(0.5);
    EXPECT_FALSE(b->upgradeButton()->isInputEnabled());
    EXPECT_FLOAT_EQ(b->upgradeButton()->alpha, 0.0f);
}

TEST_F(WeaponButtonTest, TheBattleFormQueuesForcedActionsAndLeavesTheWeaponAlone) {
    plain.groupSize = 5;
    plain.groupUses = 2;
    plain.maxUses = 20;
    plain.uses = 20;
    plain.reloadDuration = 2.0f;
    plain.maxLevel = 3;
    plain.level = 1;
    plain.upgradeCost->setAmount("skillPoints", 1);
    fighter->skillPoints = 1;
    const int32_t drawsBefore = syncRandomDrawCount();
    auto* b = button<Game3DWeaponButton>(&plain, 100.0f);
    auto* other = button<Game3DWeaponButton>(&ground, 200.0f);
    EXPECT_EQ(b->getUser(), fighter.get());
    // Joining the group selected it before the user was known.
    EXPECT_TRUE(turns.queued().empty());

    b->useWeapon();
    frames().run(0.5);
    tap(b, 1);
    tap(b, 2);
    ASSERT_TRUE(b->upgradeButton()->isInputEnabled());
    // The upgrade button sits in the button's first corner.
    route(makePress(b->x - 9.0f, b->y - 9.0f));
    route(makeTap(b->x - 9.0f, b->y - 9.0f, 1));
    tap(other);
    other->deselectAllWeapons();

    const std::vector<std::pair<int, float>> expected = {
        {105, 801.0f}, {106, 801.0f}, {107, 801.0f}, {108, 129.0f}, {109, 0.0f}};
    const auto queued = turns.queued();
    ASSERT_EQ(queued.size(), expected.size());
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queued[i].id, expected[i].first);
        EXPECT_EQ(queued[i].target, 105);
        EXPECT_EQ(queued[i].p0, expected[i].second);
        EXPECT_EQ(queued[i].flags, ILockstep::QUEUE_FORCE);
    }
    EXPECT_EQ(plain.useCalls, 0);
    EXPECT_EQ(plain.reloadCalls, 0);
    EXPECT_EQ(plain.groupUses, 2.0f);
    EXPECT_EQ(plain.level, 1);
    EXPECT_FALSE(plain.isCoolingDown());
    EXPECT_EQ(ground.useCalls, 0);
    EXPECT_EQ(fighter->skillPoints, 1);
    EXPECT_EQ(syncRandomDrawCount(), drawsBefore);
}

TEST_F(WeaponButtonTest, AButtonOutsideTheGroupOnlyTogglesAndAsksNothingWithoutAUser) {
    auto* loose = button<Game3DWeaponButton>(&instant, 100.0f, false);
    EXPECT_FLOAT_EQ(loose->shade()->alpha, 0.0f);
    EXPECT_EQ(GameWeaponButton::getGroup().getToggleCount(), 0);
    tap(loose);
    EXPECT_TRUE(loose->isOn());
    tap(loose);
    EXPECT_FALSE(loose->isOn());
    EXPECT_TRUE(turns.queued().empty());
    auto* grouped = button<Game3DWeaponButton>(&plain, 200.0f);
    grouped->setUser(nullptr);
    grouped->useWeapon();
    grouped->deselectAllWeapons();
    EXPECT_TRUE(turns.queued().empty());
    EXPECT_EQ(instant.useCalls + plain.useCalls, 0);
}

TEST_F(WeaponButtonTest, InstantUseByKindAndUseCheck) {
    const std::pair<int32_t, bool> kinds[] = {
        {GameWeapon::kInstantAbility, true}, {GameWeapon::kToggleAbility, true}, {GameWeapon::kChargeAttack, true},
        {GameWeapon::kInstantAbilityAlt, true}, {GameWeapon::kGroundPointAbility, false},
        {GameWeapon::kAuraWeapon, false}, {GameWeapon::kPlainWeapon, false}};
    auto* b = button(&plain, 100.0f);
    for (const auto& [kind, instantUse] : kinds) {
        CountedWeapon w(1, kind);
        EXPECT_EQ(b->isInstantUse(&w), instantUse) << kind;
        w.checked = true;
        EXPECT_FALSE(b->isInstantUse(&w)) << kind;
    }
    EXPECT_FALSE(b->isInstantUse(nullptr));
}

TEST_F(WeaponButtonTest, DisableAllStopsTapsUntilEnableAll) {
    auto* normal = button(&plain, 100.0f);
    auto* ability = button(&instant, 200.0f);
    GameWeaponButton::disableAll();
    tap(ability);
    EXPECT_EQ(instant.useCalls, 0);
    EXPECT_EQ(selected(), normal);
    GameWeaponButton::enableAll();
    tap(ability);
    EXPECT_EQ(instant.useCalls, 1);
}

TEST_F(WeaponButtonTest, ABoughtLevelRefreshesTheIconAndAnUnavailableWeaponShowsTheDefault) {
    addTexture("sword.png", 8, 8);
    addTexture("locked.png", 4, 4);
    GameWeaponButton::defaultIcon = "locked.png";
    plain.iconName = "sword.png";
    plain.maxLevel = 3;
    plain.level = 0;
    auto* b = button(&plain, 100.0f);
    EXPECT_EQ(b->iconSprite()->getTextureName(), "locked.png");
    EXPECT_EQ(b->shownLevel, 0);
    plain.level = 1;
    frames().step();
    EXPECT_EQ(b->iconSprite()->getTextureName(), "sword.png");
    EXPECT_EQ(b->shownLevel, 1);
    EXPECT_FLOAT_EQ(b->iconSprite()->x, b->width / 2.0f);
    b->setWeapon(nullptr);
    EXPECT_TRUE(b->iconSprite()->getTextureName().empty());
    EXPECT_EQ(b->userObject(), nullptr);
}

TEST_F(WeaponButtonTest, AWeaponThatDoesNotKeepTheSelectionIsDeselectedOnJoining) {
    auto* aimed = button<Game3DWeaponButton>(&ground, 100.0f);
    EXPECT_EQ(selected(), nullptr);
    EXPECT_FALSE(aimed->isOn());
    auto* normal = button(&plain, 200.0f);
    EXPECT_EQ(selected(), normal);
    normal->destroy();
    EXPECT_EQ(GameWeaponButton::getGroup().getToggleCount(), 1);
}

}  // namespace
}  // namespace keld::testing
