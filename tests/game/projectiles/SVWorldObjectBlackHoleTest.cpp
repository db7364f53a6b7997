// The black hole at its checks: one table of targets and weapon values (the
// kill roll, the second roll and the draws each takes, a missing or broken
// kill chance falling through to the second roll), the units only, and the
// displacement immunity every combatant has after its construction and
// after it was sent back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/projectiles/SVWorldObjectTestKit.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandInCombatant;
using test::WorldObjectTest;

class SVWorldObjectBlackHoleTest : public WorldObjectTest {
protected:
    // A unit (sub-type 1) of team 2 with that maximum hp, full, at (x, z).
    StandInCombatant* unit(float maxHp, float x, float z) {
        StandInCombatant* c = standIn(2, x, z);
        c->setIntProperty("modelSubType", 1);
        c->hpStat = maxHp;
        c->syncStatProperties();
        c->changeFloat("hp", maxHp);
        return c;
    }
    // Radius 100, ten seconds; the roll's values go into its copy as they are.
    SVWorldObject* hole(float x, float power, float chance, float amount, float percent) {
        SVWeapon* w = weaponFor(creator);
        w->setStat("aoe", 200.0f);
        w->param1 = 10.0f;
        SVWorldObject* o = make(SVWorldObject::kBlackHole, w, x, 0.0f);
        GameWeapon* copy = o->sourceWeapon.get();
        copy->power = power;
        copy->chance = chance;
        copy->effectAmount = amount;
        copy->effectPercent = percent;
        return o;
    }
};

TEST_F(SVWorldObjectBlackHoleTest, KillRollThenSecondRollByTheTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    enum Outcome { Killed, SentBack, Untouched };
    struct Row {
        const char* name;
        float maxHp, power, chance, amount, percent;
        // The hole's own rolls.
        int draws;
        Outcome outcome;
    };
    const Row rows[] = {
        {"weak enough, a sure kill", 100, 500, 1, 1000, 0, 1, Killed},
        {"stronger than the power: never killed", 1000, 500, 1, 1000, 0, 1, SentBack},
        {"the kill chance used up by the hp", 100, 500, 1, 10, 0.2f, 1, SentBack},
        {"effectAmount 0: no kill roll", 100, 500, 1, 0, 0, 1, SentBack},
        {"effectAmount below 0: no kill roll", 100, 500, 1, -5, 0, 1, SentBack},
        {"a term that is no number: no kill roll", 100, 500, 1, 10, nan, 1, SentBack},
        {"an infinite term: no kill roll", 100, 500, 1, 10, inf, 1, SentBack},
        {"chance 0: nothing drawn", 100, 500, 0, 1000, 0, 0, Untouched},
    };
    // What the knockdown of a sent-back target draws itself.
    StandInCombatant* twin = unit(1000.0f, 0.0f, 150.0f);
    const int knockdownDraws =
        CombatHarness::syncDraws([&] { twin->knockdown(twin->x, twin->y, twin->z, 1.0f, 0.0f, -1.0f); });
    float x = -400.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        x += 300.0f;
        SVWorldObject* made = hole(x, row.power, row.chance, row.amount, row.percent);
        StandInCombatant* target = unit(row.maxHp, x + 40.0f, 0.0f);
        target->displacementImmunity = 0.0f;
        const Vector3 start = target->spawnPosition;
        const Reference alive(target);
        h.step(1);
        EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(1); }),
                  row.draws + (row.outcome == SentBack ? knockdownDraws : 0))
            << "the hole's rolls at the first check";
        switch (row.outcome) {
            case Killed:
                EXPECT_TRUE(target->dead);
                EXPECT_EQ(target->animateDeath, 0);
                EXPECT_EQ(target->removeAfterDeath, 0);
                break;
            case SentBack:
                EXPECT_FALSE(target->dead);
                EXPECT_TRUE(target->isStunned());
                break;
            case Untouched:
                EXPECT_FALSE(target->dead);
                EXPECT_FALSE(target->isStunned());
                break;
        }
        // Into the void above the hole over 0.4 s.
        h.step(int(0.3f * 60.0f));
        if (row.outcome != Untouched) {
            ASSERT_TRUE(alive.get());
            EXPECT_LT(target->scaleX, 0.9f);
            EXPECT_GT(target->y, 10.0f) << "drawn up";
        }
        h.step(int(0.2f * 60.0f));
        switch (row.outcome) {
            case Killed:
                EXPECT_FALSE(alive.get() && target->parent) << "gone with the last animation";
                break;
            case SentBack:
                ASSERT_TRUE(alive.get());
                EXPECT_NEAR(target->x, start.x, 1.0f) << "back where it started";
                EXPECT_NEAR(target->z, start.z, 1.0f);
                EXPECT_GT(target->displacementImmunity, 9.5f);
                EXPECT_TRUE(target->isStunned());
                break;
            case Untouched:
                ASSERT_TRUE(alive.get());
                EXPECT_FLOAT_EQ(target->scaleX, 1.0f);
                EXPECT_FLOAT_EQ(target->x, x + 40.0f);
                break;
        }
        made->expire();
        h.step(1);
    }
}

