// GameWeapon: defaults and copying, damage rolls and area falloff, the timed
// use cycle on the global delayed-call clock (30 and 60 frames a second),
// use regeneration, variants, the linked chain and bonus stats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundTestSupport.h"
#include "engine/sound/WavBuilder.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;
using test::SyncDraws;
using Texts = std::vector<std::string>;

// Logs its phases, hooks and events with the frames run since `base`.
struct LoggedWeapon : GameWeapon {
    explicit LoggedWeapon(GameWeapon* templ = nullptr) : GameWeapon(templ) {
        addEventListener(STARTED, SpecificFunctor(this, &LoggedWeapon::heardStarted));
        addEventListener(EFFECT, SpecificFunctor(this, &LoggedWeapon::heardEffect));
        addEventListener(FINISHED, SpecificFunctor(this, &LoggedWeapon::heardFinished));
    }
    GameWeapon* newWeapon(GameWeapon* templ) override { return new LoggedWeapon(templ); }
    void onStartDelay() override { note("startDelay"); }
    void fire() override {
        note("fire");
        GameWeapon::fire();
    }
    void beginUse() override {
        note("begin");
        GameWeapon::beginUse();
    }
    void effect() override {
        note("effect");
        GameWeapon::effect();
    }
    void onEffect() override { damageSeen.push_back(minDamage); }
    void finish() override {
        note("finish");
        GameWeapon::finish();
    }
    void stopUse() override {
        if (busy) note("stop");
        GameWeapon::stopUse();
    }
    void heardStarted() { note("9127"); }
    void heardEffect() { note("9128"); }
    void heardFinished() { note("9129"); }
    void note(const std::string& what) { log.push_back(what + "@" + std::to_string(frameCounter() - base)); }
    void mark() {
        base = frameCounter();
        log.clear();
    }
    Texts log;
    std::vector<float> damageSeen;
    uint32_t base = 0;
};

class GameWeaponTest : public ::testing::Test {
protected:
    // A phase run by the n-th frame after mark() logs n - 1 (the frame is
    // counted after its delayed calls), so "@k" means k frames later.
    SimStepper sim{30.0f};
    SyncDraws draws;
};

TEST_F(GameWeaponTest, NewWeaponDefaults) {
    GameWeapon w;
    EXPECT_EQ(w.range, 999999.0f);
    EXPECT_EQ(w.getStat("desiredRange"), -1.0f);
    EXPECT_EQ(w.getStat("attackSpeed"), 1.0f);
    EXPECT_EQ(w.getStat("numProjectiles"), 1.0f);
    EXPECT_EQ(w.projectileType, 801);
    EXPECT_EQ(w.projectileRef, -1);
    EXPECT_EQ(w.useKind, -1);
    EXPECT_EQ(w.shotEffectColor, (std::array<float, 3>{255.0f, 236.0f, 159.0f}));
    EXPECT_EQ(w.statusEffectName(), "poison");
    EXPECT_EQ(w.currentVariant, &w);
    EXPECT_EQ(w.linkedBonusKey, w.getIdString() + "linkedBonus");
    EXPECT_EQ(w.idText, w.getIdString());
    EXPECT_EQ(w.getWielder(), nullptr);
    EXPECT_EQ(w.pausable, 1);
    EXPECT_EQ(w.followsGlobalTimeScale, 1);
    for (const char* name : {"param1", "param5", "zoom", "coolDownDuration", "reloadDuration", "spread",
                             "groupSize", "groupUses"}) {
        EXPECT_EQ(w.statStorage.count(name), 1u) << name;
    }

    w.setDamage(10.0f, 5.0f);
    w.setCritical(2.0f, 1.0f);
    EXPECT_EQ(w.minDamage, 10.0f);
    EXPECT_EQ(w.maxDamage, 10.0f);
    EXPECT_EQ(w.minCritical, 2.0f);
    EXPECT_EQ(w.maxCritical, 2.0f);

    EXPECT_TRUE(w.isAvailable());
    w.maxLevel = 3;
    EXPECT_FALSE(w.isAvailable());

    w.useKind = GameWeapon::kAuraWeapon;
    EXPECT_TRUE(w.keepsSelection());
    w.useKind = GameWeapon::kGroundPointAbility;
    EXPECT_FALSE(w.keepsSelection());
    EXPECT_TRUE(w.requiresUseCheck());
}

TEST_F(GameWeaponTest, RollDamageDrawsOnTheSynchronisedStream) {
    GameWeapon w;
    w.setDamage(7.0f, 7.0f);
    w.damageMultiplier = -2.0f;
    int32_t before = draws.count();
    EXPECT_EQ(w.rollDamage(), 0.0f);
    EXPECT_EQ(draws.count() - before, 1);
    w.critical = true;
    before = draws.count();
    EXPECT_EQ(w.rollDamage(), 0.0f);
    EXPECT_EQ(draws.count() - before, 2);

    w.damageMultiplier = 2.0f;
    w.setCritical(3.0f, 3.0f);
    EXPECT_FLOAT_EQ(w.rollDamage(), 42.0f);
}

