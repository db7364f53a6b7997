// Knockback, knockdown and getting up; death: the timing of the fall and the
// sink, what the killer and its team receive, and the fighter's removal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RecordingFighter.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleRecords.h"
#include "framework/currency/GameCurrency.h"
#include "support/FighterEffectsDouble.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;
using test::hitWeapon;
using test::RecordingFighter;

class FighterKnockTest : public ::testing::Test {
protected:
    RecordingFighter* fighter(int32_t team, float px, float pz) {
        auto* f = h.place(new RecordingFighter(), team, px, pz);
        f->endStun();
        f->maxHp = f->hp = 100.0f;
        return f;
    }
    template <class F>
    float secondsUntil(F done, int maxFrames = 200) {
        for (int i = 1; i <= maxFrames; ++i) {
            h.step(1);
            if (done()) return float(i) / 30.0f;
        }
        return -1.0f;
    }
    float timeLeft(Game3DModel* f, void (Game3DModel::*call)()) {
        return globalDelayObject().delayTimeLeft(SpecificFunctor(f, call));
    }
    FighterHarness h{5};
};

TEST_F(FighterKnockTest, AKnockFromItsOwnSpotTracesBeforeDrawingADirection) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    const int32_t draws = syncRandomDrawCount();
    const int32_t sum = lockstepChecksum();
    const float travelled = f->knockback(f->x, f->y, f->z, 40.9f, 0.0f, -1.0f);
    char line[160];
    std::snprintf(line, sizeof line, ">> 0 (%d): 100 knocked from: 0.000000, %f, 0.000000, dist = 40.900002", draws,
                  double(f->y));
    EXPECT_EQ(h.lines().back(), line);
    EXPECT_EQ(syncRandomDrawCount(), draws + 2);  // direction, slide
    EXPECT_EQ(lockstepChecksum() - sum, 40);
    EXPECT_NEAR(travelled, 40.9f, 0.01f);
    h.step(30);
    EXPECT_NEAR(std::hypot(f->x, f->z), 40.9f, 0.05f);
}

TEST_F(FighterKnockTest, KnockbackSlidesStunsAndRecovers) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    const int32_t draws = syncRandomDrawCount();
    const float travelled = f->knockback(-10.0f, 0.0f, 0.0f, 40.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(travelled, 40.0f);
    EXPECT_EQ(syncRandomDrawCount(), draws + 1);  // the slide only
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_KNOCKED_BACK);
    EXPECT_EQ(f->currentAnimationName(), "knockback");
    // slide = 40 x 0.0025 x [1, 1.1]; the 0.5 s clip is longer.
    const float slide = f->hitRecoveryTime - 1.0f / 30.0f;
    EXPECT_GE(slide, 0.1f);
    EXPECT_LE(slide, 0.111f);
    EXPECT_NEAR(f->stunTime, 0.6f + 0.25f, 1e-3f);
    EXPECT_NEAR(timeLeft(f, &Game3DModel::onKnockbackEnd), slide + 1.0f / 30.0f, 1e-4f);
    const float ended = secondsUntil([&] { return f->knockbackEnds == 1; });
    EXPECT_NEAR(ended, slide + 1.0f / 30.0f, 1.0f / 30.0f + 1e-3f);
    EXPECT_NEAR(f->x, 40.0f, 0.01f);
    EXPECT_NEAR(f->z, 0.0f, 0.01f);
    // The clip ends: back to normal.
    EXPECT_GT(secondsUntil([&] { return f->actionState == Game3DModel::ACTION_NORMAL; }), 0.0f);
}

