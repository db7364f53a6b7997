// The fighter's attack: its counters and events over the stages, the melee
// hit test with its wider retry, the charge attack's hold, the projectile
// launch by kind (fan offsets, ballistic speed, lob arc, shot at the first of
// the cone, point-blank hits) with and without a projectile factory, aimed
// attacks resolved only when action 115 executes, and interrupts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/core/math/Vector.h"
#include "engine/scene/Camera.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/FighterHarness.h"
#include "support/RecordingFighterProjectile.h"

namespace keld {
namespace {

using test::FighterHarness;
using test::RecordingProjectileFactory;

// Records the hits it takes through both slots.
class StrikeTarget : public Game3DModel {
public:
    StrikeTarget() : Game3DModel("", 0) {}
    void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float, float, float) override {
        weaponHits.push_back(weapon);
        if (onHit) onHit();
    }
    std::function<void()> onHit;
    void onHitByProjectile(IFighterProjectile* projectile) override { projectileHits.push_back(projectile); }
    std::vector<GameWeapon*> weaponHits;
    std::vector<IFighterProjectile*> projectileHits;
};

struct EndedProbe : ReferenceObject {
    void onEvent(Event*) { seen.push_back(fighter->attackingWeapon); }
    Game3DModel* fighter = nullptr;
    std::vector<GameWeapon*> seen;
};

class FighterAttackTest : public ::testing::Test {
protected:
    FighterAttackTest() {
        self = h.spawn(1, 0.0f, 0.0f, "");
        self->radius = 10.0f;
        self->endStun();
        forward = self->getForwardVector();
    }
    // An enemy at distance d from the fighter, `turn` degrees off its facing.
    StrikeTarget* enemy(float d, float turn = 0.0f, float r = 5.0f) {
        Vector3 at = forward;
        rotateAboutY(at, turn);
        auto* t = h.place(new StrikeTarget(), 2, at.x * d, at.z * d);
        t->radius = r;
        t->endStun();
        return t;
    }
    GameWeapon* shooter(int32_t kind, float shots = 1.0f) {
        auto* w = new Game3DWeapon();
        w->projectileRef = 1;
        w->projectileType = kind;
        w->numProjectiles = shots;
        self->addWeapon(w, false);
        return w;
    }
    // Yaw of the direction from the fighter's facing, degrees.
    float yawOff(const Vector3& d) const {
        const float a = std::atan2(d.x, d.z) - std::atan2(forward.x, forward.z);
        float deg = a * 180.0f / 3.14159265f;
        while (deg > 180.0f) deg -= 360.0f;
        while (deg < -180.0f) deg += 360.0f;
        return deg;
    }
    FighterHarness h{31};
    Game3DModel* self = nullptr;
    Vector3 forward{};
};

TEST_F(FighterAttackTest, TheCountersNeverGoBelowZeroAndTheEndedEventNamesTheWeapon) {
    auto* rooted = new Game3DWeapon();
    auto* charged = new Game3DWeapon();
    charged->charging = true;
    self->addWeapon(rooted, false);
    self->addWeapon(charged, false);
    EndedProbe probe;
    probe.fighter = self;
    self->addEventListener(Game3DModel::ATTACK_ENDED, SpecificFunctor(&probe, &EndedProbe::onEvent));

    self->onAttackStarted(rooted);
    self->onAttackStarted(charged);
    EXPECT_EQ(self->attackCount, 2);
    EXPECT_EQ(self->rootingAttackCount, 1);
    EXPECT_EQ(self->attackingWeapon, charged);
    EXPECT_EQ(self->actionState, Game3DModel::ACTION_NORMAL);
    self->finishAttack(rooted);
    EXPECT_EQ(self->attackingWeapon, charged);  // still attacking: put back
    EXPECT_EQ(self->rootingAttackCount, 0);
    self->finishAttack(charged);
    self->finishAttack(charged);
    EXPECT_EQ(self->attackCount, 0);
    EXPECT_EQ(self->rootingAttackCount, 0);
    EXPECT_EQ(self->attackingWeapon, nullptr);
    EXPECT_EQ(probe.seen, (std::vector<GameWeapon*>{rooted, charged, charged}));
    self->removeEventListenersOf(&probe);
}

TEST_F(FighterAttackTest, AHeldWeaponCountsEachRepeatAndEndsIdle) {
    auto* w = new Game3DWeapon();
    w->continuousUse = true;
    w->setStartDelay(0.1f);
    w->finishFollowsEffects = false;
    self->addWeapon(w, false);
    int most = 0;
    for (int i = 0; i < 12; ++i) {
        w->use();
        h.step(1);
        most = std::max(most, self->attackCount);
    }
    // Each repeat starts and finishes at once: one attack at a time.
    EXPECT_EQ(most, 1);
    h.step(10);
    EXPECT_EQ(self->attackCount, 0);
    EXPECT_EQ(self->rootingAttackCount, 0);
}

TEST_F(FighterAttackTest, ADeadFighterMakesNoEffect) {
    StrikeTarget* t = enemy(20.0f);
    auto* w = new Game3DWeapon();
    w->setConeStrike(90.0f, 1.0f);
    self->addWeapon(w, false);
    self->dead = 1;
    const size_t lines = h.lines().size();
    const int32_t sum = h.turns().checksum();
    self->attackEffect(w);
    EXPECT_EQ(h.lines().size(), lines);
    EXPECT_EQ(h.turns().checksum(), sum);
    EXPECT_TRUE(t->weaponHits.empty());
    self->dead = 0;
    self->attackEffect(w);
    EXPECT_EQ(t->weaponHits.size(), 1u);
}

TEST_F(FighterAttackTest, AStrikeHitsEveryoneItFoundThoughAReactionStrikesAgain) {
    StrikeTarget* first = enemy(30.0f, -5.0f);
    StrikeTarget* second = enemy(30.0f, 5.0f);
    auto* w = new Game3DWeapon();
    w->setConeStrike(120.0f, 1.0f);
    w->range = 100.0f;
    self->addWeapon(w, false);
    // The first hit turns the fighter away and strikes again: the nested
    // strike finds nobody and empties hitModels.
    bool struckAgain = false;
    first->onHit = [&] {
        if (struckAgain) return;
        struckAgain = true;
        self->setRotation(0.0f, self->rotationY + 180.0f, 0.0f);
        EXPECT_FALSE(self->hitTargetsInCone(w, nullptr, true));
    };
    EXPECT_TRUE(self->hitTargetsInCone(w, nullptr, true));
    EXPECT_EQ(first->weaponHits.size(), 1u);
    EXPECT_EQ(second->weaponHits.size(), 1u);
}

TEST_F(FighterAttackTest, APlayersFighterAmongFriendlyTargetsStrikesEveryTargetableTeamedFighter) {
    auto* ally = h.place(new StrikeTarget(), 1, forward.x * 25.0f, forward.z * 25.0f);
    auto* loner = h.place(new StrikeTarget(), Game3DModel::NO_TEAM, forward.x * 30.0f, forward.z * 30.0f);
    auto* hidden = h.place(new StrikeTarget(), 2, forward.x * 35.0f, forward.z * 35.0f);
    hidden->setTargetable(0);
    StrikeTarget* foe = enemy(40.0f);
    auto* w = new Game3DWeapon();
    w->setConeStrike(60.0f, 1.0f);
    w->range = 100.0f;
    self->addWeapon(w, false);
    DataCollection* everyone = Game3DModel::models;
    struct Row {
        bool player;
        DataCollection* friendly;
        bool allyHit;
    };
    for (const Row& row : {Row{true, everyone, true}, Row{false, everyone, false}, Row{true, nullptr, false}}) {
        self->playerControlled = row.player ? 1 : 0;
        h.world().friendly = row.friendly;
        for (StrikeTarget* t : {ally, loner, hidden, foe}) t->weaponHits.clear();
        self->attackEffect(w);
        EXPECT_EQ(ally->weaponHits.size(), row.allyHit ? 1u : 0u);
        EXPECT_EQ(foe->weaponHits.size(), 1u);
        EXPECT_TRUE(loner->weaponHits.empty());
        EXPECT_TRUE(hidden->weaponHits.empty());
        EXPECT_EQ(std::count(self->hitModels.begin(), self->hitModels.end(), self), 0);
    }
    h.world().friendly = nullptr;
}

TEST_F(FighterAttackTest, AMeleeTestThatMissesRetriesOnceWiderAndPutsTheWeaponBack) {
    // Past the weapon's own reach and arc, inside 2 x radius and 90 degrees.
    StrikeTarget* t = enemy(25.0f, 30.0f);
    GameWeapon* w = shooter(810);
    w->maxRange = 5.0f;
    w->effectArc = 30.0f;
    self->retryHitWithWiderReach = 0;
    self->attackEffect(w);
    EXPECT_TRUE(t->weaponHits.empty());
    self->retryHitWithWiderReach = 1;
    self->attackEffect(w);
    EXPECT_EQ(t->weaponHits.size(), 1u);
    EXPECT_EQ(w->maxRange, 5.0f);
    EXPECT_EQ(w->effectArc, 30.0f);
    EXPECT_EQ(self->lastAttackHit, 1);
    // Farther than the wider reach: still nothing.
    StrikeTarget* far = enemy(60.0f, -10.0f);
    self->attackEffect(w);
    EXPECT_TRUE(far->weaponHits.empty());
}

TEST_F(FighterAttackTest, AChargeAttackHoldsTheFighterAndStopsItsTurning) {
    auto* w = new Game3DWeapon();
    w->useKind = GameWeapon::kChargeAttack;
    w->setStartDelay(0.3f);
    w->finishDelay = 0.5f;
    self->addWeapon(w, false);
    self->interruptOutOfRange = 1;
    self->startAttackDelay(w);
    EXPECT_TRUE(w->charging);
    EXPECT_FALSE(w->showShotEffect);
    EXPECT_EQ(self->interruptOutOfRange, 0);
    EXPECT_EQ(self->holdCount, 1);
    EXPECT_EQ(self->movement->turningEnabled, 0);
    EXPECT_EQ(self->attackCount, 1);
    EXPECT_EQ(self->rootingAttackCount, 0);  // charging: not rooted
    h.step(23);                              // 0.77 s
    EXPECT_EQ(self->holdCount, 1);
    EXPECT_EQ(self->movement->turningEnabled, 0);
    h.step(2);
    EXPECT_EQ(self->holdCount, 0);
    EXPECT_EQ(self->movement->turningEnabled, 1);
}

TEST_F(FighterAttackTest, AChargeEffectRushesItsReachAndShoots) {
    RecordingProjectileFactory made;
    auto* w = new Game3DWeapon();
    w->useKind = GameWeapon::kChargeAttack;
    w->range = 60.0f;
    w->setEffectDelay(0.1f);
    w->finishDelay = 0.5f;
    self->addWeapon(w, false);
    self->attackEffect(w);
    EXPECT_EQ(made.shots.size(), 1u);  // launched whatever its projectile
    h.step(6);                         // 0.2 s of the 0.4 s rush
    const float halfway = self->x * forward.x + self->z * forward.z;
    EXPECT_GT(halfway, 10.0f);
    EXPECT_LT(halfway, 59.0f);
    h.step(8);
    EXPECT_NEAR(self->x, forward.x * 60.0f, 0.01f);
    EXPECT_NEAR(self->z, forward.z * 60.0f, 0.01f);
}

TEST_F(FighterAttackTest, AFanOfShotsLeavesAtFifteenDegreeSteps) {
    struct Row {
        float shots;
        std::vector<float> yaws;
    };
    const Row rows[] = {{3.0f, {0.0f, -15.0f, 15.0f}}, {5.0f, {0.0f, -15.0f, 15.0f, -30.0f, 30.0f}}, {1.9f, {0.0f}}};
    for (const Row& row : rows) {
        RecordingProjectileFactory made;
        GameWeapon* w = shooter(801, row.shots);
        IFighterProjectile* last = self->fireProjectile(w);
        ASSERT_EQ(made.shots.size(), row.yaws.size());
        EXPECT_EQ(last, made.shots.back());
        for (size_t i = 0; i < row.yaws.size(); ++i) {
            const test::RecordingFighterProjectile* p = made.shots[i];
            EXPECT_NEAR(yawOff(p->direction), row.yaws[i], 0.01f) << row.shots << " shots, shot " << i;
            EXPECT_EQ(p->launch, "direction");
            EXPECT_EQ(p->calls.front(), "speedAndRadius");
            EXPECT_EQ(p->calls.back(), "world");
            EXPECT_EQ(p->speed, 5.0f);
            EXPECT_EQ(p->radius, 12.0f);
            const float trail[7] = {10, 4, 8, 0, -1, -1, -1};
            for (int k = 0; k < 7; ++k) EXPECT_EQ(p->trail[k], trail[k]);
            EXPECT_EQ(made.made[i].shooter, self);
            EXPECT_EQ(made.made[i].weapon, w);
        }
        self->removeWeapon(w);
        w->destroy(false);
    }
}

TEST_F(FighterAttackTest, ASingleStraightShotAimsAtTheTargetsCentre) {
    StrikeTarget* t = enemy(50.0f, 30.0f);
    t->centerOffset[1] = 8.0f;
    self->setTarget(t);
    RecordingProjectileFactory made;
    GameWeapon* w = shooter(801);
    self->fireProjectile(w);
    ASSERT_EQ(made.shots.size(), 1u);
    const Vector3 m = made.made[0].muzzle;
    const Vector3 c = t->getCenterPosition();
    const Vector3 d = made.shots[0]->direction;
    const float len = distance3D(m, c);
    EXPECT_NEAR(d.x, (c.x - m.x) / len, 1e-4f);
    EXPECT_NEAR(d.y, (c.y - m.y) / len, 1e-4f);
    EXPECT_NEAR(d.z, (c.z - m.z) / len, 1e-4f);
    // The muzzle without a dummy: the centre, 12 ahead.
    EXPECT_NEAR(m.x, forward.x * 12.0f, 1e-4f);
    EXPECT_NEAR(m.z, forward.z * 12.0f, 1e-4f);
}

TEST_F(FighterAttackTest, ABallisticShotTakesItsSpeedFromTheRangeOnceAndForGood) {
    RecordingProjectileFactory made;
    GameWeapon* w = shooter(805);
    w->range = 100.0f;
    self->fireProjectile(w);
    EXPECT_EQ(w->projectileSpeed, 4.0f);
    self->fireProjectile(w);
    EXPECT_EQ(w->projectileSpeed, 4.0f);
    ASSERT_EQ(made.shots.size(), 2u);
    for (const test::RecordingFighterProjectile* p : made.shots) {
        EXPECT_EQ(p->launchSpeed, 4.0f);
        EXPECT_EQ(p->offsetName, "gravity");
        EXPECT_NEAR(p->offset.y, -0.01f, 1e-7f);
        EXPECT_GT(p->direction.y, 0.0f);  // raised
    }
    // The first shot adds its new speed to the pitch: steeper than the second.
    EXPECT_GT(made.shots[0]->direction.y, made.shots[1]->direction.y);
    EXPECT_NEAR(std::asin(made.shots[1]->direction.y) * 180.0f / 3.14159265f, 5.0f, 0.01f);
}

TEST_F(FighterAttackTest, ALobbedShotArcsByItsDistanceOverTheRange) {
    RecordingProjectileFactory made;
    GameWeapon* w = shooter(802);
    w->range = 100.0f;
    w->projectileSpeed = 2.0f;
    // The aim on the ground, 50 from the muzzle.
    const Vector3 c = self->getCenterPosition();
    const Vector3 m{c.x + forward.x * 12.0f, c.y, c.z + forward.z * 12.0f};
    const float ground = std::sqrt(50.0f * 50.0f - m.y * m.y);
    h.world().hasAimPoint = true;
    h.world().aimPoint = {m.x + forward.x * ground, 500.0f, m.z + forward.z * ground};
    self->fireProjectile(w);
    ASSERT_EQ(made.shots.size(), 1u);
    const test::RecordingFighterProjectile* p = made.shots[0];
    EXPECT_EQ(p->launch, "arc");
    EXPECT_NEAR(p->aim.y, 0.0f, 1e-4f);  // the ground's height under the aim
    EXPECT_NEAR(p->apexHeight, m.y + 66.0f, 1e-3f);
    EXPECT_NEAR(p->flightSeconds, 0.685f * 2.0f, 1e-4f);
}

TEST_F(FighterAttackTest, AShotAtTheConeTakesItsFirstFighterElseFliesStraight) {
    RecordingProjectileFactory made;
    GameWeapon* w = shooter(809);
    w->range = 200.0f;
    w->effectArc = 40.0f;
    self->retryHitWithWiderReach = 0;
    self->fireProjectile(w);
    ASSERT_EQ(made.shots.size(), 1u);
    EXPECT_EQ(made.shots[0]->launch, "direction");
    EXPECT_NEAR(yawOff(made.shots[0]->direction), 0.0f, 0.01f);

    StrikeTarget* t = enemy(120.0f, 5.0f);
    t->centerOffset[1] = 6.0f;
    self->fireProjectile(w);
    ASSERT_EQ(made.shots.size(), 2u);
    EXPECT_EQ(made.shots[1]->launch, "target");
    EXPECT_EQ(made.shots[1]->launchTarget, t);
    EXPECT_EQ(made.shots[1]->aim.y, 6.0f);
}

TEST_F(FighterAttackTest, APointBlankEnemyIsHitAtOnceThroughTheProjectileSlot) {
    RecordingProjectileFactory made;
    StrikeTarget* close = enemy(20.0f, 10.0f);
    StrikeTarget* away = enemy(80.0f);
    GameWeapon* w = shooter(801);
    self->retryHitWithWiderReach = 0;
    self->fireProjectile(w);
    EXPECT_TRUE(close->projectileHits.empty());
    self->retryHitWithWiderReach = 1;
    const float reach = w->maxRange, arc = w->effectArc;
    self->fireProjectile(w);
    ASSERT_EQ(made.shots.size(), 2u);
    ASSERT_EQ(close->projectileHits.size(), 1u);
    EXPECT_EQ(close->projectileHits[0], made.shots[1]);
    EXPECT_EQ(made.shots[1]->hitPointsOn, std::vector<Game3DModel*>{close});
    EXPECT_TRUE(away->projectileHits.empty());
    EXPECT_EQ(w->maxRange, reach);
    EXPECT_EQ(w->effectArc, arc);
}

TEST_F(FighterAttackTest, WithoutAFactoryTheShotDrawsTheSameAndMakesNothing) {
    enemy(20.0f);  // a point-blank candidate: its hit chance is drawn too
    struct Row {
        int32_t kind;
        float shots;
        float spread;
    };
    const Row rows[] = {{801, 3.0f, 4.0f}, {802, 2.0f, 6.0f}, {805, 1.0f, 2.0f}};
    for (const Row& row : rows) {
        GameWeapon* w = shooter(row.kind, row.shots);
        w->spread = row.spread;
        w->range = 100.0f;
        w->coneHitChance = 0.5f;
        float next[2];
        for (int withFactory = 1; withFactory >= 0; --withFactory) {
            seedRandom(77);
            w->projectileSpeed = 1.0f;
            if (withFactory) {
                RecordingProjectileFactory made;
                EXPECT_NE(self->fireProjectile(w), nullptr);
                EXPECT_EQ(made.shots.size(), size_t(row.shots));
            } else {
                EXPECT_EQ(self->fireProjectile(w), nullptr);
            }
            next[withFactory] = randomFloat(0.0f, 1.0f);
        }
        EXPECT_EQ(next[0], next[1]) << "kind " << row.kind;
        self->removeWeapon(w);
        w->destroy(false);
    }
    // Out of the display tree: no shot, no draw.
    GameWeapon* w = shooter(801, 2.0f);
    w->spread = 3.0f;
    self->removeFromParent();
    seedRandom(5);
    RecordingProjectileFactory made;
    EXPECT_EQ(self->fireProjectile(w), nullptr);
    EXPECT_TRUE(made.shots.empty());
    const float after = randomFloat(0.0f, 1.0f);
    seedRandom(5);
    EXPECT_EQ(after, randomFloat(0.0f, 1.0f));
    h.world().addChild(self);
}

TEST_F(FighterAttackTest, InterruptingKeepsOrCancelsTheOtherWeaponsTimers) {
    for (bool keep : {true, false}) {
        auto* attacking = new Game3DWeapon();
        attacking->finishDelay = 2.0f;
        attacking->finishFollowsEffects = false;
        auto* other = new Game3DWeapon();
        other->setEffectDelay(1.0f);
        self->addWeapon(attacking, false);
        self->addWeapon(other, false);
        self->selectWeapon(other, false);
        ASSERT_TRUE(other->use());
        ASSERT_TRUE(attacking->use());
        ASSERT_EQ(self->attackingWeapon, attacking);
        ASSERT_GT(attacking->timeUntilFinish(), 0.0f);
        self->interruptAttack(keep);
        EXPECT_EQ(attacking->timeUntilFinish(), 0.0f);
        EXPECT_EQ(other->timeUntilEffect() > 0.0f, keep);
        EXPECT_EQ(self->attackCount, 0);
        EXPECT_EQ(self->attackingWeapon, nullptr);
        for (GameWeapon* w : std::vector<GameWeapon*>{attacking, other}) {
            self->removeWeapon(w);
            w->destroy(false);
        }
    }
}

// A weapon freed while its fighter holds it, at each stage of a use: the
// fighter lets go of it at once (no list, attack or selection keeps it) and
// goes on with its other weapon. Run under ASan: nothing reads freed memory.
TEST_F(FighterAttackTest, AWeaponFreedInItsFightersHandsIsLetGoAtEveryStage) {
    struct Stage {
        const char* name;
        bool used;
        int frames;  // after the use
        bool attacking;
    };
    // A start delay, the effect 0.2 s after the fire (frame 8) and the
    // finish 0.5 s after it (frame 17), at 60 frames a second.
    const Stage stages[] = {
        {"held", false, 0, false},          {"start delay", true, 1, true}, {"before the effect", true, 5, true},
        {"after the effect", true, 12, true}, {"finished", true, 30, false},
    };
    EndedProbe probe;
    probe.fighter = self;
    self->addEventListener(Game3DModel::ATTACK_ENDED, SpecificFunctor(&probe, &EndedProbe::onEvent));
    auto* spare = new Game3DWeapon();
    spare->typeId = 2;
    self->addWeapon(spare, false);
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.name);
        auto* w = new Game3DWeapon();
        w->setStartDelay(0.1f);
        w->setEffectDelay(0.2f);
        w->finishDelay = 0.5f;
        w->finishFollowsEffects = false;
        self->addWeapon(w, false);
        self->selectWeapon(w, false);
        auto* extra = new Game3DWeapon();
        self->addExtraWeapon(extra, false);
        if (s.used) ASSERT_TRUE(self->useWeapon());
        h.step(s.frames);
        ASSERT_EQ(self->attackingWeapon == w, s.attacking);
        ASSERT_EQ(w->timeUntilEffect() > 0.0f, s.frames == 5);
        ASSERT_EQ(w->timeUntilFinish() > 0.0f, s.frames == 5 || s.frames == 12);
        probe.seen.clear();
        w->destroy(false);
        extra->destroy(false);
        EXPECT_EQ(self->attackingWeapon, nullptr);
        EXPECT_EQ(self->attackCount, 0);
        EXPECT_EQ(self->rootingAttackCount, 0);
        EXPECT_EQ(self->weapons, std::vector<GameWeapon*>{spare});
        EXPECT_TRUE(self->extraWeapons.empty());
        EXPECT_EQ(self->currentWeapon, spare);
        EXPECT_EQ(self->selectedWeapon, spare);
        EXPECT_EQ(probe.seen.size(), s.attacking ? 1u : 0u) << "the attack ended once";
        h.step(40);
        self->interruptAttack(false);
        EXPECT_TRUE(self->useWeapon()) << "the other weapon serves";
        h.step(40);
    }
    self->removeEventListenersOf(&probe);
}