TEST_F(GameWeaponTest, AoeFactor) {
    struct Row {
        float start, range, factor, distance, expected;
    };
    const Row rows[] = {
        {2.0f, 6.0f, 0.5f, 1.0f, 1.0f},  {2.0f, 6.0f, 0.5f, 4.0f, 0.75f}, {2.0f, 6.0f, 0.5f, 10.0f, 0.5f},
        {2.0f, 6.0f, 0.5f, 6.0f, 0.5f},  {5.0f, 5.0f, 0.5f, 5.0f, 1.0f},  {5.0f, 5.0f, 0.5f, 4.0f, 1.0f},
        {5.0f, 5.0f, 0.5f, 6.0f, 0.5f},  {6.0f, 2.0f, 0.5f, 4.0f, 1.0f},
    };
    for (const Row& r : rows) {
        GameWeapon w;
        w.setAoeFalloff(r.start, r.factor);
        w.setStat("range", r.range);
        const float f = w.aoeFactor(r.distance);
        EXPECT_FALSE(std::isnan(f));
        EXPECT_FLOAT_EQ(f, r.expected) << r.start << " " << r.range << " at " << r.distance;
    }
}

TEST_F(GameWeaponTest, InitFromTemplateCopiesEveryField) {
    GameWeapon t;
    DisplayObject body;
    t.setName("bow");
    t.modelName = "bow.rkm2";
    t.extraText = "eq";
    t.iconName = "icon";
    t.auxText = "aux";
    t.gameText1 = "g1";
    t.gameText2 = "g2";
    t.typeId = 77;
    t.coneStrike = t.continuousUse = t.charging = true;
    t.moveWhileReloading = t.showShotEffect = false;
    t.shotEffectSize = 9.0f;
    t.shotEffectColor = {1.0f, 2.0f, 3.0f};
    t.repeatPicks = t.animationVariants = t.animationOptional = t.requiresLineOfSight = true;
    t.reloadDuration = 4.0f;
    t.autoReload = 0;
    t.flashOnCritical = t.lockLegs = true;
    t.knockbackInterrupts = t.finishFollowsEffects = t.ignoresSkillState = false;
    t.maxUses = 9.0f;
    t.setUses(5, true);
    t.variantWeight = 0.25f;
    t.setDamageType(8);
    t.setStartDelay(0.5f);
    t.setEffectDelay(0.25f);
    t.counter = 3.0f;
    t.regenPeriod = 2.0f;
    t.attackSpeed = 1.5f;
    t.param1 = 1.0f;
    t.param5 = 5.0f;
    t.setOwner(&body);
    t.effectAmount = 6.0f;
    t.effectPercent = 7.0f;
    t.effectFlag = 1;
    t.critical = true;
    t.setStat("range", 300.0f);
    t.desiredRange = 20.0f;
    t.setAoeFalloff(2.0f, 0.5f);
    t.coolDownDuration = 1.25f;
    t.duration = 2.0f;
    t.numProjectiles = 3.0f;
    t.shakeStrength = 0.5f;
    t.coneHitChance = 0.5f;
    t.setDamage(4.0f, 8.0f);
    t.damageMultiplier = 1.5f;
    t.criticalChance = 0.25f;
    t.useKind = 130;
    t.projectileRef = 5;
    t.projectileType = 805;
    t.projectileSpeed = 2.0f;
    t.hitSparkStyle = 1;
    t.attackAnimation = "swing";
    t.useSound = "use.wav";
    t.loopSoundName = "loop.wav";
    t.endSound = "end.wav";
    t.auxSound = "aux.wav";
    t.weaponText = "venom";
    t.extraValues = {0.1f, 0.2f};
    t.hitSounds = {"hit.wav"};
    t.criticalSounds = {"crit.wav"};
    t.startSounds = {"start.wav"};
    t.missSounds = {"miss.wav"};
    t.extraSounds = {"x.wav"};
    t.finishDelay = 9.0f;
    t.busy = true;

    GameWeapon w(&t);
    EXPECT_EQ(w.getName(), "bow");
    EXPECT_EQ(w.modelName, "bow.rkm2");
    EXPECT_EQ(w.extraText, "eq");
    EXPECT_EQ(w.iconName, "icon");
    EXPECT_EQ(w.auxText, "aux");
    EXPECT_EQ(w.gameText1 + w.gameText2, "g1g2");
    EXPECT_EQ(w.typeId, 77);
    EXPECT_TRUE(w.coneStrike && w.continuousUse && w.charging);
    EXPECT_FALSE(w.moveWhileReloading || w.showShotEffect);
    EXPECT_EQ(w.shotEffectSize, 9.0f);
    EXPECT_EQ(w.shotEffectColor, t.shotEffectColor);
    EXPECT_TRUE(w.repeatPicks && w.animationVariants && w.animationOptional && w.requiresLineOfSight);
    EXPECT_EQ(w.reloadDuration, 4.0f);
    EXPECT_EQ(w.autoReload, 0);
    EXPECT_TRUE(w.flashOnCritical && w.lockLegs);
    EXPECT_FALSE(w.knockbackInterrupts || w.finishFollowsEffects || w.ignoresSkillState);
    EXPECT_EQ(w.uses, 5.0f);
    EXPECT_EQ(w.getFloatProperty("uses"), 5.0f);
    EXPECT_EQ(w.maxUses, 9.0f);
    EXPECT_EQ(w.variantWeight, 0.25f);
    EXPECT_EQ(w.getDamageType(), 8);
    EXPECT_EQ(w.getStartDelay(), 0.5f);
    EXPECT_EQ(w.getEffectDelay(), 0.25f);
    EXPECT_EQ(w.counter, 3.0f);
    EXPECT_EQ(w.regenPeriod, 2.0f);
    EXPECT_EQ(w.getStat("attackSpeed"), 1.5f);
    EXPECT_EQ(w.param1 + w.param5, 6.0f);
    EXPECT_EQ(w.getWielder(), &body);
    EXPECT_EQ(w.effectAmount + w.effectPercent, 13.0f);
    EXPECT_EQ(w.effectFlag, 1);
    EXPECT_TRUE(w.critical);
    EXPECT_EQ(w.range, 300.0f);
    EXPECT_EQ(w.desiredRange, 20.0f);
    EXPECT_EQ(w.getAoeFalloff(), -0.5f);
    EXPECT_EQ(w.aoeModifierStart, 2.0f);
    EXPECT_EQ(w.coolDownDuration, 1.25f);
    EXPECT_EQ(w.duration, 2.0f);
    EXPECT_EQ(w.numProjectiles, 3.0f);
    EXPECT_EQ(w.shakeStrength, 0.5f);
    EXPECT_EQ(w.coneHitChance, 0.5f);
    EXPECT_EQ(w.minDamage + w.maxDamage, 12.0f);
    EXPECT_EQ(w.damageMultiplier, 1.5f);
    EXPECT_EQ(w.criticalChance, 0.25f);
    EXPECT_EQ(w.useKind, 130);
    EXPECT_EQ(w.projectileRef, 5);
    EXPECT_EQ(w.projectileType, 805);
    EXPECT_EQ(w.projectileSpeed, 2.0f);
    EXPECT_EQ(w.hitSparkStyle, 1);
    EXPECT_EQ(w.attackAnimation + w.useSound + w.loopSoundName + w.endSound + w.auxSound,
              "swinguse.wavloop.wavend.wavaux.wav");
    EXPECT_EQ(w.statusEffectName(), "venom");
    EXPECT_EQ(w.extraValues, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(w.hitSounds, Texts{"hit.wav"});
    EXPECT_EQ(w.criticalSounds, Texts{"crit.wav"});
    EXPECT_EQ(w.startSounds, Texts{"start.wav"});
    EXPECT_EQ(w.missSounds, Texts{"miss.wav"});
    EXPECT_EQ(w.extraSounds, Texts{"x.wav"});
    EXPECT_EQ(w.finishDelay, 0.0f);
    EXPECT_FALSE(w.busy);
    EXPECT_EQ(w.currentVariant, &w);
    EXPECT_NE(w.linkedBonusKey, t.linkedBonusKey);

    // From itself: nothing changes.
    t.addStatModification("status", "range", false, -1, 10.0f, 0.0f);
    t.initFromTemplate(&t);
    EXPECT_EQ(t.range, 310.0f);
    EXPECT_EQ(t.getName(), "bow");
    EXPECT_EQ(t.getWielder(), &body);
    EXPECT_EQ(t.iconName, "icon");
    EXPECT_EQ(t.finishDelay, 9.0f);

    // Without a template: the defaults.
    w.initFromTemplate(nullptr);
    EXPECT_EQ(w.range, 999999.0f);
    EXPECT_EQ(w.getName(), "");
    EXPECT_EQ(w.getWielder(), nullptr);
    EXPECT_EQ(w.projectileType, 801);
    EXPECT_EQ(w.statusEffectName(), "poison");
    EXPECT_TRUE(w.hitSounds.empty());
    EXPECT_EQ(w.uses, 5.0f);  // the use counts keep their values
}

TEST_F(GameWeaponTest, ZeroDelaysRunTheWholeUseBeforeUseReturns) {
    LoggedWeapon w;
    w.mark();
    ASSERT_TRUE(w.use());
    EXPECT_EQ(w.log, (Texts{"startDelay@0", "fire@0", "begin@0", "9127@0", "effect@0", "9128@0", "finish@0",
                            "9129@0"}));
    EXPECT_TRUE(w.busy);
    sim.frames(1);
    EXPECT_FALSE(w.busy);  // one frame after the (absent) cooldown
}

// Counts what a weapon tells its listeners.
struct HeardCounts : ReferenceObject {
    void phase() { ++phases; }
    void changed() { ++changes; }
    int phases = 0;
    int changes = 0;
};

TEST_F(GameWeaponTest, PhaseEventsReachWhoeverListensHoweverLate) {
    // The events go only where someone listens, but every kind of listener
    // added at any time still hears them, and a suspended weapon counts them.
    struct Row {
        const char* what;
        int expected;
    };
    for (const Row& row : {Row{"none", 0}, Row{"effect", 1}, Row{"any", 3}, Row{"suspended", 0}}) {
        SCOPED_TRACE(row.what);
        GameWeapon w;
        HeardCounts heard;
        ASSERT_TRUE(w.use());
        sim.frames(1);
        const std::string what = row.what;
        if (what == "effect") w.addEventListener(GameWeapon::EFFECT, SpecificFunctor(&heard, &HeardCounts::phase));
        if (what == "any") w.addEventListenerForAll(SpecificFunctor(&heard, &HeardCounts::phase));
        if (what == "suspended") w.setDispatchSuspended(true);
        ASSERT_TRUE(w.use());
        EXPECT_EQ(heard.phases, row.expected);
        const int counted = w.suspendedEventCount(GameWeapon::STARTED) + w.suspendedEventCount(GameWeapon::EFFECT) +
                            w.suspendedEventCount(GameWeapon::FINISHED);
        EXPECT_EQ(counted, what == "suspended" ? 3 : 0);
        w.removeEventListenersOf(&heard);
    }
}

TEST_F(GameWeaponTest, WatchedUseCountersAreAnnouncedUnwatchedOnesJustWritten) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        GameWeapon w;
        HeardCounts heard;
        w.setGroup(2, 1.0f, 0.0f);
        w.maxUses = 10.0f;
        w.setUseCount(10);
        w.reload(true);
        w.coolDownDuration = 0.5f;
        w.reloadDuration = 0.5f;
        if (watched) {
            for (const char* name : {"uses", "groupUses", "coolingDown", "reloading"}) {
                w.addPropertyListener(name, SpecificFunctor(&heard, &HeardCounts::changed));
            }
        }
        ASSERT_TRUE(w.use());
        EXPECT_EQ(w.uses, 9.0f);
        EXPECT_EQ(w.getGroupUses(), 1);
        EXPECT_TRUE(w.isCoolingDown());
        EXPECT_EQ(w.getIntProperty("coolingDown"), 1);
        EXPECT_EQ(w.getFloatProperty("uses"), 9.0f);
        // uses, groupUses, coolingDown
        EXPECT_EQ(heard.changes, watched ? 3 : 0);
        sim.frames(20);
        EXPECT_FALSE(w.isCoolingDown());
        EXPECT_EQ(w.getIntProperty("coolingDown"), 0);
        ASSERT_TRUE(w.use());
        EXPECT_TRUE(w.isReloading());
        EXPECT_EQ(w.getIntProperty("reloading"), 1);
        sim.frames(20);
        EXPECT_FALSE(w.isReloading());
        EXPECT_EQ(w.getGroupUses(), 2);
        EXPECT_EQ(w.getFloatProperty("groupUses"), 2.0f);
        EXPECT_EQ(heard.changes > 3, watched);
        w.removePropertyListenersOf(&heard);
    }
}