TEST_F(FighterKnockTest, KnockdownOfDistanceZeroFallsAndGetsUp) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(f->knockdown(-10.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f), 0.0f);
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_KNOCKED_DOWN);
    EXPECT_EQ(f->currentAnimationName(), "knockdown");
    EXPECT_EQ(f->knockbackAnimationName, "knockback");
    EXPECT_NEAR(f->stunTime, 0.8f + 0.1f + 0.5f, 1e-3f);
    EXPECT_NEAR(timeLeft(f, &Game3DModel::onFallen), 0.8f + 1.0f / 30.0f, 1e-3f);
    EXPECT_NEAR(timeLeft(f, &Game3DModel::getUp), 1.4f, 1e-3f);
    const float fallen = secondsUntil([&] { return f->falls == 1; });
    EXPECT_NEAR(fallen, 0.8f + 1.0f / 30.0f, 1.0f / 30.0f + 1e-3f);
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_KNOCKED_DOWN);  // stays down
    f->stunTime = 0.0f;  // as the fighter's update would have counted it down
    const float up = secondsUntil([&] { return f->actionState == Game3DModel::ACTION_GETTING_UP; });
    EXPECT_NEAR(fallen + up, 1.4f, 1.0f / 30.0f + 1e-3f);
    EXPECT_EQ(f->currentAnimationName(), "getup");
    // Less the update that may have run in the frame it got up.
    EXPECT_NEAR(f->stunTime, 0.6f, 1.0f / 30.0f + 1e-3f);
    const float normal = secondsUntil([&] { return f->actionState == Game3DModel::ACTION_NORMAL; });
    EXPECT_NEAR(normal, 0.6f, 2.0f / 30.0f + 1e-3f);
}

TEST_F(FighterKnockTest, ASecondKnockdownWhileDownGetsUpOnlyAfterItsOwnFall) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->knockdown(-10.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    h.step(15);
    f->hitRecoveryTime = 0.0f;
    f->knockdown(-10.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(timeLeft(f, &Game3DModel::getUp), 1.4f, 1e-3f);
    // Past where the first knockdown would have stood it up.
    h.step(30);
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_KNOCKED_DOWN);
    f->stunTime = 0.0f;
    const float up = secondsUntil([&] { return f->actionState == Game3DModel::ACTION_GETTING_UP; });
    EXPECT_NEAR(1.0f + up, 1.4f, 2.0f / 30.0f + 1e-3f);
}

TEST_F(FighterKnockTest, ASecondKnockdownWhileGettingUpFallsFromTheMirroredPoint) {
    auto* f = h.place(new RecordingFighter("fighter_frames.rkm2"), 1, 0.0f, 0.0f);
    f->endStun();
    f->knockdown(-10.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    ASSERT_GT(secondsUntil([&] { return f->actionState == Game3DModel::ACTION_GETTING_UP; }), 0.0f);
    h.step(9);  // 0.3 s of the 0.6 s get-up
    auto progress = [&] {
        const float span = std::fabs(float(f->lastFrame) - float(f->firstFrame));
        return std::fabs(f->frameTime - float(f->firstFrame)) / span;
    };
    const float up = progress();
    ASSERT_GT(up, 0.2f);
    ASSERT_LT(up, 0.8f);
    f->hitRecoveryTime = 0.0f;
    f->knockdown(-10.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(f->currentAnimationName(), "knockdown");
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_KNOCKED_DOWN);
    EXPECT_NEAR(progress(), 1.0f - up, 0.05f);
}

TEST_F(FighterKnockTest, WithoutAGetUpClipTheFighterIsBackToNormal) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->getupAnimationName = "none";
    f->knockdown(-10.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    f->getUp();
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_NORMAL);
    EXPECT_NEAR(f->stunTime, 1.4f, 1e-3f);  // the longer stun keeps running
    // Only a fallen, living fighter gets up.
    f->getUp();
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_NORMAL);
}