// The fighter and its weapon freed in either order, mid-attack.
TEST_F(FighterAttackTest, AFighterAndItsWeaponFreedInEitherOrderMidAttack) {
    for (bool weaponFirst : {true, false}) {
        SCOPED_TRACE(weaponFirst ? "weapon first" : "fighter first");
        Game3DModel* f = h.spawn(1, 50.0f, 0.0f, "");
        f->endStun();
        auto* w = new Game3DWeapon();
        w->setEffectDelay(0.2f);
        w->finishDelay = 0.5f;
        w->finishFollowsEffects = false;
        f->addWeapon(w, false);
        ASSERT_TRUE(f->useWeapon());
        h.step(3);
        ASSERT_EQ(f->attackingWeapon, w);
        if (weaponFirst) {
            w->destroy(false);
            EXPECT_EQ(f->attackingWeapon, nullptr);
            EXPECT_TRUE(f->weapons.empty());
            f->destroy(false);
        } else {
            Reference weapon(w);
            f->destroy(false);
            // Its weapons go at the end of the frame; the wielder is gone by then.
            ASSERT_TRUE(weapon.get());
            EXPECT_EQ(w->getWielder(), nullptr);
            deleteDeferredObjects();
            EXPECT_FALSE(weapon.get());
        }
        h.step(40);
    }
}