TEST_F(GameWeaponTest, StartDelayCountsTheUseAtOnce) {
    LoggedWeapon w;
    w.maxUses = 10.0f;
    w.setUseCount(10);
    w.coolDownDuration = 2.0f;
    w.setStartDelay(0.5f);
    w.mark();
    ASSERT_TRUE(w.use());
    EXPECT_EQ(w.getUseCount(), 9);
    EXPECT_TRUE(w.isCoolingDown());
    EXPECT_FALSE(w.canUse());
    EXPECT_NEAR(w.timeUntilFire(), 0.5f, 1e-4);
    sim.frames(15);
    EXPECT_EQ(w.log, (Texts{"startDelay@0", "fire@14", "begin@14", "9127@14", "effect@14", "9128@14", "finish@14",
                            "9129@14"}));
    EXPECT_EQ(w.getUseCount(), 9);
    EXPECT_EQ(w.timeUntilFire(), 0.0f);
}

TEST_F(GameWeaponTest, APendingFireRefusesUseWithoutCooldown) {
    GameWeapon w;
    w.setStartDelay(0.2f);
    ASSERT_TRUE(w.use());
    EXPECT_FALSE(w.isCoolingDown());
    EXPECT_FALSE(w.canUse());
    EXPECT_FALSE(w.use());
    sim.frames(6);
    EXPECT_TRUE(w.canUse());
    // A fire dropped behind the weapon's back no longer blocks it.
    ASSERT_TRUE(w.use());
    globalDelayObject().cancelAll();
    EXPECT_TRUE(w.canUse());
}