TEST_F(FighterKnockTest, RefusedKnocksChangeNothing) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    GameWeapon* axe = hitWeapon(1.0f);
    axe->knockbackInterrupts = false;
    f->attackingWeapon = axe;
    const size_t lines = h.lines().size();
    const int32_t draws = syncRandomDrawCount();
    EXPECT_FLOAT_EQ(f->knockback(-10.0f, 0.0f, 0.0f, 40.0f, 0.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(f->knockdown(-10.0f, 0.0f, 0.0f, 40.0f, 0.0f, -1.0f), 0.0f);
    EXPECT_EQ(f->knockbackAnimationName, "knockback");
    f->attackingWeapon = nullptr;
    struct Case {
        float px, distance, minSlide, recovery;
    } bad[] = {{-10.0f, 0.0f, 0.0f, -1.0f},       {-10.0f, -5.0f, 0.0f, -1.0f},     {NAN, 40.0f, 0.0f, -1.0f},
               {-10.0f, INFINITY, 0.0f, -1.0f}, {-10.0f, 40.0f, NAN, -1.0f},      {-10.0f, 40.0f, 0.0f, INFINITY}};
    for (const Case& c : bad) EXPECT_FLOAT_EQ(f->knockback(c.px, 0.0f, 0.0f, c.distance, c.minSlide, c.recovery), 0.0f);
    EXPECT_FLOAT_EQ(f->knockdown(NAN, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f), 0.0f);
    EXPECT_EQ(h.lines().size(), lines);
    EXPECT_EQ(syncRandomDrawCount(), draws);
    EXPECT_EQ(f->actionState, Game3DModel::ACTION_NORMAL);
    EXPECT_FLOAT_EQ(f->stunTime, 0.0f);
    EXPECT_FLOAT_EQ(f->x, 0.0f);
    axe->destroy(false);
}

TEST_F(FighterKnockTest, LaunchesFallsOfFlyersAndUnknockableFighters) {
    RecordingFighter* walker = fighter(1, 0.0f, 0.0f);
    walker->knockbackLaunchFactor = 0.5f;
    walker->knockback(-10.0f, 0.0f, 0.0f, 40.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(walker->verticalSpeed, 20.0f);
    EXPECT_EQ(walker->airborne, 1);

    RecordingFighter* flyer = fighter(1, 0.0f, 100.0f);
    flyer->followGround = 0;
    flyer->flyHeight = 30.0f;
    flyer->y = 30.0f;
    // The fall goes to the height known at the knock (the update refreshes it later).
    const float fallTo = flyer->groundHeight;
    flyer->knockdown(-10.0f, 0.0f, 100.0f, 40.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(flyer->verticalSpeed, 0.0f);
    h.step(10);
    EXPECT_NEAR(flyer->y, fallTo, 0.01f);

    RecordingFighter* post = fighter(1, 0.0f, -100.0f);
    post->canBeKnockedBack = 0;
    EXPECT_FLOAT_EQ(post->knockback(-10.0f, 0.0f, -100.0f, 40.0f, 0.0f, -1.0f), 40.0f);
    EXPECT_EQ(post->actionState, Game3DModel::ACTION_NORMAL);
    EXPECT_FLOAT_EQ(post->stunTime, 0.0f);
    h.step(10);
    EXPECT_NEAR(post->x, 40.0f, 0.01f);  // it still slides
}

TEST_F(FighterKnockTest, AKnockStopsAtTheFirstFighterInTheWay) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->radius = 10.0f;
    RecordingFighter* wall = fighter(2, 60.0f, 0.0f);
    wall->radius = 10.0f;
    wall->setOccupySpace(3);
    h.step(1);  // the wall joins its update group
    // The wanted end (65, 0) lies within the wall's reach.
    EXPECT_NEAR(f->knockback(-10.0f, 0.0f, 0.0f, 65.0f, 0.0f, -1.0f), 40.0f, 0.01f);
    h.step(15);
    EXPECT_NEAR(f->x, 40.0f, 0.05f);
    f->hitRecoveryTime = 0.0f;
    // Touching already: it stays.
    EXPECT_FLOAT_EQ(f->knockback(30.0f, 0.0f, 0.0f, 30.0f, 0.0f, -1.0f), 0.0f);
    h.step(15);
    EXPECT_NEAR(f->x, 40.0f, 0.05f);
}

class FighterDeathTest : public FighterKnockTest {
protected:
    FighterDeathTest() {
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
    }
    ~FighterDeathTest() override { GameCurrency::resetModule(); }
    void kill(Game3DModel* f) { f->takeDamage(0, 1.0e6f, 1.0f); }
};

TEST_F(FighterDeathTest, DeathDuringAKnockbackSinksAfterTheSlide) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->knockback(-10.0f, 0.0f, 0.0f, 40.0f, 0.0f, -1.0f);
    h.step(1);
    const float slideLeft = timeLeft(f, &Game3DModel::onKnockbackEnd);
    ASSERT_GT(slideLeft, 0.0f);
    kill(f);
    EXPECT_EQ(f->dead, 1);
    EXPECT_EQ(f->currentAnimationName(), "death");
    EXPECT_NEAR(timeLeft(f, &Game3DModel::sinkIntoGround), 1.2f + 0.5f + slideLeft, 1e-3f);
    EXPECT_FLOAT_EQ(timeLeft(f, &Game3DModel::onKnockbackEnd), 0.0f);
    EXPECT_NEAR(timeLeft(f, &Game3DModel::onFallen), 1.2f, 1e-3f);
    EXPECT_EQ(h.lines().back(), ">> 100: take 1000000.000000 damage");
    EXPECT_EQ(h.lines()[h.lines().size() - 2], ">> 100: die");
}

TEST_F(FighterDeathTest, AFlyerFallsAndItsShadowsFadeOnceItSinks) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->followGround = 0;
    f->flyHeight = 40.0f;
    f->groundHeight = 2.0f;
    Particle blob{};
    blob.alpha = 1.0f;
    f->shadowBlobs.push_back(&blob);
    kill(f);
    // The 1.2 s death clip, then half a second: the sink and the fade.
    h.step(36);
    EXPECT_NEAR(f->flyHeight, 2.0f, 0.01f);
    EXPECT_FLOAT_EQ(blob.alpha, 1.0f);
    h.step(16);
    EXPECT_LT(blob.alpha, 1.0f);
    EXPECT_GT(blob.alpha, 0.5f);
    h.step(15);
    EXPECT_FLOAT_EQ(blob.alpha, 0.0f);
    f->shadowBlobs.clear();
}

