// Per-particle tweens: adding, starting, evaluating and repeating.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/Easing.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"
#include "support/LogCapture.h"

namespace {

using namespace keld;

// A particle at its initial values that gives its array back at the end.
struct TestParticle {
    AdvancedParticle p{};
    TestParticle() {
        p.alpha = 1.0f;
        p.scaleX = p.scaleY = p.scaleZ = 1.0f;
    }
    ~TestParticle() { releaseParticleAnimations(&p); }
    AdvancedParticle* operator->() { return &p; }
};

TEST(ParticleAnimation, ZeroDurationAtAgeZeroStoresAtOnceAndHolds) {
    TestParticle t;
    addParticleAnimation(&t.p, ParticleField::Width, 0, 0, kParticleValueFloat, 40.0f, 0.0f, 0.0f);
    EXPECT_EQ(t->width, 40.0f);
    ASSERT_EQ(t->animationCount, 1);
    EXPECT_EQ(t->pendingCount, 1);
    EXPECT_FLOAT_EQ(t->animations[0].duration, kMinParticleAnimationDuration);
    EXPECT_TRUE(isParticleFromMarker(t->animations[0].from));
    t->width = 12.0f;  // the owner moves the field before it starts
    evaluateParticleAnimations(&t.p, 0.1f);
    EXPECT_EQ(t->pendingCount, 0);
    EXPECT_EQ(t->animations[0].from, 12.0f);
    EXPECT_EQ(t->width, 40.0f);  // from then on it holds the end value
    t->width = 12.0f;
    evaluateParticleAnimations(&t.p, 0.1f);
    EXPECT_EQ(t->width, 40.0f);
}

TEST(ParticleAnimation, IntegerKindDropsTheFraction) {
    TestParticle t;
    addParticleAnimation(&t.p, ParticleField::Frame, 0, 0, kParticleValueShort, 3.75f, 0.0f, 0.0f);
    EXPECT_EQ(t->frame, 3.0f);
}

TEST(ParticleAnimation, StartAtCurrentAgeTakesTheFieldWhenItStarts) {
    TestParticle t;
    evaluateParticleAnimations(&t.p, 0.5f);
    addParticleAnimation(&t.p, ParticleField::Alpha, 0, 0, kParticleValueFloat, 0.0f, 1.0f, t->age);
    t->alpha = 0.8f;
    evaluateParticleAnimations(&t.p, 0.25f);
    EXPECT_EQ(t->animations[0].from, 0.8f);
    EXPECT_NEAR(t->alpha, 0.8f * 0.75f, 0.001f);
}

TEST(ParticleAnimation, FromAtStartZeroRunsAtOnce) {
    TestParticle t;
    t->age = 5.0f;
    addParticleAnimationFrom(&t.p, ParticleField::Y, 0, 0, kParticleValueFloat, 2.0f, 7.0f, 1.0f, 0.0f);
    EXPECT_EQ(t->pendingCount, 0);
    evaluateParticleAnimations(&t.p, 1.0f / 60.0f);
    EXPECT_EQ(t->y, 7.0f);
}

TEST(ParticleAnimation, PendingRecordsStartInOrderAndMoveBehindRunningOnes) {
    TestParticle t;
    addParticleAnimationFrom(&t.p, ParticleField::X, 0, 0, 0, 0.0f, 1.0f, 10.0f, 0.0f);  // running
    addParticleAnimation(&t.p, ParticleField::Y, 0, 0, 0, 5.0f, 1.0f, 0.2f);
    addParticleAnimation(&t.p, ParticleField::Z, 0, 0, 0, 5.0f, 1.0f, 0.1f);
    ASSERT_EQ(t->pendingCount, 2);
    EXPECT_EQ(t->animations[0].field, ParticleField::Y);  // pending, in the order added
    EXPECT_EQ(t->animations[1].field, ParticleField::Z);
    EXPECT_EQ(t->animations[2].field, ParticleField::X);
    evaluateParticleAnimations(&t.p, 0.15f);  // Z starts
    EXPECT_EQ(t->pendingCount, 1);
    EXPECT_EQ(t->animations[0].field, ParticleField::Y);
    EXPECT_EQ(t->animations[1].field, ParticleField::X);
    EXPECT_EQ(t->animations[2].field, ParticleField::Z);
    evaluateParticleAnimations(&t.p, 0.1f);  // Y starts
    EXPECT_EQ(t->pendingCount, 0);
    EXPECT_EQ(t->animations[2].field, ParticleField::Y);
    EXPECT_EQ(t->updateCount, 2);
}

TEST(ParticleAnimation, LaterRunningRecordOnAFieldWins) {
    TestParticle t;
    addParticleAnimationFrom(&t.p, ParticleField::Red, 0, 0, 0, 0.0f, 100.0f, 1.0f, 0.0f);
    addParticleAnimationFrom(&t.p, ParticleField::Red, 0, 0, 0, 200.0f, 200.0f, 1.0f, 0.0f);
    evaluateParticleAnimations(&t.p, 0.5f);
    EXPECT_EQ(t->red, 200.0f);
}

TEST(ParticleAnimation, EasingIsASampleOfTheTable) {
    TestParticle t;
    addParticleAnimationFrom(&t.p, ParticleField::ScaleX, kEaseRegularIn, 0, 0, 0.0f, 1.0f, 1.0f, 0.0f);
    evaluateParticleAnimations(&t.p, 0.5f);
    const int k = int(0.5f * 4094.0f);
    EXPECT_EQ(t->scaleX, easingTable()[kEaseRegularIn * kEasingTableSamples + k]);
}

// Progress at age `age` of a linear 0 -> 1 tween of duration 2 (or 1) that
// started at 0, evaluated by the repeating evaluation.
float progressAt(uint8_t repeatMode, float duration, float age) {
    TestParticle t;
    addParticleAnimationFrom(&t.p, ParticleField::PivotX, 0, repeatMode, 0, 0.0f, 1.0f, duration, 0.0f);
    evaluateRepeatingParticleAnimations(&t.p, age);
    return t->pivotX;
}

TEST(ParticleAnimation, RepeatModes) {
    struct Row {
        const char* name;
        uint8_t mode;
        float duration, age, progress;
    };
    const Row rows[] = {
        {"clamp past the end", kParticleRepeatClamp, 2.0f, 5.0f, 1.0f},
        {"loop c=2.5", kParticleRepeatLoop, 2.0f, 5.0f, 0.5f},
        {"ping-pong c=1.5", kParticleRepeatPingPong, 1.0f, 1.5f, 0.5f},
        {"ping-pong c=1", kParticleRepeatPingPong, 1.0f, 1.0f, 1.0f},
        {"ping-pong c=2", kParticleRepeatPingPong, 1.0f, 2.0f, 0.0f},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(progressAt(row.mode, row.duration, row.age), row.progress, 0.001f) << row.name;
    }
    // The plain evaluation ignores the repeat mode.
    TestParticle t;
    addParticleAnimationFrom(&t.p, ParticleField::PivotY, 0, kParticleRepeatLoop, 0, 0.0f, 1.0f, 2.0f, 0.0f);
    evaluateParticleAnimations(&t.p, 5.0f);
    EXPECT_EQ(t->pivotY, 1.0f);
}

TEST(ParticleAnimation, FieldsNameEveryFloatFromWidthToBlue) {
    TestParticle t;
    EXPECT_EQ(particleField(&t.p, ParticleField::Width), &t->width);
    EXPECT_EQ(particleField(&t.p, ParticleField::Age), &t->age);
    EXPECT_EQ(particleField(&t.p, ParticleField::PivotZ), &t->pivotZ);
    EXPECT_EQ(particleField(&t.p, ParticleField::Frame), &t->frame);
    EXPECT_EQ(particleField(&t.p, ParticleField::Blue), &t->blue);
}

TEST(ParticleAnimation, OutOfRangeArgumentsAreRefusedAndLogged) {
    struct Row {
        const char* name;
        ParticleField field;
        uint8_t easing;
        uint8_t repeatMode;
    };
    const Row rows[] = {
        {"field past blue", ParticleField(kParticleFieldCount), 0, 0},
        {"easing past the table", ParticleField::Alpha, uint8_t(kEasingTableCurves), 0},
        {"repeat mode past ping-pong", ParticleField::Alpha, 0, uint8_t(kParticleRepeatPingPong + 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        keld::test::LogCapture log;
        TestParticle t;
        EXPECT_FALSE(addParticleAnimation(&t.p, row.field, row.easing, row.repeatMode, kParticleValueFloat, 2.0f,
                                          0.0f, 0.0f));
        EXPECT_FALSE(addParticleAnimationFrom(&t.p, row.field, row.easing, row.repeatMode, kParticleValueFloat, 1.0f,
                                              2.0f, 1.0f, 0.0f));
        EXPECT_EQ(t->animationCount, 0);
        EXPECT_EQ(t->alpha, 1.0f);
        EXPECT_EQ(log.matching("refused").size(), 2u);
    }
}

}  // namespace