TEST_F(GameWeaponTest, EffectsAndFinishFollowTheDelays) {
    LoggedWeapon w;
    w.setEffectDelay(0.1f);
    w.extraValues = {0.2f, 0.4f};
    w.mark();
    ASSERT_TRUE(w.use());
    EXPECT_NEAR(w.timeUntilEffect(), 0.1f, 1e-4);
    EXPECT_NEAR(w.timeUntilFinish(), 0.4f, 1e-4);
    sim.seconds(0.5f);
    EXPECT_EQ(w.log, (Texts{"startDelay@0", "fire@0", "begin@0", "9127@0", "stop@0", "effect@2", "9128@2", "effect@5",
                            "9128@5", "effect@11", "9128@11", "finish@11", "9129@11"}));
}

TEST_F(GameWeaponTest, AttackSpeedDividesTheFinishDelay) {
    SimStepper fast{60.0f};
    struct Row {
        const char* name;
        float speed, effectDelay;
        std::vector<float> extras;
        int finishFrame;  // logged frame (see the fixture), 60 a second
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {"speed 2", 2.0f, 0.3f, {}, 8},
        {"speed 0, extras undivided", 0.0f, 0.1f, {0.2f, 0.4f}, 23},
        {"speed NaN", std::nanf(""), 0.1f, {0.2f}, 11},
        {"speed infinite", inf, 0.1f, {0.2f}, 11},
        {"infinite effect delay", 1.0f, inf, {}, 0},
    };
    for (const Row& r : rows) {
        LoggedWeapon w;
        w.attackSpeed = r.speed;
        w.setEffectDelay(r.effectDelay);
        w.extraValues = r.extras;
        w.mark();
        ASSERT_TRUE(w.use()) << r.name;
        fast.frames(30);
        EXPECT_NE(std::find(w.log.begin(), w.log.end(), "finish@" + std::to_string(r.finishFrame)), w.log.end())
            << r.name << " " << ::testing::PrintToString(w.log);
        EXPECT_FALSE(w.busy) << r.name;
    }
}

