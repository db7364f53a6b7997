// A weapon's hit on a fighter: the hit position, the area factor, the choice
// between knockdown, knockback and flinch, damage with its feedback, trace
// and checksum, statuses and retaliation, the HIT event, and the fixed order
// of synchronised draws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RecordingFighter.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/math/Random.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/fighters/Game3DAura.h"
#include "support/FighterHarness.h"
#include "support/RecordingFighterProjectile.h"

namespace keld {
namespace {

using test::FighterHarness;
using test::hitWeapon;
using test::RecordingFighter;

struct Hit {
    float damage, x, y, z;
};

// The HIT events it hears: damage, x, y, z.
class HitLog : public Object {
public:
    void onHit(Event* e) {
        auto* d = static_cast<DataEvent*>(e);
        events.push_back({d->getFloat("damage"), d->getFloat("x"), d->getFloat("y"), d->getFloat("z")});
    }
    std::vector<Hit> events;
};

class FighterHitTest : public ::testing::Test {
protected:
    ~FighterHitTest() override {
        for (GameWeapon* w : weapons) w->destroy(false);
    }
    RecordingFighter* fighter(int32_t team, float px, float pz) {
        auto* f = h.place(new RecordingFighter(), team, px, pz);
        f->endStun();
        f->maxHp = 1000.0f;
        f->hp = 1000.0f;
        return f;
    }
    GameWeapon* weapon(float damage, float force = 0.0f) {
        weapons.push_back(hitWeapon(damage, force));
        return weapons.back();
    }
    void listen(Game3DModel* f) { f->addEventListener(Game3DModel::HIT, SpecificFunctor(&log, &HitLog::onHit)); }
    FighterHarness h{7};
    std::vector<GameWeapon*> weapons;
    HitLog log;
    std::vector<Hit>& events = log.events;
};

TEST_F(FighterHitTest, TheHitPositionAndItsAreaFactor) {
    RecordingFighter* target = fighter(2, 0.0f, 0.0f);
    RecordingFighter* attacker = fighter(1, 30.0f, 40.0f);
    listen(target);
    GameWeapon* w = weapon(100.0f);
    // Falls off by half over 2000 units.
    w->range = 2000.0f;
    w->extraFloat1 = -0.5f;
    const float far = std::sqrt(2.0f) * 999.0f;
    const float inf = INFINITY;
    struct Case {
        Game3DModel* attacker;
        float px, py, pz;
        float ex, ey, ez, distance;
    } cases[] = {
        {nullptr, 999.0f, 999.0f, 999.0f, 999.0f, 999.0f, 999.0f, far},  // kept: no attacker
        {attacker, 999.0f, 999.0f, 999.0f, 30.0f, attacker->y, 40.0f, 50.0f},
        {attacker, 10.0f, 5.0f, 0.0f, 10.0f, 5.0f, 0.0f, 10.0f},
        {attacker, NAN, 1.0f, 1.0f, 30.0f, attacker->y, 40.0f, 50.0f},  // not a number: none
        {nullptr, inf, 0.0f, 0.0f, 999.0f, 999.0f, 999.0f, far},
    };
    for (const Case& c : cases) {
        events.clear();
        target->hp = 1000.0f;
        target->onHitByWeapon(w, c.attacker, c.px, c.py, c.pz);
        ASSERT_EQ(events.size(), 1u);
        const float f = 1.0f - 0.5f * c.distance / 2000.0f;
        EXPECT_NEAR(events[0].damage, 100.0f * f, 0.01f) << c.px;
        EXPECT_FLOAT_EQ(events[0].x, c.ex);
        EXPECT_FLOAT_EQ(events[0].y, c.ey);
        EXPECT_FLOAT_EQ(events[0].z, c.ez);
        EXPECT_NEAR(target->hp, 1000.0f - 100.0f * f, 0.01f);
    }
    // The attacker heard of its hits, with the hp taken.
    ASSERT_EQ(attacker->hitsLanded.size(), 3u);
    EXPECT_EQ(attacker->hitsLanded[0].victim, target);
    EXPECT_NEAR(attacker->hitsLanded[0].damage, 100.0f * (1.0f - 0.5f * 50.0f / 2000.0f), 0.01f);
}

TEST_F(FighterHitTest, ForceDecidesBetweenKnockdownKnockbackAndFlinch) {
    struct Case {
        float force, weight, knockdownForce;
        int32_t state;
    } cases[] = {
        {150.0f, 200.0f, 110.0f, Game3DModel::ACTION_HIT_REACTION},  // weight takes it all
        {150.0f, -1.0f, 110.0f, Game3DModel::ACTION_HIT_REACTION},   // never knocked
        {150.0f, 0.0f, 110.0f, Game3DModel::ACTION_KNOCKED_DOWN},
        {110.0f, 0.0f, 110.0f, Game3DModel::ACTION_KNOCKED_BACK},
        {150.0f, 0.0f, -1.0f, Game3DModel::ACTION_KNOCKED_BACK},
        {150.0f, 40.0f, 110.0f, Game3DModel::ACTION_KNOCKED_BACK},  // 110 left
    };
    for (const Case& c : cases) {
        RecordingFighter* target = fighter(2, 0.0f, 0.0f);
        target->weight = c.weight;
        target->knockdownForce = c.knockdownForce;
        target->onHitByWeapon(weapon(5.0f, c.force), nullptr, -10.0f, 0.0f, 0.0f);
        EXPECT_EQ(target->actionState, c.state) << c.force << " " << c.weight << " " << c.knockdownForce;
        EXPECT_FLOAT_EQ(target->hp, 995.0f);
        target->destroy(false);
    }
}

TEST_F(FighterHitTest, ReduceForceByWeight) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    struct Case {
        float weight, force, left;
    } cases[] = {{0.0f, 150.0f, 150.0f}, {200.0f, 150.0f, 0.0f}, {-1.0f, 150.0f, 0.0f}, {40.5f, 150.25f, 109.75f}};
    for (const Case& c : cases) {
        f->weight = c.weight;
        EXPECT_FLOAT_EQ(f->reduceForce(c.force), c.left) << c.weight;
    }
}

TEST_F(FighterHitTest, WhileRecoveringASecondHitOnlyFlinchesAndStillHurts) {
    RecordingFighter* target = fighter(2, 0.0f, 0.0f);
    GameWeapon* w = weapon(10.0f, 60.0f);
    target->onHitByWeapon(w, nullptr, -10.0f, 0.0f, 0.0f);
    EXPECT_EQ(target->actionState, Game3DModel::ACTION_KNOCKED_BACK);
    EXPECT_GT(target->hitRecoveryTime, 0.0f);
    const float x = target->x;
    // The same update: the knock animation owns the body, nothing flinches.
    target->onHitByWeapon(w, nullptr, -10.0f, 0.0f, 0.0f);
    EXPECT_EQ(target->actionState, Game3DModel::ACTION_KNOCKED_BACK);
    EXPECT_FLOAT_EQ(target->hp, 980.0f);
    // Back in a state animation but still recovering: a flinch, no knock.
    target->setActionState(Game3DModel::ACTION_NORMAL);
    target->updateAnimationState(true);
    target->onHitByWeapon(w, nullptr, -10.0f, 0.0f, 0.0f);
    EXPECT_EQ(target->actionState, Game3DModel::ACTION_HIT_REACTION);
    EXPECT_FLOAT_EQ(target->hp, 970.0f);
    EXPECT_FLOAT_EQ(target->x, x);
}

TEST_F(FighterHitTest, FlinchNeedsAStateAnimationAndStandingStillWhenAsked) {
    struct Case {
        bool stateAnimation;
        int32_t state;
        bool moving, whileMoving;
        float chance;
        bool flinches;
    } cases[] = {
        {true, Game3DModel::ACTION_NORMAL, false, true, 1.0f, true},
        {false, Game3DModel::ACTION_NORMAL, false, true, 1.0f, false},  // a one-shot owns the body
        {false, Game3DModel::ACTION_HIT_REACTION, false, true, 1.0f, true},
        {true, Game3DModel::ACTION_NORMAL, true, false, 1.0f, false},
        {true, Game3DModel::ACTION_NORMAL, true, true, 1.0f, true},
        {true, Game3DModel::ACTION_NORMAL, false, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        RecordingFighter* f = fighter(1, 0.0f, 0.0f);
        f->updateAnimationState(true);
        f->stateAnimationActive = c.stateAnimation ? 1 : 0;
        f->actionState = c.state;
        f->moving = c.moving ? 1 : 0;
        f->hitAnimationWhileMoving = c.whileMoving ? 1 : 0;
        f->hitAnimationChance = c.chance;
        f->flinch();
        const bool hitPlays = f->currentAnimationName().rfind("hit", 0) == 0;
        EXPECT_EQ(hitPlays, c.flinches) << int(&c - cases);
        EXPECT_EQ(f->actionState, c.flinches ? Game3DModel::ACTION_HIT_REACTION : c.state) << int(&c - cases);
        f->destroy(false);
    }
}

// Synchronised draws of each operation, counted around it.
TEST_F(FighterHitTest, DrawsOfEachOperation) {
    RecordingFighter* target = fighter(2, 0.0f, 0.0f);
    target->hitAnimationChance = 0.0f;  // no flinch draws unless asked
    GameWeapon* plain = weapon(10.0f);
    GameWeapon* ranged = weapon(10.0f);
    ranged->maxDamage = 20.0f;
    GameWeapon* critical = weapon(10.0f);
    critical->maxDamage = 20.0f;
    critical->critical = true;
    critical->minCritical = 1.0f;
    critical->maxCritical = 2.0f;
    GameWeapon* pushing = weapon(10.0f, 60.0f);
    struct Case {
        const char* what;
        std::function<void()> run;
        int32_t draws;
    } cases[] = {
        // min = max: a draw all the same; three status draws even at chance 0.
        {"fixed damage", [&] { target->onHitByWeapon(plain, nullptr, 1.0f, 0.0f, 0.0f); }, 4},
        {"ranged damage", [&] { target->onHitByWeapon(ranged, nullptr, 1.0f, 0.0f, 0.0f); }, 4},
        {"critical", [&] { target->onHitByWeapon(critical, nullptr, 1.0f, 0.0f, 0.0f); }, 5},
        {"flinch with a variant",
         [&] {
             target->hitAnimationChance = 0.5f;
             target->updateAnimationState(true);
             target->onHitByWeapon(plain, nullptr, 1.0f, 0.0f, 0.0f);
             target->hitAnimationChance = 0.0f;
         },
         -1},  // 4 + chance (+ variant when it passed): checked below
        {"knock from a point", [&] {
             target->hitRecoveryTime = 0.0f;
             target->onHitByWeapon(pushing, nullptr, target->x - 10.0f, 0.0f, target->z);
         }, 5},
        {"knock from its own spot", [&] {
             target->hitRecoveryTime = 0.0f;
             target->onHitByWeapon(pushing, nullptr, target->x, 0.0f, target->z);
         }, 6},
        {"heal", [&] { target->heal(5.0f); }, 0},
        {"take damage", [&] { target->takeDamage(0, 5.0f, 0.0f); }, 0},
        {"reduce force", [&] { target->reduceForce(50.0f); }, 0},
    };
    for (const Case& c : cases) {
        const int32_t before = syncRandomDrawCount();
        c.run();
        const int32_t draws = syncRandomDrawCount() - before;
        if (c.draws >= 0) {
            EXPECT_EQ(draws, c.draws) << c.what;
        } else {
            EXPECT_TRUE(draws == 5 || draws == 6) << c.what << " " << draws;
            EXPECT_EQ(draws == 6, target->actionState == Game3DModel::ACTION_HIT_REACTION);
        }
    }
}

TEST_F(FighterHitTest, TakeDamageTracesAndChecksumsOnlyWhatWasApplied) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->hp = f->maxHp = 1000000.0f;
    struct Case {
        float amount, reduction;
        bool applied;
        int64_t checksum;
        const char* line;
    } cases[] = {
        {0.0f, 0.0f, false, 0, nullptr},
        {5.0f, 10.0f, false, 0, nullptr},  // fully absorbed
        {12.345678f, 0.0f, true, 1234567, ">> 100: take 12.345678 damage"},
        {50000.0f, 0.0f, true, 2147483647, ">> 100: take 50000.000000 damage"},  // saturates
    };
    for (const Case& c : cases) {
        f->damageReductionAmount = c.reduction;
        f->numbers.clear();
        f->bleeds.clear();
        const size_t lines = h.lines().size();
        const int32_t before = lockstepChecksum();
        EXPECT_EQ(f->takeDamage(4, c.amount, 0.0f), c.applied) << c.amount;
        EXPECT_EQ(uint32_t(lockstepChecksum()) - uint32_t(before), uint32_t(c.checksum)) << c.amount;
        if (!c.applied) {
            EXPECT_EQ(h.lines().size(), lines);
            EXPECT_TRUE(f->numbers.empty());
            EXPECT_TRUE(f->bleeds.empty());
            continue;
        }
        ASSERT_EQ(h.lines().size(), lines + 1);
        EXPECT_EQ(h.lines().back(), c.line);
        ASSERT_EQ(f->numbers.size(), 1u);
        EXPECT_FLOAT_EQ(f->numbers[0], -c.amount);
        EXPECT_EQ(f->bleeds, std::vector<int32_t>{4});
    }
    // No number while the behaviours are paused, or when switched off.
    GameBehaviorRegistry::pauseAll();
    f->numbers.clear();
    f->takeDamage(0, 1.0f, 0.0f);
    GameBehaviorRegistry::resumeAll();
    f->showDamageNumbers = 0;
    f->takeDamage(0, 1.0f, 0.0f);
    EXPECT_TRUE(f->numbers.empty());
}

TEST_F(FighterHitTest, AnAurasWeaponWithoutForceNeitherFlinchesNorSparks) {
    RecordingFighter* target = fighter(2, 0.0f, 0.0f);
    target->updateAnimationState(true);
    GameWeapon* w = hitWeapon(10.0f);
    Game3DAura aura;
    aura.setWeapon(w);
    EXPECT_EQ(w->useKind, GameWeapon::kAuraWeapon);
    target->onHitByWeapon(w, nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(target->actionState, Game3DModel::ACTION_NORMAL);
    EXPECT_EQ(target->stateAnimationActive, 1);
    EXPECT_TRUE(target->sparks.empty());
    EXPECT_FLOAT_EQ(target->hp, 990.0f);
    // A plain weapon sparks and flinches.
    GameWeapon* plain = weapon(10.0f);
    target->onHitByWeapon(plain, nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(target->sparks, std::vector<GameWeapon*>{plain});
    EXPECT_EQ(target->actionState, Game3DModel::ACTION_HIT_REACTION);
    // Setting the held weapon again keeps it; the aura's end releases it.
    aura.setWeapon(w);
    EXPECT_FALSE(w->isReleased());
}

TEST_F(FighterHitTest, StatusesAndRetaliationOnlyWhileAlive) {
    RecordingFighter* attacker = fighter(1, 30.0f, 0.0f);
    GameWeapon* w = weapon(10.0f);
    w->setName("axe");
    w->stunChance = 1.0f;
    w->stunTime = 2.0f;
    w->poisonChance = 1.0f;
    w->poisonTime = 3.0f;
    w->minPoisonDamage = 1.0f;
    w->maxPoisonDamage = 1.0f;
    w->moveModifierChance = 1.0f;
    w->moveModifierTime = 4.0f;
    w->moveModifier = 0.5f;
    w->minDamage = 5.0f;
    w->maxDamage = 6.0f;

    RecordingFighter* alive = fighter(2, 0.0f, 0.0f);
    alive->movement->guarding = 1;
    alive->movement->chaseRange = 1000.0f;
    listen(alive);
    alive->onHitByWeapon(w, attacker, 999.0f, 999.0f, 999.0f);
    EXPECT_FLOAT_EQ(alive->stunTime, 2.0f);
    EXPECT_TRUE(alive->hasDamageOverTime("poison"));
    EXPECT_FLOAT_EQ(alive->slowFactor, 0.5f);
    EXPECT_EQ(alive->lastAttacker.get(), attacker);
    EXPECT_EQ(alive->target, attacker);
    EXPECT_EQ(h.lines().back(), ">> 0: 101 hit by 100 with axe (5.000000 - 6.000000, force = 0.000000)");

    RecordingFighter* dying = fighter(2, 0.0f, 10.0f);
    dying->movement->guarding = 1;
    dying->movement->chaseRange = 1000.0f;
    dying->hp = 3.0f;
    listen(dying);
    events.clear();
    dying->onHitByWeapon(w, attacker, 999.0f, 999.0f, 999.0f);
    EXPECT_EQ(dying->dead, 1);
    EXPECT_FLOAT_EQ(dying->stunTime, 0.0f);
    EXPECT_FALSE(dying->hasDamageOverTime("poison"));
    EXPECT_FLOAT_EQ(dying->slowFactor, 1.0f);
    EXPECT_EQ(dying->target, nullptr);
    ASSERT_EQ(events.size(), 1u);  // still dispatched
    EXPECT_EQ(h.lines().back(), ">> 0: 102 hit by 100 with axe (5.000000 - 6.000000, force = 0.000000)");

    // Dead now: ignored entirely.
    const size_t lines = h.lines().size();
    dying->onHitByWeapon(w, attacker, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(h.lines().size(), lines);
}

TEST_F(FighterHitTest, IgnoredHitsAndProjectiles) {
    RecordingFighter* target = fighter(2, 0.0f, 0.0f);
    RecordingFighter* archer = fighter(1, 0.0f, 50.0f);
    listen(target);
    GameWeapon* bow = weapon(7.0f);
    const int32_t draws = syncRandomDrawCount();
    target->onHitByWeapon(nullptr, archer, 0.0f, 0.0f, 0.0f);
    test::RecordingFighterProjectile shot;
    shot.shooter = archer;
    target->onHitByProjectile(&shot);  // no weapon
    target->onHitByProjectile(nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(syncRandomDrawCount(), draws);

    shot.weapon = bow;
    shot.x = 3.0f, shot.y = 4.0f, shot.z = 5.0f;
    target->onHitByProjectile(&shot);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].x, 3.0f);
    EXPECT_FLOAT_EQ(events[0].z, 5.0f);
    EXPECT_EQ(target->lastAttacker.get(), archer);
    EXPECT_FLOAT_EQ(target->hp, 993.0f);

    // Outside the world: nothing.
    target->removeFromParent();
    target->onHitByProjectile(&shot);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(target->hp, 993.0f);
    h.world().addChild(target);
}

}  // namespace
}  // namespace keld