TEST_F(SVWorldObjectBlackHoleTest, HeroesAndFightersThatAreNoCombatantsAreLeftAlone) {
    hole(300.0f, 500, 1, 1000, 0);
    StandInCombatant* hero = standIn(2, 340.0f, 0.0f);
    hero->setIntProperty("modelSubType", 2);
    hero->displacementImmunity = 0.0f;
    Game3DModel* plain = h.FighterHarness::spawn(2, 260.0f, 0.0f);
    plain->setIntProperty("modelSubType", 1);
    EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(3); }), 0);
    EXPECT_FALSE(hero->isStunned());
    EXPECT_FLOAT_EQ(hero->x, 340.0f);
    EXPECT_FLOAT_EQ(plain->x, 260.0f);
}

TEST_F(SVWorldObjectBlackHoleTest, ACombatantIsImmuneForThreeSecondsAfterItsConstructionCountedByItsUpdate) {
    auto* fresh = new StandInCombatant(test::StandIn::Melee, "");
    EXPECT_FLOAT_EQ(fresh->displacementImmunity, 3.0f);
    EXPECT_TRUE(fresh->isDisplacementImmune());
    fresh->destroy(false);

    hole(300.0f, 500, 1, 1000, 0);
    StandInCombatant* target = unit(1000.0f, 340.0f, 0.0f);
    ASSERT_TRUE(target->isDisplacementImmune());
    // Checks at 0, 1 and 2 s of the hole find it immune.
    EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(2 * 60 + 2); }), 0);
    EXPECT_FALSE(target->isStunned());
    EXPECT_NEAR(target->displacementImmunity, 3.0f - (2 * 60 + 1) / 60.0f, 1e-3f);
    // By the check at 4 s it no longer is, and is sent back (0.4 s later).
    const Reference alive(target);
    EXPECT_GE(CombatHarness::syncDraws([&] { h.step(2 * 60 + 30); }), 1);
    ASSERT_TRUE(alive.get()) << "too strong to be killed";
    // Sent back: ten seconds, and the checks meanwhile leave it alone.
    EXPECT_GT(target->displacementImmunity, 8.5f);
    EXPECT_EQ(CombatHarness::syncDraws([&] { h.step(4 * 60); }), 0);
    EXPECT_GT(target->displacementImmunity, 5.0f);
}

TEST_F(SVWorldObjectBlackHoleTest, TheImmunityNeverCountsBelowZeroNorShrinksWhenGranted) {
    StandInCombatant* c = standIn(2, 0.0f, 100.0f);
    c->countDownDisplacementImmunity(5.0f);
    EXPECT_FLOAT_EQ(c->displacementImmunity, 0.0f);
    c->grantDisplacementImmunity(10.0f);
    c->grantDisplacementImmunity(3.0f);
    EXPECT_FLOAT_EQ(c->displacementImmunity, 10.0f);
    c->grantDisplacementImmunity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(c->displacementImmunity, 10.0f);
    c->reappear();
    EXPECT_FLOAT_EQ(c->displacementImmunity, 10.0f);
}

}  // namespace
}  // namespace keld