TEST_F(GameWeaponTest, HeldUseSchedulesOneFireAndStopsTwoFramesAfterTheLastCall) {
    LoggedWeapon w;
    w.continuousUse = true;
    w.setStartDelay(0.2f);
    w.coolDownDuration = 2.0f;
    w.mark();
    for (int i = 0; i < 30; ++i) {
        w.use();
        sim.frames(1);
    }
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "startDelay@0"), 1);
    EXPECT_EQ(std::count_if(w.log.begin(), w.log.end(), [](const std::string& s) { return s.rfind("fire", 0) == 0; }),
              1);
    EXPECT_NE(std::find(w.log.begin(), w.log.end(), "fire@5"), w.log.end());

    // Let go before the start delay ends: no fire, the use ends two frames
    // after the last call.
    LoggedWeapon early;
    early.continuousUse = true;
    early.setStartDelay(0.2f);
    early.mark();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(early.use());
        sim.frames(1);
    }
    EXPECT_GT(early.timeUntilFire(), 0.0f);
    sim.frames(1);
    EXPECT_EQ(early.timeUntilFire(), 0.0f);
    sim.frames(10);
    EXPECT_EQ(early.log, Texts{"startDelay@0"});
}

TEST_F(GameWeaponTest, EmptyingTheGroupReloadsWithoutCooldown) {
    GameWeapon w;
    w.setGroup(3, 1.0f, 0.0f);
    w.maxUses = 10.0f;
    w.setUseCount(10);
    w.reload(true);
    w.removeUses(2, true);
    w.coolDownDuration = 0.5f;
    ASSERT_EQ(w.getGroupUses(), 1);
    ASSERT_TRUE(w.use());
    EXPECT_EQ(w.getGroupUses(), 0);
    EXPECT_FALSE(w.isCoolingDown());
    EXPECT_TRUE(w.isReloading());
    EXPECT_EQ(w.getReserveUses(), 7);
}

TEST_F(GameWeaponTest, RegenerationCountsUpdatePasses) {
    struct Row {
        float fps, period;
        std::vector<int> passes;
    };
    const Row rows[] = {
        {30.0f, 2.0f, {0, 60, 120}},
        {60.0f, 1.0f, {0, 60, 120}},
        {30.0f, 1e30f, {0}},  // a huge period saturates: no overflow
        {30.0f, 0.01f, {0}},  // under one frame: only the first pass
    };
    for (const Row& r : rows) {
        SimStepper s{r.fps};
        GameWeapon w;
        w.maxUses = 100.0f;
        w.setGroup(0, 0.0f, r.period);
        GameBehaviorRegistry::applyPendingGroupMoves();
        std::vector<int> added;
        for (int pass = 0; pass <= 130; ++pass) {
            const int before = w.getUseCount();
            s.frames(1);
            if (w.getUseCount() > before) added.push_back(pass);
        }
        EXPECT_EQ(added, r.passes) << r.fps << " " << r.period;
    }
}

