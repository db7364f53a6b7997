// Health and mana following their stats, regeneration by update count,
// healing, mana, damage over time from a weapon's poison, experience and
// levels of a fighter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingFighter.h"
#include "engine/core/math/Random.h"
#include "framework/health/HealthIncrement.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;
using test::hitWeapon;
using test::RecordingFighter;

class FighterHealthTest : public ::testing::Test {
protected:
    RecordingFighter* fighter() {
        auto* f = h.place(new RecordingFighter(), 1, 0.0f, 0.0f);
        f->endStun();
        return f;
    }
    // The trace lines from index `from` on that start with the text.
    std::vector<std::string> linesFrom(size_t from, const std::string& start) const {
        std::vector<std::string> out;
        for (size_t i = from; i < h.lines().size(); ++i) {
            if (h.lines()[i].rfind(start, 0) == 0) out.push_back(h.lines()[i]);
        }
        return out;
    }
    FighterHarness h{11};
};

TEST_F(FighterHealthTest, RegenerationCountsUpdatesOfGameTime) {
    struct Case {
        float regen, timeScale;
        int heals;
        float healed;  // over updates 1 .. 120 at 30 fps (4 s of game time at scale 1)
    } cases[] = {
        {0.5f, 1.0f, 2, 2.0f},    // 1 every 60th update
        {0.5f, 2.0f, 4, 4.0f},    // N 15: M 30
        {0.5f, 0.0f, 0, 0.0f},    // no frames per second of game time
        {0.5f, -1.0f, 0, 0.0f},
        {5.0f, 1.0f, 4, 20.0f},   // 5 per second
        {0.25f, 1.0f, 1, 1.0f},   // 1 every 4 s
        {1.5f, 1.0f, 4, 6.0f},    // 1.5 per second
        {0.0f, 1.0f, 0, 0.0f},
        {1.0e-9f, 1.0f, 0, 0.0f},  // M beyond the update counter
    };
    for (const Case& c : cases) {
        RecordingFighter* f = fighter();
        f->maxHp = 1000.0f;
        f->hp = 100.0f;
        f->healthRegen = c.regen;
        f->setTimeScale(c.timeScale);
        const size_t from = h.lines().size();
        for (int i = 1; i <= 120; ++i) {
            f->updateCount = i;
            f->regenerateHealth();
        }
        EXPECT_FLOAT_EQ(f->hp, 100.0f + c.healed) << c.regen << " @" << c.timeScale;
        const std::string unit = ">> " + std::to_string(f->unitNumber) + ": ";
        EXPECT_EQ(int(linesFrom(from, unit + "healed").size()), c.heals) << c.regen;
        EXPECT_EQ(int(linesFrom(from, unit + "regen").size()), c.heals) << c.regen;
        f->destroy(false);
    }
}

TEST_F(FighterHealthTest, RegenerationLines) {
    RecordingFighter* f = fighter();
    f->maxHp = 1000.0f;
    f->hp = 10.0f;
    f->updateCount = 60;
    f->healthRegen = 2.0f;
    f->regenerateHealth();
    f->healthRegen = 0.5f;
    f->regenerateHealth();
    const std::vector<std::string> want = {
        ">> 100: healed 2.000000 ---> hp = 12.000000", ">> 100: regen 2.000000",
        ">> 100: healed 1.000000 ---> hp = 13.000000", ">> 100: regen 1 (health regen = 0.500000)"};
    EXPECT_EQ(linesFrom(0, ">> 100: "), want);
    EXPECT_EQ(f->numbers, (std::vector<float>{2.0f, 1.0f}));
}

