// The fighter's per-frame update: which steps run on each path (no parent,
// dead, stunned, ordered), the slow and stun countdowns and their lines, the
// crowd push, the order step, queued state records; then time scale and pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/os/FrameClock.h"
#include "framework/health/HealthIncrement.h"
#include "framework/weapons/Game3DWeapon.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"
#include "RecordingFighter.h"

namespace keld {
namespace {

using test::FighterHarness;

// Records the update's steps that are operations of their own.
class TrailFighter : public Game3DModel {
public:
    TrailFighter() : Game3DModel("fighter.rkm2", 0) {}
    void updateHeight() override {
        note("height");
        Game3DModel::updateHeight();
    }
    void syncStatProperties() override {
        note("sync");
        Game3DModel::syncStatProperties();
    }
    void updateShadowBlobs() override {
        note("shadow");
        Game3DModel::updateShadowBlobs();
    }
    void updateLowerBody() override {
        note("lowerBody");
        Game3DModel::updateLowerBody();
    }
    void updateMovementLock() override {
        note("lock");
        Game3DModel::updateMovementLock();
    }
    void updateHealthBar() override {
        note("healthBar");
        Game3DModel::updateHealthBar();
    }
    void updateAuras() override {
        note("auras");
        Game3DModel::updateAuras();
    }
    void regenerateHealth() override {
        note("regenHealth");
        Game3DModel::regenerateHealth();
    }
    void regenerateMana() override {
        note("regenMana");
        Game3DModel::regenerateMana();
    }
    void updateAnimation() override {
        note("animation");
        Game3DModel::updateAnimation();
    }
    void showStunEffect() override {
        note("stunEffect");
        Game3DModel::showStunEffect();
    }
    void logState() override {
        note("state");
        Game3DModel::logState();
    }
    void applyStateSnapshot(const StateSnapshot& record, int32_t turn) override {
        if (recording) trail.push_back("snapshot");
        Game3DModel::applyStateSnapshot(record, turn);
    }
    // The steps of one direct update.
    std::vector<std::string> run() {
        trail.clear();
        recording = true;
        update();
        recording = false;
        return trail;
    }
    std::vector<std::string> trail;
    bool recording = false;

private:
    void note(const char* step) {
        if (recording) trail.push_back(step);
    }
};

class FighterUpdateTest : public ::testing::Test {
protected:
    template <class F = Game3DModel>
    F* fighter(int32_t team, float px, float pz) {
        F* f = h.place(new F(), team, px, pz);
        f->endStun();
        f->maxHp = f->hp = 100.0f;
        return f;
    }
    // Frames until the update sees that turn (it runs before the turn executes).
    void stepToTurn(int turn) {
        while (lockstep().pendingTurn() < turn) h.step(1);
    }
    // The lines logged by fn.
    template <class Fn>
    std::vector<std::string> linesOf(Fn fn) {
        const size_t before = h.lines().size();
        fn();
        return {h.lines().begin() + long(before), h.lines().end()};
    }
    FighterHarness h{11};
};

TEST_F(FighterUpdateTest, EachPathRunsItsStepsInOrder) {
    const std::vector<std::string> head = {"height", "sync", "shadow", "lowerBody", "lock", "healthBar", "auras"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        const char* name;
        void (*prepare)(TrailFighter*);
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"normal", [](TrailFighter*) {}, with({"regenHealth", "regenMana", "animation", "state"})},
        {"no parent", [](TrailFighter* f) { f->removeFromParent(); }, {}},
        {"dead", [](TrailFighter* f) { f->dead = 1; }, head},
        {"stunned", [](TrailFighter* f) { f->stunTime = 1.0f; },
         with({"regenHealth", "regenMana", "animation", "stunEffect", "state"})},
        // endStun frees the movement again.
        {"stun runs out", [](TrailFighter* f) { f->stunTime = 0.01f; },
         with({"regenHealth", "regenMana", "lock", "state"})},
        {"no stat sync, no shadow",
         [](TrailFighter* f) {
             f->syncStatsEachUpdate = 0;
             f->showShadow = 0;
         },
         {"height", "lowerBody", "lock", "healthBar", "auras", "regenHealth", "regenMana", "animation", "state"}},
        // The order step logs the state itself and ends the update.
        {"attack-move", [](TrailFighter* f) { f->attackMove(80.0f, 120.0f, 30.0f); },
         with({"regenHealth", "regenMana", "animation", "state"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* f = fighter<TrailFighter>(1, 0.0f, 0.0f);
        c.prepare(f);
        EXPECT_EQ(f->run(), c.steps);
        if (!f->parent) h.world().addChild(f);
        f->destroy(false);
    }
}

TEST_F(FighterUpdateTest, WithoutAParentOnlyTheCountersAdvance) {
    Game3DModel* f = fighter(1, 5.0f, 5.0f);
    h.step(2);
    f->removeFromParent();
    f->stunTime = 1.0f;
    f->slowTime = 1.0f;
    f->slowFactor = 0.5f;
    f->hitRecoveryTime = 1.0f;
    f->setPosition(40.0f, f->y, 40.0f);
    f->setTimeScale(0.5f);
    const int32_t count = f->updateCount, bleed = f->bleedCooldownFrames;
    const float life = f->lifeTime;
    const float previous = f->previousPosition[0], current = f->currentPosition[0];
    const auto lines = linesOf([&] { f->update(); });
    EXPECT_EQ(f->updateCount, count + 1);
    EXPECT_EQ(f->bleedCooldownFrames, bleed - 1);
    EXPECT_FLOAT_EQ(f->lifeTime, life + frameStep() * 0.5f);
    EXPECT_EQ(f->stunTime, 1.0f);
    EXPECT_EQ(f->slowTime, 1.0f);
    EXPECT_EQ(f->hitRecoveryTime, 1.0f);
    EXPECT_EQ(f->previousPosition[0], previous);
    EXPECT_EQ(f->currentPosition[0], current);
    EXPECT_TRUE(lines.empty());
    h.world().addChild(f);
}

TEST_F(FighterUpdateTest, AStunnedFighterLogsRegeneratesAndDoesNothingElse) {
    auto* f = fighter(1, 0.0f, 0.0f);
    auto* ally = fighter(1, 0.0f, 0.0f);  // on the same spot, later: it would step away
    for (Game3DModel* m : {f, ally}) {
        m->radius = 10.0f;
        m->setOccupySpace(1);
        m->pushableByAllies = 1;
        m->pushesCrowd = 1;
    }
    stepToTurn(40);
    ally->stun(2.0f, true);
    ally->maxMp = 100.0f;
    ally->mp = 0.0f;
    ally->manaRegen = 3.0f;
    const float x = ally->x, z = ally->z;
    const int32_t draws = syncRandomDrawCount();
    // A record for the turn after next: the stun lets its turn pass.
    StateSnapshot r = ally->getStateSnapshot();
    r.position[0] = 77.0f;
    const int recordTurn = lockstep().pendingTurn() + 1;
    ally->applyStateSnapshot(r, recordTurn);
    ASSERT_EQ(ally->queuedSnapshots.count(recordTurn), 1u);

    const int turn = lockstep().pendingTurn();
    const auto lines = linesOf([&] { h.step(1); });
    char stunned[64];
    std::snprintf(stunned, sizeof stunned, ">> %d: stunned for %f", ally->unitNumber, double(ally->stunTime));
    const std::string state = ">> " + std::to_string(turn) + ": ";
    bool pair = false;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == stunned && lines[i + 1].rfind(state, 0) == 0 &&
            lines[i + 1].find("----> " + std::to_string(ally->unitNumber) + ",") != std::string::npos)
            pair = true;
    }
    EXPECT_TRUE(pair);
    EXPECT_NEAR(ally->stunTime, 2.0f - frameStep(), 1e-5f);
    EXPECT_NEAR(ally->mp, 0.1f, 1e-5f);

    h.step(3);
    EXPECT_EQ(syncRandomDrawCount(), draws);  // no push
    EXPECT_EQ(ally->x, x);
    EXPECT_EQ(ally->z, z);
    EXPECT_EQ(ally->queuedSnapshots.count(recordTurn), 0u);  // dropped, never applied late
    EXPECT_NEAR(ally->mp, 0.4f, 1e-5f);
}

TEST_F(FighterUpdateTest, AStunCountsDownAndEndsInTheFrameItRunsOut) {
    Game3DModel* f = fighter(1, 0.0f, 0.0f);
    h.step(1);  // a new fighter joins the behaviour pass in the next frame
    f->stun(2.5f / 30.0f, true);
    ASSERT_FALSE(f->movement->canMove());
    std::vector<std::string> lines = linesOf([&] { h.step(2); });
    EXPECT_TRUE(f->isStunned());
    lines = linesOf([&] { h.step(1); });
    EXPECT_FALSE(f->isStunned());
    EXPECT_EQ(f->stunTime, 0.0f);
    EXPECT_TRUE(f->movement->canMove());
    const std::string ended = ">> " + std::to_string(f->unitNumber) + ": stunned for 0.000000";
    EXPECT_NE(std::find(lines.begin(), lines.end(), ended), lines.end());
    // hitRecoveryTime counts down too, and may end below 0.
    f->hitRecoveryTime = 0.01f;
    h.step(2);
    EXPECT_NEAR(f->hitRecoveryTime, 0.01f - frameStep(), 1e-6f);
}

TEST_F(FighterUpdateTest, ASlowLogsItsFactorAndSpeedThenEnds) {
    Game3DModel* f = fighter(1, 0.0f, 0.0f);
    f->movement->moveSpeed = 4.0f;
    f->syncStatsEachUpdate = 0;  // keeps moveSpeed as set
    h.step(2);
    EXPECT_EQ(f->movement->speedOverride, 4.0f);
    f->slow(2.5f / 30.0f, 0.5f);
    auto lines = linesOf([&] { h.step(1); });
    EXPECT_EQ(f->movement->speedOverride, 2.0f);
    char expected[96];
    std::snprintf(expected, sizeof expected, ">> %d: slowed to 0.500000%% (%f) speed for %f sec", f->unitNumber,
                  double(f->movement->getSpeed()), double(f->slowTime));
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_TRUE(f->isSlowed());
    h.step(1);
    EXPECT_TRUE(f->isSlowed());
    h.step(1);  // runs out: ended, the override is rewritten from the next frame
    EXPECT_FALSE(f->isSlowed());
    EXPECT_EQ(f->slowFactor, 1.0f);
    EXPECT_EQ(f->movement->speedOverride, 2.0f);
    h.step(1);
    EXPECT_EQ(f->movement->speedOverride, 4.0f);
}

TEST_F(FighterUpdateTest, TheLaterOfTwoOverlappingAlliesStepsAway) {
    struct Case {
        const char* name;
        float dx, dz;  // the later fighter's offset from the earlier one
        bool pushable, sameTeam, earlierPushes;
        bool moves;
    };
    const Case cases[] = {
        {"same spot", 0.0f, 0.0f, true, true, false, true},
        {"apart", 6.0f, 8.0f, true, true, false, true},
        {"exactly touching", 15.0f, 20.0f, true, true, false, true},
        {"out of reach", 15.1f, 20.0f, true, true, false, false},
        {"not pushable", 6.0f, 8.0f, false, true, false, false},
        {"another team", 6.0f, 8.0f, true, false, false, false},
        {"only the earlier one pushes", 6.0f, 8.0f, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game3DModel* earlier = fighter(1, 0.0f, 0.0f);
        Game3DModel* later = fighter(c.sameTeam ? 1 : 2, c.dx, c.dz);
        earlier->radius = 10.0f;
        later->radius = 10.0f;
        for (Game3DModel* m : {earlier, later}) {
            m->setOccupySpace(1);
            m->pushableByAllies = c.pushable ? 1 : 0;
        }
        Game3DModel* pusher = c.earlierPushes ? earlier : later;
        pusher->pushesCrowd = 1;
        // A wider reach for the earlier one: the step is its radius per second.
        earlier->radius = 15.0f;
        const float reachX = later->x, reachZ = later->z;
        const float ex = earlier->x, ez = earlier->z;
        seedRandom(5);
        const auto lines = linesOf([&] { pusher->update(); });
        const int32_t draws = syncRandomDrawCount();
        EXPECT_EQ(earlier->x, ex);
        EXPECT_EQ(earlier->z, ez);
        if (!c.moves) {
            EXPECT_EQ(later->x, reachX);
            EXPECT_EQ(later->z, reachZ);
            EXPECT_EQ(draws, 0);
        } else {
            Vector3 d{c.dx, 0.0f, c.dz};
            const float length = std::hypot(c.dx, c.dz);
            if (length == 0.0f) {
                seedRandom(5);
                d = {0.0f, 0.0f, -1.0f};
                rotateAboutY(d, float(randomInt(0, 360)));
                EXPECT_EQ(draws, 1);
            } else {
                d.x /= length;
                d.z /= length;
                EXPECT_EQ(draws, 0);
            }
            const float stepLength = 15.0f * frameStep();
            EXPECT_NEAR(later->x, reachX + d.x * stepLength, 1e-4f);
            EXPECT_NEAR(later->z, reachZ + d.z * stepLength, 1e-4f);
            char pushed[96];
            std::snprintf(pushed, sizeof pushed, ">> %d: pushed to %f, %f", later->unitNumber, double(later->x),
                          double(later->z));
            EXPECT_NE(std::find(lines.begin(), lines.end(), pushed), lines.end());
        }
        earlier->destroy(false);
        later->destroy(false);
    }
}

TEST_F(FighterUpdateTest, APushedFighterWhoseDestinationLiesInsideTheOtherStops) {
    struct Case {
        const char* name;
        float goalX, goalZ;
        bool stops;
    };
    // Reach 25: the goal stops the path within 27.5 of the earlier fighter.
    const Case cases[] = {{"goal inside the other", 0.0f, 27.0f, true}, {"goal beyond", 0.0f, 80.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game3DModel* earlier = fighter(1, 0.0f, 0.0f);
        Game3DModel* later = fighter(1, 6.0f, 8.0f);
        earlier->radius = 15.0f;
        later->radius = 10.0f;
        for (Game3DModel* m : {earlier, later}) {
            m->setOccupySpace(1);
            m->pushableByAllies = 1;
        }
        later->pushesCrowd = 1;
        later->movement->goToPoint(1, c.goalX, 0.0f, c.goalZ, 0.0f);
        ASSERT_TRUE(later->movement->hasPath());
        later->update();
        EXPECT_EQ(later->movement->hasPath(), !c.stops);
        earlier->destroy(false);
        later->destroy(false);
    }
}

TEST_F(FighterUpdateTest, UnderAttackMoveARecordForTheTurnIsNotAppliedThenDropped) {
    for (const bool attackMove : {false, true}) {
        SCOPED_TRACE(attackMove ? "attack-move" : "no order");
        Game3DModel* f = fighter(1, 0.0f, 0.0f);
        if (attackMove) f->attackMove(80.0f, 120.0f, 30.0f);
        h.step(1);
        const float x = f->x;
        StateSnapshot r = f->getStateSnapshot();
        r.position[0] = 50.0f;
        const int turn = lockstep().pendingTurn();
        f->queuedSnapshots[turn] = r;
        h.step(1);
        if (attackMove) {
            EXPECT_EQ(f->x, x);
            EXPECT_EQ(f->queuedSnapshots.count(turn), 1u);
            h.step(1);
            EXPECT_EQ(f->queuedSnapshots.count(turn), 0u);
            EXPECT_EQ(f->x, x);
        } else {
            EXPECT_EQ(f->x, 50.0f);
            EXPECT_EQ(f->queuedSnapshots.count(turn), 0u);
        }
        f->destroy(false);
    }
}

TEST_F(FighterUpdateTest, HoldingPositionKeepsAwayFromTheFirstEnemyInside) {
    struct Case {
        const char* name;
        float firstX, secondX;
        int keepsFrom;  // 0 none, 1 first, 2 second
    };
    const Case cases[] = {
        {"both inside", 20.0f, 10.0f, 1},
        {"first outside", 45.0f, 10.0f, 2},
        {"first exactly at the radius", 30.0f, 10.0f, 2},
        {"none inside", 45.0f, 60.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game3DModel* f = fighter(1, 0.0f, 0.0f);
        Game3DModel* first = fighter(2, c.firstX, 0.0f);
        Game3DModel* second = fighter(2, -c.secondX, 0.0f);
        f->holdPosition(30.0f);
        f->update();
        Game3DModel* expected = c.keepsFrom == 1 ? first : c.keepsFrom == 2 ? second : nullptr;
        if (expected) {
            EXPECT_EQ(f->movement->moveState, 2);
            EXPECT_EQ(f->movement->getFollowedModel(), expected);
        } else {
            EXPECT_NE(f->movement->moveState, 2);
        }
        for (Game3DModel* m : {f, first, second}) m->destroy(false);
    }
}

// Counts the attacks it starts.
class AttackingFighter : public Game3DModel {
public:
    AttackingFighter() : Game3DModel("fighter.rkm2", 0) {}
    void onAttackStarted(GameWeapon* weapon) override {
        ++attacks;
        Game3DModel::onAttackStarted(weapon);
    }
    int attacks = 0;
};

TEST_F(FighterUpdateTest, AttackMoveBacksAwayWhileTheWeaponCannotBeUsedThenAttacks) {
    auto* self = fighter<AttackingFighter>(1, 0.0f, 0.0f);
    Game3DModel* enemy = fighter(2, 0.0f, 15.0f);
    enemy->maxHp = enemy->hp = 100000.0f;
    auto* w = new Game3DWeapon();
    w->coneStrike = true;
    w->range = 20.0f;
    self->addWeapon(w, false);
    self->selectWeapon(w, false);
    self->attackMove(80.0f, 120.0f, 30.0f);
    for (int i = 0; i < 60 && self->target != enemy; ++i) h.step(1);
    ASSERT_EQ(self->target, enemy);

    w->reloading = 1;
    const int attacks = self->attacks;
    h.step(1);
    EXPECT_EQ(self->movement->moveState, 2);
    EXPECT_EQ(self->movement->getFollowedModel(), enemy);
    EXPECT_FALSE(self->movement->guarding);
    h.step(10);
    EXPECT_EQ(self->attacks, attacks);
    EXPECT_GT(std::hypot(self->x - enemy->x, self->z - enemy->z), 15.0f);

    w->reloading = 0;
    h.step(1);
    EXPECT_TRUE(self->movement->guarding);
    for (int i = 0; i < 90 && self->attacks == attacks; ++i) h.step(1);
    EXPECT_GT(self->attacks, attacks);
}

TEST_F(FighterUpdateTest, HalfTimeScaleHalvesEveryTimerOfTheFighter) {
    Game3DModel* f = fighter(1, 0.0f, 0.0f);
    h.step(1);
    GameWeapon* w = test::hitWeapon(1.0f);
    GameWeapon* extra = test::hitWeapon(1.0f, 0.0f, "extra");
    f->addWeapon(w, false);
    f->addExtraWeapon(extra, false);
    f->holdFor(1.0f);
    HealthIncrement* poison = f->addDamageOverTime("poison", 0, 10.0f, 5.0f, 5.0f, 1.0f, nullptr);
    ASSERT_NE(poison, nullptr);
    f->playbackSpeed = -1.0f;
    const float life = f->lifeTime;

    f->setTimeScale(0.5f);
    EXPECT_EQ(f->timeScale, 0.5f);
    EXPECT_EQ(f->movement->timeScale, 0.5f);
    EXPECT_EQ(w->timeScale, 0.5f);
    EXPECT_EQ(extra->timeScale, 0.5f);
    EXPECT_EQ(f->playbackSpeed, -0.5f);  // the direction is kept
    EXPECT_EQ(f->animationSpeed, 0.5f);
    const float hp = f->hp;
    h.step(45);  // 1.5 s: 0.75 s of the fighter's time
    EXPECT_EQ(f->holdCount, 1);
    EXPECT_EQ(f->hp, hp);
    EXPECT_NEAR(f->lifeTime - life, 0.75f, 1e-4f);
    h.step(20);
    EXPECT_EQ(f->holdCount, 0);
    EXPECT_LT(f->hp, hp);
    f->playbackSpeed = 1.0f;
    f->setTimeScale(1.0f);
    EXPECT_EQ(f->playbackSpeed, 1.0f);
}

TEST_F(FighterUpdateTest, PauseHoldsTimersAnimationsAndPlaybackWhereTheyWere) {
    Game3DModel* f = fighter(1, 0.0f, 0.0f);
    Game3DModel* other = fighter(1, 50.0f, 0.0f);
    auto* framed = static_cast<Game3DModel*>(h.place(new Game3DModel("fighter_frames.rkm2", 0), 1, -50.0f, 0.0f));
    framed->endStun();
    h.step(1);
    for (Game3DModel* m : {f, framed}) m->holdFor(1.0f);
    animateProperty(f, &f->shadowLift, 10.0f, 1.0f, 0, 0.0f);
    // Named after the fighter, on another object: its effects' animations.
    Animation* named = animateProperty(other, &other->digStartHeight, 10.0f, 1.0f, 0, 0.0f);
    named->setName(f->getIdString());
    animateProperty(other, &other->shadowLift, 10.0f, 1.0f, 0, 0.0f);
    h.step(3);
    ASSERT_TRUE(framed->playing);
    ASSERT_NE(framed->lowerBody, nullptr);
    framed->lowerBody->play();

    f->pause();
    framed->pause();
    EXPECT_EQ(f->paused, 1);
    EXPECT_FALSE(framed->playing);
    EXPECT_FALSE(framed->lowerBody->playing);
    const float lift = f->shadowLift, dug = other->digStartHeight, otherLift = other->shadowLift;
    const float frame = framed->frameTime;
    h.step(45);
    EXPECT_EQ(f->holdCount, 1);
    EXPECT_EQ(framed->holdCount, 1);
    EXPECT_EQ(f->shadowLift, lift);
    EXPECT_EQ(other->digStartHeight, dug);
    EXPECT_GT(other->shadowLift, otherLift);  // not named after it: runs on
    EXPECT_EQ(framed->frameTime, frame);

    f->resume();
    framed->resume();
    EXPECT_EQ(f->paused, 0);
    EXPECT_TRUE(framed->playing);
    EXPECT_TRUE(framed->lowerBody->playing);
    h.step(2);
    EXPECT_GT(f->shadowLift, lift);
    EXPECT_GT(other->digStartHeight, dug);
    EXPECT_NE(framed->frameTime, frame);
    // The hold had 1 s less 4 frames left when paused: it ends on time after.
    h.step(24);
    EXPECT_EQ(f->holdCount, 1);
    h.step(4);
    EXPECT_EQ(f->holdCount, 0);
}

}  // namespace
}  // namespace keld