TEST_F(GameWeaponTest, LinkedChainRunsOnCopiedNumbersPlusBonuses) {
    auto* b = new GameWeapon;
    auto* c = new GameWeapon;
    b->coolDownDuration = 0.3f;
    b->setDamage(20.0f, 20.0f);
    c->setDamage(30.0f, 30.0f);
    ASSERT_TRUE(b->setLinkedWeapon(c));
    LoggedWeapon w;
    w.setDamage(10.0f, 10.0f);
    w.finishDelay = 0.5f;
    ASSERT_TRUE(w.setLinkedWeapon(b));
    GameWeapon source;
    source.addFloatProperty("strength", 2.0f);
    w.addStatBonus("ownerStat", &source, "minDamage", "strength", false, 1.0f);
    w.mark();
    ASSERT_TRUE(w.use());
    sim.frames(20);
    EXPECT_EQ(w.damageSeen, (std::vector<float>{12.0f, 22.0f, 32.0f}));
    EXPECT_EQ(w.log, (Texts{"startDelay@0", "fire@0", "begin@0", "9127@0", "effect@0", "9128@0", "stop@0", "effect@8",
                            "9128@8", "effect@8", "9128@8", "finish@14", "9129@14"}));
    EXPECT_EQ(w.minDamage, 12.0f);
    EXPECT_EQ(w.coolDownDuration, 0.0f);
    EXPECT_EQ(w.linkedWeapon.get(), b);
}

TEST_F(GameWeaponTest, LinkAndVariantLists) {
    GameWeapon w;
    auto* link = new GameWeapon;
    ASSERT_TRUE(w.setLinkedWeapon(link));
    ASSERT_EQ(w.variants.size(), 1u);
    EXPECT_NE(w.variants[0], &w);
    EXPECT_EQ(w.variants[0]->linkedWeapon.get(), link);

    GameWeapon t1, t2;
    GameWeapon v;
    v.setVariants({&t1, &t2});
    EXPECT_EQ(v.variants.size(), 3u);
    v.setVariants({&t1});
    EXPECT_EQ(v.variants.size(), 2u);
    sim.frames(1);  // the replaced variants go
}

TEST_F(GameWeaponTest, VariantWeightsShareTheDraw) {
    // Seeds whose first draw of [0, 0.99) falls near the wanted value.
    auto seedFor = [](float wanted) {
        for (int32_t seed = 1; seed < 100000; ++seed) {
            seedRandom(seed);
            if (std::fabs(randomFloat(0.0f, 0.99f) - wanted) < 0.04f) return seed;
        }
        return -1;
    };
    GameWeapon a, b, c;
    a.variantWeight = 0.2f;
    b.variantWeight = 0.3f;
    c.variantWeight = 0.5f;
    GameWeapon w;
    w.variantWeight = 0.0f;  // the base variant, a copy of the weapon, never wins
    w.setVariants({&a, &b, &c});
    ASSERT_EQ(w.variants.size(), 4u);
    const std::pair<float, int> rows[] = {{0.1f, 1}, {0.3f, 2}, {0.9f, 3}};
    for (auto [draw, index] : rows) {
        const int32_t seed = seedFor(draw);
        ASSERT_GE(seed, 0);
        seedRandom(seed);
        w.pickVariant();
        EXPECT_EQ(w.currentVariant, w.variants[size_t(index)]) << draw;
    }
    GameWeapon plain;
    GameWeapon x, y;
    plain.setVariants({&x, &y});
    for (int i = 0; i < 5; ++i) {
        plain.pickVariant();
        EXPECT_EQ(plain.currentVariant, plain.variants[0]);
    }
    sim.frames(1);
}

TEST_F(GameWeaponTest, SynchronisedDrawsPerOperation) {
    struct Row {
        const char* name;
        std::function<void(GameWeapon&)> run;
        int draws;
    };
    const Row rows[] = {
        {"use, no critical chance", [](GameWeapon& w) { w.use(); }, 1},
        {"use with critical chance",
         [](GameWeapon& w) {
             w.criticalChance = 0.5f;
             w.use();
         },
         2},
        {"use with variants",
         [](GameWeapon& w) {
             GameWeapon t;
             w.setVariants({&t});
             w.use();
         },
         1},
        {"rollDamage", [](GameWeapon& w) { w.rollDamage(); }, 1},
        {"rollDamage, critical",
         [](GameWeapon& w) {
             w.critical = true;
             w.rollDamage();
         },
         2},
        {"aoeFactor", [](GameWeapon& w) { w.aoeFactor(3.0f); }, 0},
        {"collectWeapons", [](GameWeapon& w) { w.collectWeapons(); }, 0},
    };
    for (const Row& r : rows) {
        GameWeapon w;
        const int32_t before = draws.count();
        r.run(w);
        EXPECT_EQ(draws.count() - before, r.draws) << r.name;
    }
    sim.frames(1);
}