TEST_F(FighterHealthTest, MaximaFollowTheirStats) {
    RecordingFighter* f = fighter();
    f->maxHp = 100.0f;
    f->hp = 80.0f;
    struct Case {
        float health, hp, maxHp;
        float setHp = -1.0f;  // hp set first (else kept)
    } cases[] = {
        {150.0f, 130.0f, 150.0f},     // raised: current health rises too
        {60.0f, 60.0f, 60.0f},        // lowered: only clipped
        {99.5f, 100.0f, 100.0f},      // halves away from zero; raised by 40
        {0.0f, 100.0f, 100.0f},       // a stat of 0 leaves it
        {80.0f, 40.0f, 80.0f, 40.0f},  // lowered above hp: hp kept
        {99.5f, 60.0f, 100.0f},
    };
    for (const Case& c : cases) {
        if (c.setHp >= 0.0f) f->hp = c.setHp;
        f->health = c.health;
        f->syncStatProperties();
        EXPECT_FLOAT_EQ(f->maxHp, c.maxHp) << c.health;
        EXPECT_FLOAT_EQ(f->hp, c.hp) << c.health;
    }
    EXPECT_EQ(h.lines().back(), ">> 100: updating health to 99.500000 -- maxHp = 100.000000, dif = 20.000000");

    f->maxMp = 20.0f;
    f->mp = 5.0f;
    f->mana = 50.0f;
    f->syncStatProperties();
    EXPECT_FLOAT_EQ(f->maxMp, 50.0f);
    EXPECT_FLOAT_EQ(f->mp, 35.0f);
    EXPECT_EQ(h.lines().back(), ">> 100: updating mana to 50.000000 -- maxMp = 50.000000, dif = 30.000000");

    // Movement speed: the stat, times the charge multiplier outside a charge.
    f->speed = 3.0f;
    f->chargeSpeedMultiplier = 2.0f;
    f->syncStatProperties();
    EXPECT_FLOAT_EQ(f->movement->moveSpeed, 6.0f);

    // A dead fighter's maxima change, nothing else, without a line.
    f->dead = 1;
    const size_t lines = h.lines().size();
    f->health = 200.0f;
    f->mana = 10.0f;
    f->syncStatProperties();
    EXPECT_FLOAT_EQ(f->maxHp, 200.0f);
    EXPECT_FLOAT_EQ(f->hp, 60.0f);
    EXPECT_FLOAT_EQ(f->maxMp, 10.0f);
    EXPECT_FLOAT_EQ(f->mp, 35.0f);
    EXPECT_EQ(h.lines().size(), lines);
    f->dead = 0;
}

TEST_F(FighterHealthTest, ManaHealingAndTheDead) {
    RecordingFighter* f = fighter();
    f->maxMp = 100.0f;
    f->mp = 20.0f;
    struct Case {
        float amount, mp;
    } manaCases[] = {{-50.0f, 0.0f}, {30.0f, 30.0f}, {500.0f, 100.0f}, {0.0f, 100.0f}, {NAN, 100.0f}};
    for (const Case& c : manaCases) {
        f->addMana(c.amount);
        EXPECT_FLOAT_EQ(f->mp, c.mp) << c.amount;
    }
    f->manaRegen = 3.0f;
    f->mp = 0.0f;
    f->regenerateMana();
    EXPECT_FLOAT_EQ(f->mp, 3.0f * frameStep());

    f->maxHp = 100.0f;
    f->hp = 95.0f;
    const size_t lines = h.lines().size();
    f->heal(0.0f);
    EXPECT_EQ(h.lines().size(), lines);
    EXPECT_TRUE(f->numbers.empty());
    f->heal(20.0f);
    EXPECT_FLOAT_EQ(f->hp, 100.0f);
    EXPECT_EQ(h.lines().back(), ">> 100: healed 20.000000 ---> hp = 100.000000");
    EXPECT_EQ(f->numbers, std::vector<float>{5.0f});

    f->level = 1;
    f->dead = 1;
    f->heal(10.0f);
    f->addMana(10.0f);
    f->addExperience(1000.0f);
    EXPECT_EQ(h.lines().size(), lines + 1);
    EXPECT_FLOAT_EQ(f->mp, 0.0f + 3.0f * frameStep());
    EXPECT_EQ(f->level, 1);
    f->dead = 0;
}

TEST_F(FighterHealthTest, ExperienceAndLevels) {
    RecordingFighter* f = fighter();
    f->skillPointsPerLevel = 1;
    f->addExperience(250.0f);
    EXPECT_EQ(f->level, 2);
    EXPECT_FLOAT_EQ(f->experience, 150.0f);
    EXPECT_FLOAT_EQ(f->getExperienceToNextLevel(), 200.0f);
    EXPECT_EQ(f->skillPoints, 1);
    EXPECT_EQ(h.lines().back(), ">> 100: +250.000000 xp, experience = 0.000000");

    f->skillPointsPerLevel = 3;
    f->addExperience(500.0f);  // 650: 200 to level 3, 300 to level 4, 150 left
    EXPECT_EQ(f->level, 4);
    EXPECT_FLOAT_EQ(f->experience, 150.0f);
    EXPECT_EQ(f->skillPoints, 7);

    f->maxLevel = 5;
    f->addExperience(500.0f);
    EXPECT_EQ(f->level, 5);
    EXPECT_FLOAT_EQ(f->experience, 0.0f);
    f->addExperience(500.0f);
    EXPECT_FLOAT_EQ(f->experience, 0.0f);
    EXPECT_FLOAT_EQ(f->totalExperience, 1750.0f);

    // onKill pays the victim's value.
    RecordingFighter* victim = fighter();
    victim->experienceValue = 40.0f;
    RecordingFighter* killer = fighter();
    killer->onKill(victim);
    EXPECT_FLOAT_EQ(killer->experience, 40.0f);
}