// --- Aimed attacks ----------------------------------------------------------------------

class AimedAttackTest : public FighterAttackTest {
protected:
    AimedAttackTest() {
        h.world().aimedAttacks = true;
        camera = h.world().camera();
        // Looking along -z from behind the fighter: the enemy ahead is on the ray.
        camera->setPosition(0.0f, 0.0f, 40.0f);
        camera->setRotation(0.0f, 0.0f, 0.0f);
        camera->updateRotation();
        ahead = h.place(new StrikeTarget(), 2, 0.0f, -60.0f);
        aside = h.place(new StrikeTarget(), 2, 60.0f, 40.0f);
        for (StrikeTarget* t : {ahead, aside}) {
            t->radius = 5.0f;
            t->endStun();
        }
        melee = shooter(810);
        melee->setName("aimed");
    }
    // The pose this device's screen would use by now: toward `aside`.
    void turnCamera() {
        camera->setRotation(0.0f, 90.0f, 0.0f);
        camera->updateRotation();
    }
    int executed115() {
        int n = 0;
        for (const LockstepAction& a : h.actions().executed) n += a.actionId == 115;
        return n;
    }
    Camera* camera = nullptr;
    StrikeTarget* ahead = nullptr;
    StrikeTarget* aside = nullptr;
    GameWeapon* melee = nullptr;
};