TEST_F(FighterDeathTest, SinkingTakesADepthOfSixtyASecond) {
    for (float depth : {60.0f, 30.0f}) {
        RecordingFighter* f = fighter(1, 0.0f, 0.0f);
        f->sinkDepth = depth;
        f->removeAfterDeath = 0;
        const float y = f->y;
        f->sinkIntoGround();
        Animation* sink = globalAnimator().findAnimation(f, &f->y);
        ASSERT_NE(sink, nullptr);
        EXPECT_FLOAT_EQ(sink->duration(), depth / 60.0f);
        h.step(int(depth / 2.0f) + 1);
        EXPECT_NEAR(f->y, y - depth, 0.01f);
        EXPECT_FALSE(f->isReleased());
        f->destroy(false);
    }
    // With removeAfterDeath the end of the sink removes the fighter.
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->sinkDepth = 6.0f;
    f->sinkIntoGround();
    h.step(5);
    EXPECT_TRUE(FighterHarness::liveFighters().empty());
}

TEST_F(FighterDeathTest, WithoutADeathAnimationTheBodyGoesAtTheFramesEnd) {
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    f->animateDeath = 0;
    const float y = f->y;
    kill(f);
    EXPECT_FLOAT_EQ(timeLeft(f, &Game3DModel::sinkIntoGround), 0.0f);
    EXPECT_EQ(f->parent, nullptr);
    EXPECT_FLOAT_EQ(f->y, y);
    h.step(1);
    EXPECT_TRUE(FighterHarness::liveFighters().empty());

    // Neither flag: the body stays.
    RecordingFighter* g = fighter(1, 0.0f, 0.0f);
    g->animateDeath = 0;
    g->removeAfterDeath = 0;
    kill(g);
    h.step(40);
    EXPECT_EQ(FighterHarness::liveFighters().size(), 1u);
    EXPECT_NE(g->parent, nullptr);
}