TEST_F(FighterHealthTest, DamageOverTime) {
    RecordingFighter* f = fighter();
    f->immuneToDamageOverTime = 1;
    EXPECT_EQ(f->addDamageOverTime("burn", 2, 3.0f, 1.0f, 2.0f, 1.0f, nullptr), nullptr);
    EXPECT_FALSE(f->hasDamageOverTime(""));
    f->immuneToDamageOverTime = 0;

    // Positive amounts become damage; the record ticks in the fighter's time.
    f->setTimeScale(0.5f);
    HealthIncrement* burn = f->addDamageOverTime("burn", 2, 3.0f, 1.0f, -2.0f, 1.0f, nullptr);
    ASSERT_NE(burn, nullptr);
    EXPECT_FLOAT_EQ(burn->minAmount, -1.0f);
    EXPECT_FLOAT_EQ(burn->maxAmount, -2.0f);
    EXPECT_EQ(burn->damageType, 2);
    EXPECT_FLOAT_EQ(burn->timeScale, 0.5f);
    EXPECT_TRUE(f->hasDamageOverTime("burn"));
    EXPECT_TRUE(f->hasDamageOverTime(""));
    EXPECT_FALSE(f->hasDamageOverTime("poison"));
    EXPECT_NEAR(f->damageOverTimeLeft("burn"), 3.0f, 0.01f);  // in the record's own (game) time
    EXPECT_FLOAT_EQ(f->damageOverTimeLeft("poison"), 0.0f);
    // A healing record is no damage over time.
    f->addHealthIncrement("blessing", 1.0f, 1.0f, 1.0f, 5.0f);
    f->removeHealthIncrement("burn");
    EXPECT_FALSE(f->hasDamageOverTime(""));
    // The mix-in's timed damage over time counts too.
    f->startDamageOverTime(1.0f, 1.0f, 1.0f, 2.0f);
    EXPECT_TRUE(f->hasDamageOverTime("anything"));
    EXPECT_GT(f->damageOverTimeLeft("anything"), 0.0f);
}

TEST_F(FighterHealthTest, WeaponPoisonTicksEachSecondWithTheWeaponsDamageKind) {
    RecordingFighter* f = fighter();
    f->maxHp = f->hp = 1000.0f;
    GameWeapon* w = hitWeapon(0.0f);
    w->setDamageType(6);
    w->poisonTime = 3.0f;
    w->minPoisonDamage = 2.0f;
    w->maxPoisonDamage = 4.0f;
    w->poisonSlow = 0.4f;
    HealthIncrement* poison = f->applyWeaponPoisonAndSlow(w, 0.5f);
    ASSERT_NE(poison, nullptr);
    EXPECT_EQ(poison->name, "poison");
    EXPECT_FLOAT_EQ(f->slowFactor, 0.3f);  // (1 - 0.4) x 0.5
    EXPECT_FLOAT_EQ(f->slowTime, 3.0f);

    std::vector<int32_t> drawsPerTick;
    float last = f->hp;
    for (int frame = 0; frame < 100; ++frame) {
        const int32_t before = syncRandomDrawCount();
        h.step(1);
        if (f->hp != last) {
            const float tick = last - f->hp;
            EXPECT_GE(tick, 1.0f);
            EXPECT_LE(tick, 2.0f);
            drawsPerTick.push_back(syncRandomDrawCount() - before);
            last = f->hp;
        }
    }
    EXPECT_GE(drawsPerTick.size(), 2u);
    EXPECT_LE(drawsPerTick.size(), 3u);
    for (int32_t d : drawsPerTick) EXPECT_EQ(d, 1);
    ASSERT_FALSE(f->bleeds.empty());
    EXPECT_EQ(f->bleeds[0], 6);
    EXPECT_FALSE(f->hasDamageOverTime("poison"));
    w->destroy(false);
}

}  // namespace
}  // namespace keld