TEST_F(AimedAttackTest, TheLocalPlayersAttackIsResolvedWhenItsActionExecutesFromTheSentPose) {
    self->playerNumber = 1;
    self->retryHitWithWiderReach = 0;
    self->attackEffect(melee);
    EXPECT_TRUE(ahead->weaponHits.empty());
    EXPECT_EQ(self->pendingAimedAttacks.size(), 1u);
    turnCamera();
    for (int i = 0; i < 10 && executed115() == 0; ++i) h.step(1);
    ASSERT_EQ(executed115(), 1);
    const LockstepAction& a = h.actions().executed.back();
    EXPECT_EQ(a.intParam, self->unitNumber);
    EXPECT_EQ(a.params[2], 40.0f);
    EXPECT_EQ(a.params[4], 0.0f);
    EXPECT_EQ(ahead->weaponHits.size(), 1u);
    EXPECT_TRUE(aside->weaponHits.empty());
    EXPECT_TRUE(self->pendingAimedAttacks.empty());
    EXPECT_EQ(camera->rotationY(), 90.0f);
    EXPECT_EQ(camera->getPosition().z, 40.0f);
    EXPECT_NE(std::find(h.lines().begin(), h.lines().end(), ">> hit test hit 1 models"), h.lines().end());
}

TEST_F(AimedAttackTest, AnotherPlayersAttackWaitsForThePeersAction) {
    self->playerNumber = 2;
    self->retryHitWithWiderReach = 0;
    self->attackEffect(melee);
    h.step(6);
    EXPECT_EQ(executed115(), 0);
    EXPECT_TRUE(ahead->weaponHits.empty());
    // The peer's pose looks toward `aside`; this device's camera does not.
    const int turn = h.turns().currentTurn();
    h.actions().script(std::to_string(turn) + " 2 115 " + std::to_string(self->unitNumber) + " 0 0 40 0 90");
    h.step(3);
    EXPECT_EQ(aside->weaponHits.size(), 1u);
    EXPECT_TRUE(ahead->weaponHits.empty());
    EXPECT_EQ(camera->rotationY(), 0.0f);
}