TEST_F(GameWeaponTest, StatBonusesReachEveryVariant) {
    GameWeapon source;
    source.addFloatProperty("perk", 1.5f);
    source.addFloatProperty("flat", 10.0f);
    source.addFloatProperty("a", 1.1f);
    source.addFloatProperty("b", 1.2f);
    source.addFloatProperty("power", 8.0f);

    GameWeapon t;
    t.setStat("range", 100.0f);
    GameWeapon w;
    w.setVariants({&t});
    w.addStatBonus("ownerStat", &source, "range", "perk", true, 1.0f);
    w.addStatBonus("ownerStat", &source, "range", "flat", false, 1.0f);
    EXPECT_FLOAT_EQ(w.variants[1]->range, 160.0f);

    w.addStatBonus("ownerStat", &source, "effectArc", "a", true, 1.0f);
    w.addStatBonus("ownerStat", &source, "effectArc", "b", true, 1.0f);
    EXPECT_FLOAT_EQ(w.getStat("effectArcMultiplierBonus"), 2.3f);
    EXPECT_EQ(w.countStatModificationsFrom("ownerStat"), 4);
    EXPECT_FLOAT_EQ(w.variants[1]->effectArc, 2.3f);
    EXPECT_EQ(w.variants[1]->getStatModifications("effectArc").size(), 1u);
    EXPECT_EQ(w.bonusStatNames.size(), 3u);

    w.addDamageBonus("ownerStat", &source, "power", 1.0f, 0.25f);
    EXPECT_FLOAT_EQ(w.getStat("minDamageBonus"), 6.0f);
    EXPECT_FLOAT_EQ(w.getStat("maxDamageBonus"), 10.0f);
    for (GameWeapon* v : w.variants) {
        EXPECT_FLOAT_EQ(v->minDamage, 6.0f);
        EXPECT_FLOAT_EQ(v->maxDamage, 10.0f);
    }
    // The weapon itself carries no link while it has variants.
    EXPECT_FALSE(w.hasStatModificationFrom(w.linkedBonusKey));

    // A source change reaches the variants.
    source.changeFloat("flat", 20.0f);
    EXPECT_FLOAT_EQ(w.variants[1]->range, 170.0f);

    // A variant added later gets the same links.
    GameWeapon extra;
    extra.setStat("range", 10.0f);
    w.addVariant(&extra);
    EXPECT_FLOAT_EQ(extra.range, 35.0f);
    w.variants.pop_back();  // not owned by w after all
    extra.removeStatModificationsFrom(w.linkedBonusKey);

    w.clearBonuses("ownerStat");
    for (const char* key : {"rangeBonus", "rangeMultiplierBonus", "effectArcMultiplierBonus", "minDamageBonus",
                            "maxDamageBonus"}) {
        EXPECT_EQ(w.statStorage.count(key), 0u) << key;
        EXPECT_EQ(w.findProperty(key), nullptr) << key;
        EXPECT_EQ(w.getStat(key), 0.0f) << key;
    }
    EXPECT_TRUE(w.bonusStatNames.empty());
    EXPECT_FLOAT_EQ(w.variants[1]->range, 100.0f);
    EXPECT_FLOAT_EQ(w.variants[1]->minDamage, 0.0f);
    source.changeFloat("flat", 30.0f);
    EXPECT_FLOAT_EQ(w.variants[1]->range, 100.0f);
    sim.frames(1);
}