TEST_F(FighterDeathTest, TheKillersTeamGetsTheLootAndTheKillerTheExperience) {
    struct Case {
        int32_t killerTeam;
        bool attacker;
        int64_t paid;
        float experience;
    } cases[] = {
        {2, true, 25, 40.0f},
        {0, true, 25, 40.0f},
        {Game3DModel::NO_TEAM, true, 0, 40.0f},  // no wallet to pay
        {2, false, 0, 0.0f},
    };
    // Each device's current wallet is its local player's team: both pay
    // the same wallet.
    for (int32_t localTeam : {1, 2}) {
        for (const Case& c : cases) {
            GameCurrency::clearWallets();
            GameCurrencyAmount start;
            start.setAmount("gold", 7);
            for (int32_t team : {0, 1, 2}) GameCurrency::setWallet(team, &start);
            GameCurrency::setCurrentWallet(localTeam);
            RecordingFighter* killer = fighter(c.killerTeam, 50.0f, 0.0f);
            RecordingFighter* victim = fighter(1, 0.0f, 0.0f);
            victim->experienceValue = 40.0f;
            victim->loot.setAmount("gold", 25);
            if (c.attacker) victim->setLastAttacker(killer);
            kill(victim);
            EXPECT_FLOAT_EQ(killer->experience, c.experience) << c.killerTeam;
            for (int32_t team : {0, 1, 2}) {
                EXPECT_EQ(GameCurrency::getAmount("gold", team), 7 + (team == c.killerTeam ? c.paid : 0))
                    << "killer " << c.killerTeam << " wallet " << team << " local " << localTeam;
            }
            EXPECT_EQ(victim->loot.getAmount("gold"), 0);
            EXPECT_FLOAT_EQ(victim->experienceValue, 0.0f);
            killer->destroy(false);
            victim->destroy(false);
        }
    }
    GameCurrency::clearWallets();
}

TEST_F(FighterDeathTest, DyingStopsTheFighterOnceAndClearsItsEffects) {
    test::RecordingFighterEffects effects;
    RecordingFighter* f = fighter(1, 0.0f, 0.0f);
    Effect* ring = f->getAuraEffect();
    ASSERT_NE(ring, nullptr);
    auto* label = new DisplayObject();
    h.world().addChild(label);
    f->floatingLabel = label;
    f->slow(5.0f, 0.5f);
    const int32_t localDraws = localRandomDrawCount();
    const int32_t draws = syncRandomDrawCount();
    f->die();
    f->die();
    EXPECT_EQ(f->dead, 1);
    EXPECT_FLOAT_EQ(f->hp, f->minHp);
    EXPECT_TRUE(ring->isFinished());
    EXPECT_EQ(effects.hiddenLabels, std::vector<DisplayObject*>{label});
    EXPECT_FLOAT_EQ(f->slowFactor, 1.0f);
    EXPECT_FALSE(f->movement->canMove());
    int dies = 0;
    for (const std::string& l : h.lines()) dies += l == ">> 100: die";
    EXPECT_EQ(dies, 1);
    EXPECT_EQ(syncRandomDrawCount(), draws);  // the death sound is a local choice
    (void)localDraws;
    // The dead get no hits, heals or one-shots.
    EXPECT_FALSE(f->playOneShot("hit", false, 0.0f));
    EXPECT_FALSE(f->takeDamage(0, 5.0f, 0.0f));
}

}  // namespace
}  // namespace keld