TEST_F(AimedAttackTest, AReplayWhoseWeaponIsGoneOrWhosePoseIsNotFiniteHitsNothing) {
    self->playerNumber = 2;
    self->retryHitWithWiderReach = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nothing pending: nothing happens.
    self->replayAimedAttack(0.0f, 0.0f, 40.0f, 0.0f, 0.0f);
    self->attackEffect(melee);
    self->attackEffect(melee);
    self->replayAimedAttack(0.0f, nan, 40.0f, 0.0f, 0.0f);
    EXPECT_EQ(self->pendingAimedAttacks.size(), 1u);
    EXPECT_TRUE(ahead->weaponHits.empty());
    self->removeWeapon(melee);
    melee->destroy(false);
    self->replayAimedAttack(0.0f, 0.0f, 40.0f, 0.0f, 0.0f);
    EXPECT_TRUE(self->pendingAimedAttacks.empty());
    EXPECT_TRUE(ahead->weaponHits.empty());
}

TEST_F(AimedAttackTest, AnAimedProjectileIsLaunchedAtTheReplayedPitch) {
    RecordingProjectileFactory made;
    GameWeapon* bow = shooter(801);
    self->playerNumber = 2;
    self->retryHitWithWiderReach = 0;
    self->attackEffect(bow);
    EXPECT_TRUE(made.shots.empty());
    // The sender's camera pitched up 10 degrees (rotationX -10): the shot rises 10.
    self->replayAimedAttack(0.0f, 0.0f, 40.0f, -10.0f, 0.0f);
    ASSERT_EQ(made.shots.size(), 1u);
    EXPECT_NEAR(std::asin(made.shots[0]->direction.y) * 180.0f / 3.14159265f, 10.0f, 0.01f);
    EXPECT_EQ(camera->rotationX(), 0.0f);
}

}  // namespace
}  // namespace keld