TEST_F(GameWeaponTest, BonusesWithoutVariantsAndReinitialising) {
    GameWeapon source;
    source.addFloatProperty("flat", 5.0f);
    GameWeapon w;
    w.setStat("range", 50.0f);
    w.addStatBonus("ownerStat", &source, "range", "flat", false, 1.0f);
    EXPECT_FLOAT_EQ(w.range, 55.0f);
    w.addStatModification("aura", "range", false, -1, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(w.range, 58.0f);

    // The override keeps the links only.
    w.removeAllStatModifications();
    EXPECT_TRUE(w.hasStatModificationFrom(w.linkedBonusKey));
    EXPECT_FALSE(w.hasStatModificationFrom("aura"));
    EXPECT_FALSE(w.hasStatModificationFrom("ownerStat"));

    // Re-initialising drops the bonuses; the bonus stats stay readable and
    // a new bonus registers cleanly.
    GameWeapon t;
    w.initFromTemplate(&t);
    EXPECT_EQ(w.getStat("rangeBonus"), 0.0f);
    w.addStatBonus("ownerStat", &source, "range", "flat", false, 1.0f);
    EXPECT_FLOAT_EQ(w.range, 999999.0f);
    w.setStat("range", 50.0f);
    source.changeFloat("flat", 6.0f);
    EXPECT_FLOAT_EQ(w.range, 56.0f);
}

TEST_F(GameWeaponTest, CollectWeaponsTakesEachOnceAtItsLastPlace) {
    auto* link = new GameWeapon;
    GameWeapon t;
    t.linkedWeapon = link;
    GameWeapon w;
    w.setVariants({&t});
    ASSERT_EQ(w.variants.size(), 2u);
    // The base variant has no link; give it the same one.
    w.variants[0]->linkedWeapon = link;
    EXPECT_EQ(w.collectWeapons(), (std::vector<GameWeapon*>{w.variants[0], w.variants[1], link}));
    link->destroy();
    EXPECT_EQ(w.collectWeapons(), (std::vector<GameWeapon*>{w.variants[0], w.variants[1]}));
    sim.frames(1);
}

TEST_F(GameWeaponTest, LinksThatWouldLoopAreRefused) {
    GameWeapon a;
    auto* b = new GameWeapon;
    EXPECT_FALSE(a.setLinkedWeapon(&a));
    EXPECT_EQ(a.linkedWeapon.get(), nullptr);
    EXPECT_TRUE(a.variants.empty());
    ASSERT_TRUE(a.setLinkedWeapon(b));
    EXPECT_FALSE(b->setLinkedWeapon(&a));
    EXPECT_EQ(b->linkedWeapon.get(), nullptr);

    // A loop made by copying numbers still ends every walk.
    GameWeapon x, y;
    x.linkedWeapon = &y;
    y.linkedWeapon = &x;
    EXPECT_EQ(x.collectWeapons(), (std::vector<GameWeapon*>{&y, &x}));
    x.setTimeScale(0.5f);
    EXPECT_EQ(y.timeScale, 0.5f);
    x.cancel();
    x.use();
    sim.frames(2);
    y.linkedWeapon.reset();
    sim.frames(1);
}

TEST_F(GameWeaponTest, CopiesNeverDestroyTheTemplatesLink) {
    GameWeapon t;
    auto* link = new GameWeapon;
    link->setDamage(3.0f, 3.0f);
    ASSERT_TRUE(t.setLinkedWeapon(link));
    {
        auto* copy = new GameWeapon(&t);
        EXPECT_EQ(copy->linkedWeapon.get(), link);
        copy->destroy();
    }
    sim.frames(1);
    ASSERT_EQ(t.linkedWeapon.get(), link);
    GameWeapon again(&t);
    EXPECT_EQ(again.linkedWeapon.get(), link);
    EXPECT_EQ(link->minDamage, 3.0f);

    // The owner destroys its link once, when it goes.
    auto* owner = new GameWeapon;
    auto* owned = new GameWeapon;
    ASSERT_TRUE(owner->setLinkedWeapon(owned));
    ASSERT_TRUE(owner->setLinkedWeapon(owned));
    TypedReference<GameWeapon> watch(owned);
    owner->destroy();
    sim.frames(1);
    EXPECT_EQ(watch.get(), nullptr);
}

TEST_F(GameWeaponTest, PauseAndTimeScaleReachThePhases) {
    LoggedWeapon w;
    w.setEffectDelay(0.5f);
    w.mark();
    ASSERT_TRUE(w.use());
    sim.frames(3);
    w.pause();
    sim.seconds(1.0f);
    w.resume();
    sim.seconds(1.0f);
    EXPECT_NE(std::find(w.log.begin(), w.log.end(), "effect@44"), w.log.end());

    // Half speed: phases take twice as long, on the variants and links too.
    auto* link = new GameWeapon;
    LoggedWeapon s;
    ASSERT_TRUE(s.setLinkedWeapon(link));
    s.setEffectDelay(0.5f);
    s.variants[0]->setEffectDelay(0.5f);
    s.ignoreGlobalTimeScale();
    s.setTimeScale(0.5f);
    EXPECT_EQ(s.variants[0]->timeScale, 0.5f);
    EXPECT_EQ(link->timeScale, 0.5f);
    EXPECT_EQ(link->followsGlobalTimeScale, 0);
    s.pause();
    EXPECT_EQ(link->paused, 1);
    s.resume();
    EXPECT_EQ(link->paused, 0);
    s.mark();
    ASSERT_TRUE(s.use());
    sim.seconds(1.5f);
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "effect@29"), s.log.end());
}

TEST_F(GameWeaponTest, SoundsOfAUseOnTheSilentDevice) {
    test::clearFileState();
    {
        test::TempFolder bundle;
        for (const char* name : {"loop.wav", "end.wav", "hit.wav", "hit2.wav", "use.wav"}) {
            bundle.write(name, test::wavFile(1, test::kRenderRate, 16, std::string(8820, '\x10')));
        }
        File::setResourceRoot(bundle.dir());
        test::InstalledEngine sound;
        DisplayObject body;
        body.x = 5.0f;
        GameWeapon w;
        w.setOwner(&body);
        w.loopSoundName = "loop.wav";
        w.endSound = "end.wav";
        w.hitSounds = {"hit.wav", "hit2.wav"};
        w.coolDownDuration = 0.2f;
        w.loadSounds();
        const int32_t before = draws.count();
        ASSERT_TRUE(w.use());
        EXPECT_EQ(draws.count() - before, 1);  // sound choices use the local stream
        Sound* loop = w.loopSound.get();
        ASSERT_NE(loop, nullptr);
        EXPECT_TRUE(loop->keptAlive);
        EXPECT_TRUE(loop->looping);
        EXPECT_EQ(loop->position[0], 5.0f);
        EXPECT_EQ(SoundManager::countPlaying("hit.wav") + SoundManager::countPlaying("hit2.wav"), 1);

        w.pause();
        EXPECT_FALSE(loop->isPlaying());
        w.resume();
        EXPECT_TRUE(loop->isPlaying());

        // Busy until a frame after the cooldown: then the loop ends and the
        // end sound plays.
        sim.seconds(0.1f);
        EXPECT_EQ(w.loopSound.get(), loop);
        sim.seconds(0.2f);
        EXPECT_EQ(w.loopSound.get(), nullptr);
        EXPECT_FALSE(w.busy);
        EXPECT_EQ(SoundManager::countPlaying("end.wav"), 1);
        w.unloadSounds();
        w.setOwner(nullptr);
    }
    test::clearFileState();
}

}  // namespace
}  // namespace keld
