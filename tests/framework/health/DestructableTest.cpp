// The damage chain, healing, death and revival, regeneration and damage over
// time, health increments by name and the health colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/health/Destructable.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;
using test::SyncDraws;

struct Unit : Destructable<GameBehavior<DisplayObject>> {
    void die() override {
        ++deaths;
        Destructable::die();
    }
    void removeHealthIncrement(const std::string& name) override {
        removed.push_back(name);
        Destructable::removeHealthIncrement(name);
    }
    int deaths = 0;
    std::vector<std::string> removed;
};

struct StatUnit : Stats<Destructable<GameBehavior<DisplayObject>>> {};

// Every notification of "hp", "deltaHp" and "dead", in order.
struct DestructableHeard : ReferenceObject {
    explicit DestructableHeard(Object& o) {
        o.addPropertyListener("hp", SpecificFunctor(this, &DestructableHeard::onHp));
        o.addPropertyListener("deltaHp", SpecificFunctor(this, &DestructableHeard::onDelta));
        o.addPropertyListener("dead", SpecificFunctor(this, &DestructableHeard::onDead));
    }
    void onHp(float v) { log.push_back("hp " + number(v)); }
    void onDelta(float v) { log.push_back("deltaHp " + number(v)); }
    void onDead(int32_t v) { log.push_back("dead " + std::to_string(v)); }
    static std::string number(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class DestructableTest : public ::testing::Test {
protected:
    SimStepper sim;
    Unit unit;
    DestructableHeard heard{unit};
};

TEST_F(DestructableTest, ConstructionBindsTheHealthProperties) {
    EXPECT_EQ(unit.getIntProperty("Destructable"), 1);
    EXPECT_EQ(unit.getFloatProperty("hp"), 10.0f);
    EXPECT_EQ(unit.getFloatProperty("maxHp"), 10.0f);
    EXPECT_EQ(unit.getIntProperty("dead"), 0);
    EXPECT_EQ(unit.maxDamageTaken, -1.0f);
    Destructable<Levelable<GameBehavior<Model>>> fighter;
    EXPECT_EQ(fighter.getIntProperty("Levelable"), 1);
    EXPECT_EQ(fighter.getFloatProperty("hp"), 10.0f);
}

TEST_F(DestructableTest, PlainHits) {
    EXPECT_TRUE(unit.takeDamage(8, 3.0f, 0.0f));
    EXPECT_EQ(heard.log, (Log{"hp 7", "deltaHp -3"}));
    heard.log.clear();
    EXPECT_FALSE(unit.takeDamage(8, 0.0f, 0.0f));
    unit.invulnerableCount = 1;
    EXPECT_FALSE(unit.takeDamage(8, 3.0f, 0.0f));
    unit.invulnerableCount = 0;
    unit.dead = 1;
    EXPECT_FALSE(unit.takeDamage(8, 3.0f, 0.0f));
    EXPECT_EQ(heard.log, Log{});
    EXPECT_EQ(unit.hp, 7.0f);
}

// The damage a hit of 10 hp deals under each setting.
TEST_F(DestructableTest, TheReductionChain) {
    struct Row {
        const char* name;
        void (*set)(Unit&);
        int32_t type;
        float amount;
        float piercing;
        float dealt;  // 0: refused
    };
    const Row rows[] = {
        {"flat, full piercing", [](Unit& u) { u.damageReductionAmount = 5.0f; }, 8, 3.0f, 1.0f, 3.0f},
        {"flat, half piercing", [](Unit& u) { u.damageReductionAmount = 5.0f; }, 8, 3.0f, 0.5f, 0.5f},
        {"fraction above 1", [](Unit& u) { u.damageReductionPercent = 2.0f; }, 8, 3.0f, 0.0f, 0.0f},
        {"flat before fraction: (10 - 2) x 0.5",
         [](Unit& u) {
             u.damageReductionAmount = 2.0f;
             u.damageReductionPercent = 0.5f;
         },
         8, 10.0f, 0.0f, 4.0f},
        {"fraction above 1, floor",
         [](Unit& u) {
             u.damageReductionPercent = 2.0f;
             u.minDamageTaken = 1.0f;
         },
         8, 3.0f, 0.0f, 1.0f},
        {"typed, own type",
         [](Unit& u) {
             u.damageReductionAmountByType[8] = 1.0f;
             u.damageReductionPercentByType[8] = 0.5f;
         },
         8, 9.0f, 0.0f, 4.0f},
        {"typed, other type",
         [](Unit& u) {
             u.damageReductionAmountByType[8] = 1.0f;
             u.damageReductionPercentByType[8] = 0.5f;
         },
         9, 9.0f, 0.0f, 9.0f},
        {"caps, own type",
         [](Unit& u) {
             u.maxDamageTaken = 4.0f;
             u.maxDamageTakenByType[8] = 2.0f;
         },
         8, 10.0f, 0.0f, 2.0f},
        {"caps, other type",
         [](Unit& u) {
             u.maxDamageTaken = 4.0f;
             u.maxDamageTakenByType[8] = 2.0f;
         },
         9, 10.0f, 0.0f, 4.0f},
        {"typed cap below 0",
         [](Unit& u) {
             u.maxDamageTaken = 4.0f;
             u.maxDamageTakenByType[8] = -1.0f;
         },
         8, 10.0f, 0.0f, 4.0f},
    };
    for (const Row& r : rows) {
        Unit u;
        u.maxHp = u.hp = 100.0f;
        r.set(u);
        EXPECT_EQ(u.takeDamage(r.type, r.amount, r.piercing), r.dealt > 0.0f) << r.name;
        EXPECT_FLOAT_EQ(100.0f - u.hp, r.dealt) << r.name;
    }
}

TEST_F(DestructableTest, AKillingHit) {
    EXPECT_TRUE(unit.takeDamage(8, 50.0f, 0.0f));
    EXPECT_EQ(heard.log, (Log{"hp 0", "deltaHp -50", "dead 1"}));
    EXPECT_EQ(unit.deaths, 1);
    EXPECT_FALSE(unit.takeDamage(8, 5.0f, 0.0f));
}

TEST_F(DestructableTest, HealingInsteadOfHurt) {
    unit.damageToHealing = 0.5f;
    unit.hp = 6.0f;
    EXPECT_TRUE(unit.takeDamage(8, 4.0f, 0.0f));
    EXPECT_EQ(heard.log, (Log{"hp 8", "deltaHp 2"}));
}

TEST_F(DestructableTest, HealingAndRevival) {
    unit.heal(5.0f);
    EXPECT_EQ(heard.log, (Log{"deltaHp 0"}));  // full already: "hp" unchanged
    heard.log.clear();
    unit.hp = 2.0f;
    unit.heal(-3.0f);
    EXPECT_EQ(unit.hp, -1.0f);
    EXPECT_EQ(unit.dead, 0);
    unit.revive(0.0f);  // alive: nothing
    EXPECT_EQ(unit.hp, -1.0f);
    unit.takeDamage(8, 1.0f, 0.0f);
    EXPECT_EQ(unit.dead, 1);
    heard.log.clear();
    unit.revive(0.0f);
    EXPECT_EQ(heard.log, (Log{"dead 0", "hp 10", "deltaHp 10"}));
}

TEST_F(DestructableTest, NonFiniteAmountsAreRefused) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(unit.takeDamage(8, nan, 0.0f));
    unit.damageReductionAmount = 1.0f;
    EXPECT_FALSE(unit.takeDamage(8, 3.0f, nan));  // a NaN share of a reduction
    unit.damageReductionAmount = 0.0f;
    unit.heal(inf);
    unit.heal(nan);
    unit.dead = 1;
    unit.revive(nan);
    EXPECT_EQ(unit.dead, 1);
    unit.dead = 0;
    EXPECT_EQ(heard.log, Log{});
    EXPECT_EQ(unit.hp, 10.0f);
}

TEST_F(DestructableTest, HealthBypassesAStatsClamp) {
    StatUnit s;
    s.registerStat("hp", &s.hp, 0.0f, 5.0f, 10.0f);
    EXPECT_TRUE(s.takeDamage(8, 3.0f, 0.0f));
    EXPECT_EQ(s.hp, 7.0f);
    EXPECT_EQ(s.getIntProperty("Stats"), 1);
}

TEST_F(DestructableTest, Regeneration) {
    unit.hp = 1.0f;
    unit.startRegeneration(5.0f, 2.0f, 1.0f, 0.0f);  // max below min: exactly 5
    EXPECT_EQ(unit.getRegenerationAmountLeft(), 9.0f);
    sim.seconds(1.0f);
    EXPECT_EQ(unit.hp, 6.0f);
    sim.seconds(1.0f);
    EXPECT_EQ(unit.hp, 10.0f);
    sim.seconds(5.0f);
    EXPECT_EQ(unit.regenerating, 1);
    EXPECT_EQ(unit.getRegenerationTimeLeft(), 0.0f);

    unit.limitRegeneration(3.0f);  // endless: ends 3 s later
    sim.frames(89);
    EXPECT_EQ(unit.regenerating, 1);
    sim.frames(2);
    EXPECT_EQ(unit.regenerating, 0);

    Unit timed;
    timed.startRegeneration(2.0f, 4.0f, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(timed.getRegenerationAmountLeft(), 30.0f);
    sim.seconds(8.0f);
    EXPECT_NEAR(timed.getRegenerationElapsed(), 8.0f, 0.05f);
    timed.limitRegeneration(3.0f);  // more than is left: ends at once
    EXPECT_EQ(timed.regenerating, 0);
}

TEST_F(DestructableTest, RegenerationWithoutIntervalTicksOncePerFrame) {
    unit.hp = 0.5f;
    unit.startRegeneration(1.0f, 1.0f, 0.0f, 0.0f);
    heard.log.clear();
    sim.frames(3);
    EXPECT_EQ(heard.log, (Log{"hp 1.5", "deltaHp 1", "hp 2.5", "deltaHp 1", "hp 3.5", "deltaHp 1"}));
    EXPECT_EQ(unit.getRegenerationAmountLeft(), 6.5f);
    unit.startRegeneration(1.0f, 1.0f, 0.0f, 5.0f);
    EXPECT_EQ(unit.getRegenerationAmountLeft(), 6.5f);  // no interval: what is missing
}

TEST_F(DestructableTest, DeathEndsRegenerationTicksForGood) {
    unit.hp = 2.0f;
    unit.startRegeneration(1.0f, 1.0f, 1.0f, 0.0f);
    unit.takeDamage(8, 5.0f, 0.0f);
    sim.seconds(1.5f);
    unit.revive(1.0f);
    sim.seconds(3.0f);
    EXPECT_EQ(unit.hp, 1.0f);
    EXPECT_EQ(unit.regenerating, 1);
}

TEST_F(DestructableTest, DamageOverTimeGoesOnAfterDeathDrawingEachTick) {
    unit.dead = 1;
    SyncDraws draws;
    unit.startDamageOverTime(1.0f, 1.0f, 1.0f, 0.0f);
    sim.frames(31);
    EXPECT_EQ(draws.count(), 1);
    sim.seconds(2.0f);
    EXPECT_EQ(draws.count(), 3);
    EXPECT_EQ(heard.log, Log{});
    EXPECT_EQ(unit.damagingOverTime, 1);
}

TEST_F(DestructableTest, RenewingDamageOverTime) {
    unit.maxHp = unit.hp = 1000.0f;
    unit.renewDamageOverTime();  // not running: nothing
    EXPECT_EQ(unit.damagingOverTime, 0);

    unit.startDamageOverTime(1.0f, 1.0f, 1.0f, 10.0f);
    sim.seconds(6.0f);
    unit.renewDamageOverTime();
    sim.frames(299);
    EXPECT_EQ(unit.damagingOverTime, 1);
    sim.frames(2);
    EXPECT_EQ(unit.damagingOverTime, 0);  // 16 s after the start

    unit.startDamageOverTime(1.0f, 1.0f, 1.0f, 0.0f);
    unit.renewDamageOverTime();  // endless: keeps running
    sim.seconds(2.0f);
    EXPECT_EQ(unit.damagingOverTime, 1);
    EXPECT_EQ(unit.getDamageOverTimeAmountLeft(), unit.hp);
}

TEST_F(DestructableTest, HealthColour) {
    struct Row {
        float hp, maxHp, red, green;
    };
    for (const Row& r : {Row{10, 10, 0, 255}, Row{5, 10, 255, 255}, Row{0, 10, 255, 0}, Row{5, 0, 255, 0},
                         Row{15, 10, 0, 255}, Row{-5, 10, 255, 0}}) {
        unit.hp = r.hp;
        unit.maxHp = r.maxHp;
        const HealthColor c = unit.getHealthColor();
        EXPECT_EQ(c.red, r.red) << r.hp << " of " << r.maxHp;
        EXPECT_EQ(c.green, r.green) << r.hp << " of " << r.maxHp;
        EXPECT_EQ(c.blue, 0.0f);
    }
}

TEST_F(DestructableTest, IncrementsByName) {
    unit.hp = 1.0f;
    HealthIncrement* first = unit.addHealthIncrement("a", 1.0f, 1.0f, 1.0f, 0.0f);
    sim.seconds(0.4f);
    HealthIncrement* again = unit.addHealthIncrement("a", 2.0f, 2.0f, 1.0f, 0.0f);
    EXPECT_EQ(again, first);
    EXPECT_EQ(unit.healthIncrements.size(), 1u);
    EXPECT_NEAR(again->timeToNextStep(), 0.6f, 1.0f / 30);
    sim.seconds(0.6f);
    EXPECT_EQ(unit.hp, 3.0f);  // the second call's amount

    unit.addHealthIncrement("b", 1.0f, 1.0f, 1.0f, 0.0f);
    unit.addHealthIncrement("c", 1.0f, 1.0f, 1.0f, 0.0f);
    unit.removed.clear();
    unit.removeAllHealthIncrements();
    EXPECT_EQ(unit.removed, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(unit.healthIncrements.empty());
    unit.removeHealthIncrement("missing");
}

TEST_F(DestructableTest, ADestroyedObjectTakesItsIncrementsAndTimersAlong) {
    auto* doomed = new Unit();
    doomed->hp = 1.0f;
    doomed->addHealthIncrement("a", 1.0f, 1.0f, 0.5f, 0.0f);
    doomed->startRegeneration(1.0f, 1.0f, 0.5f, 0.0f);
    doomed->startDamageOverTime(1.0f, 1.0f, 0.5f, 0.0f);
    sim.seconds(0.6f);
    doomed->destroy(false);
    sim.seconds(2.0f);
}

// The same fight twice from one seed: the same draws and the same health.
TEST_F(DestructableTest, AScriptedFightEndsAlikeEveryTime) {
    auto fight = [this] {
        SyncDraws draws(77);
        Unit a, b;
        a.maxHp = a.hp = b.maxHp = b.hp = 200.0f;
        a.damageReductionPercentByType[3] = 0.25f;
        a.startRegeneration(0.5f, 2.0f, 0.7f, 6.0f);
        b.startDamageOverTime(1.0f, 4.0f, 0.5f, 0.0f);
        a.addHealthIncrement("burn", -3.0f, -1.0f, 0.3f, 4.0f);
        HealthIncrement* h = b.addHealthIncrement("mend", 0.0f, 0.0f, 1.0f, 0.0f);
        h->fractionOfMissingHealth = 0.1f;
        for (int i = 0; i < 40; ++i) {
            a.takeDamage(3, randomFloat(1.0f, 6.0f), 0.2f);
            sim.frames(5);
        }
        return std::vector<float>{a.hp, b.hp, float(draws.count())};
    };
    const std::vector<float> first = fight();
    EXPECT_GT(first[2], 40.0f);
    EXPECT_EQ(fight(), first);
}

}  // namespace
}  // namespace keld
