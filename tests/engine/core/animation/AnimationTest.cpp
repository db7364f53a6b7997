#include "engine/core/animation/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnimationTestSupport.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"

namespace {

using animation_test::Recorder;
using animation_test::Sprite;
using keld::Animation;
using keld::AnimationTemplated;
using keld::AnimatorObject;

struct AnimationTest : ::testing::Test {
    AnimatorObject animator;
    Sprite sprite;
    Recorder recorder;

    // A plain float animation of sprite.x.
    Animation* animateX(int easing, float duration, float end, float delay = 0.0f, int mode = 0) {
        return animator.addAnimation(new Animation(&sprite, &sprite.x), easing, mode, duration, end, delay);
    }
    // The values after each step.
    std::vector<float> steps(int count, float seconds) {
        std::vector<float> seen;
        for (int i = 0; i < count; ++i) {
            animator.advanceBy(seconds);
            seen.push_back(sprite.x);
        }
        return seen;
    }
};

TEST_F(AnimationTest, EasedValueAtHalfTime) {
    struct Case {
        int easing;
        float expected;  // from 10 by 20 at half of one second
    } cases[] = {
        {keld::kEaseLinear, 20.0f},
        {keld::kEaseRegularIn, 15.0f},
        {keld::kEaseRegularOut, 25.0f},  // start + 0.75 × change
        {keld::kEaseRegularInOut, 20.0f},
        {keld::kEaseStrongIn, 10.0f + 20.0f / 32},
    };
    for (const Case& c : cases) {
        sprite.x = 10.0f;
        animateX(c.easing, 1.0f, 30.0f);
        animator.advanceBy(0.5f);
        EXPECT_FLOAT_EQ(sprite.x, c.expected) << c.easing;
        animator.advanceBy(0.5f);
        EXPECT_FLOAT_EQ(sprite.x, 30.0f) << c.easing;
        EXPECT_EQ(animator.animationCount(), 0) << c.easing;
    }
}

TEST_F(AnimationTest, VeryShortAnimationWithoutDelaySetsTheEndAtOnce) {
    struct Case {
        float duration;
        float delay;
        float valueAtOnce;
    } cases[] = {
        {0.0f, 0.0f, 8.0f},
        {0.009f, 0.0f, 8.0f},
        {-1.0f, 0.0f, 8.0f},
        {0.0f, 0.5f, 0.0f},  // delayed: waits
        {0.01f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        sprite.x = 0.0f;
        recorder.log.clear();
        Animation* a = animateX(keld::kEaseLinear, c.duration, 8.0f, c.delay);
        recorder.listen(a);
        EXPECT_EQ(sprite.x, c.valueAtOnce) << c.duration << " " << c.delay;
        EXPECT_FLOAT_EQ(a->duration(), 0.01f);
        // A tiny step keeps an instant animation at its end.
        animator.advanceBy(0.001f);
        if (c.valueAtOnce == 8.0f) {
            EXPECT_EQ(sprite.x, 8.0f);
        }
        animator.advanceBy(1.0f);
        EXPECT_EQ(sprite.x, 8.0f);
        EXPECT_EQ(recorder.log, "210") << "events still arrive for " << c.duration;
    }
}

TEST_F(AnimationTest, EventsArriveStartedThenCycleEndThenFinished) {
    Animation* a = animateX(keld::kEaseLinear, 0.5f, 1.0f, 0.25f);
    recorder.listen(a);
    animator.advanceBy(0.25f);
    EXPECT_EQ(recorder.log, "2");
    EXPECT_TRUE(a->isStarted());
    animator.advanceBy(0.25f);
    EXPECT_EQ(recorder.log, "2");
    animator.advanceBy(0.25f);
    EXPECT_EQ(recorder.log, "210");
}

TEST_F(AnimationTest, StoppedAnimationFiresNothingAndKeepsItsValue) {
    Animation* a = animateX(keld::kEaseLinear, 1.0f, 10.0f);
    recorder.listen(a);
    animator.advanceBy(0.5f);
    EXPECT_EQ(animator.stopAnimationsOf(&sprite), 1);
    animator.advanceBy(1.0f);
    EXPECT_EQ(recorder.log, "2");  // only its start, before the stop
    EXPECT_FLOAT_EQ(sprite.x, 5.0f);
}

TEST_F(AnimationTest, RepeatsSwapOrRestart) {
    struct Case {
        const char* name;
        void (*setUp)(Animation*);
        float step;
        std::vector<float> values;
        const char* events;
    } cases[] = {
        {"endless yo-yo", [](Animation* a) { a->setRepeat(0, -1, 0.0f, 0.0f); }, 0.5f,
         {5, 10, 5, 0, 5, 10, 5, 0}, "21111"},
        {"negative count is endless too", [](Animation* a) { a->setRepeat(-3, -1, 0.0f, 0.0f); }, 1.0f,
         {10, 0, 10, 0, 10, 0}, "2111111"},
        {"two one-way repeats", [](Animation* a) {
             a->setOneWay(true);
             a->setRepeat(2, -1, 0.0f, 0.0f);
         },
         0.5f, {5, 10, 5, 10, 5, 10, 10}, "21110"},
        {"repeat from a value, longer", [](Animation* a) { a->setRepeatFrom(1, -1, 2.0f, 4.0f, 0.0f); }, 1.0f,
         {10, 2, 0, 0}, "2110"},
        {"pause before each repeat", [](Animation* a) { a->setRepeat(1, -1, 0.0f, 0.5f); }, 0.5f,
         {5, 10, 10, 5, 0, 0}, "2110"},
        {"repeat with another easing", [](Animation* a) { a->setRepeat(1, keld::kEaseRegularOut, 0.0f, 0.0f); },
         0.5f, {5, 10, 2.5f, 0}, "2110"},
    };
    for (const Case& c : cases) {
        animator.endAll(true);
        sprite.x = 0.0f;
        recorder.log.clear();
        Animation* a = animateX(keld::kEaseLinear, 1.0f, 10.0f);
        c.setUp(a);
        recorder.listen(a);
        const std::vector<float> seen = steps(static_cast<int>(c.values.size()), c.step);
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], c.values[i]) << c.name << " step " << i;
        EXPECT_EQ(recorder.log, c.events) << c.name;
    }
    animator.stopAnimationsOf(&sprite);
}

TEST_F(AnimationTest, NegativeOrNanStepsDoNotMoveTime) {
    animateX(keld::kEaseLinear, 1.0f, 10.0f, 0.0f);
    animator.advanceBy(0.5f);
    for (float step : {-1.0f, std::nanf("")}) animator.advanceBy(step);
    EXPECT_FLOAT_EQ(sprite.x, 5.0f);
    animator.advanceBy(0.5f);
    EXPECT_FLOAT_EQ(sprite.x, 10.0f);
}

TEST_F(AnimationTest, SetEndValueRetargetsARunningAnimation) {
    Animation* a = animateX(keld::kEaseLinear, 1.0f, 10.0f);
    animator.advanceBy(0.5f);
    a->setEndValue(20.0f);
    EXPECT_FLOAT_EQ(a->change(), 20.0f);
    animator.advanceBy(0.25f);
    EXPECT_FLOAT_EQ(sprite.x, 15.0f);
    animator.advanceBy(0.25f);
    EXPECT_FLOAT_EQ(sprite.x, 20.0f);
}

TEST_F(AnimationTest, ContinuousModeAddsItsChangeEveryThirtiethOfASecond) {
    Animation* a = new Animation(&sprite, &sprite.x);
    a->setContinuous(2.0f);
    animator.addAnimation(a, 0, 0, 0.0f, 0.0f, 0.0f);
    animator.advanceBy(0.5f);
    EXPECT_NEAR(sprite.x, 30.0f, 1e-4);
    a->setSpeed(2.0f);
    animator.advanceBy(0.5f);
    EXPECT_NEAR(sprite.x, 90.0f, 1e-4);
    EXPECT_TRUE(a->isRunning());  // without end
    animator.finishAnimationsOf(&sprite);
    EXPECT_NEAR(sprite.x, 90.0f, 1e-4);  // finishing stops it where it stands
}

TEST_F(AnimationTest, DelayedAnimationStartsFromTheValueAtItsStart) {
    animateX(keld::kEaseLinear, 1.0f, 10.0f, 0.5f);
    sprite.x = 5.0f;  // moved while it waits
    animator.advanceBy(0.5f);
    animator.advanceBy(0.5f);
    EXPECT_FLOAT_EQ(sprite.x, 7.5f);

    // An explicit start value is kept.
    animator.stopAnimationsOf(&sprite);
    sprite.x = 0.0f;
    Animation* a = new Animation(&sprite, &sprite.x);
    a->setStartValue(4.0f);
    animator.addAnimation(a, keld::kEaseLinear, 0, 1.0f, 8.0f, 0.5f);
    sprite.x = 100.0f;
    animator.advanceBy(0.5f);
    animator.advanceBy(0.5f);
    EXPECT_FLOAT_EQ(sprite.x, 6.0f);
}

TEST_F(AnimationTest, TemplatedKindsConvertAndMarkTheirTarget) {
    struct Case {
        const char* name;
        Animation* (*make)(Sprite&);
        float end;
        float (*read)(const Sprite&);
        float expected;  // the stored value at the end
        const char* marks;
    } cases[] = {
        {"alpha", [](Sprite& s) -> Animation* {
             auto* a = AnimationTemplated<keld::FloatAlphaTransform>::allocate();
             a->setAnimationTarget(&s);
             a->setValueAddress(&s.alpha);
             return a;
         },
         0.25f, [](const Sprite& s) { return s.alpha; }, 0.25f, "AA"},
        {"scale", [](Sprite& s) -> Animation* {
             auto* a = AnimationTemplated<keld::FloatScaleTransform>::allocate();
             a->setAnimationTarget(&s);
             a->setValueAddress(&s.scale[1]);
             return a;
         },
         2.0f, [](const Sprite& s) { return s.scale[1]; }, 2.0f, "SS"},
        {"tint byte rounds and clamps", [](Sprite& s) -> Animation* {
             auto* a = AnimationTemplated<keld::ByteTransform>::allocate();
             a->setAnimationTarget(&s);
             a->setValueAddress(&s.tint);
             return a;
         },
         300.0f, [](const Sprite& s) { return static_cast<float>(s.tint); }, 255.0f, "BB"},
        {"plain float marks nothing", [](Sprite& s) -> Animation* {
             return AnimationTemplated<keld::FloatValue>::allocate(&s, &s.x);
         },
         3.0f, [](const Sprite& s) { return s.x; }, 3.0f, ""},
        {"position without the display interface marks nothing", [](Sprite& s) -> Animation* {
             return AnimationTemplated<keld::FloatPositionTransform>::allocate(&s, &s.y);
         },
         3.0f, [](const Sprite& s) { return s.y; }, 3.0f, ""},
    };
    for (const Case& c : cases) {
        sprite.marks.clear();
        Animation* a = animator.addAnimation(c.make(sprite), keld::kEaseLinear, 0, 1.0f, c.end, 0.0f);
        ASSERT_NE(a, nullptr) << c.name;
        animator.advanceBy(0.5f);
        animator.advanceBy(0.5f);  // the end writes once more
        EXPECT_FLOAT_EQ(c.read(sprite), c.expected) << c.name;
        EXPECT_EQ(sprite.marks, c.marks) << c.name;
        // The finished animation went back to its pool already.
    }
    EXPECT_EQ(AnimationTemplated<keld::FloatAlphaTransform>::pool().inUse(), 0);
    EXPECT_EQ(AnimationTemplated<keld::ByteTransform>::pool().inUse(), 0);
}

TEST_F(AnimationTest, PooledAnimationsAreReused) {
    using Alpha = AnimationTemplated<keld::FloatAlphaTransform>;
    Alpha* first = Alpha::allocate(&sprite, &sprite.alpha);
    first->setName("fade");
    Animation* copy = first->clone();
    EXPECT_EQ(Alpha::pool().inUse(), 2);
    EXPECT_EQ(copy->name(), "fade");
    EXPECT_EQ(copy->valueAddress(), &sprite.alpha);
    first->release();
    copy->release();
    EXPECT_EQ(Alpha::pool().inUse(), 0);
    Alpha* again = Alpha::allocate();
    EXPECT_TRUE(again == first || again == copy);  // a block from the free list
    EXPECT_TRUE(again->name().empty());            // freshly constructed
    again->release();
}

TEST_F(AnimationTest, IntegerValuesRound) {
    int32_t counter = 0;
    auto* a = AnimationTemplated<keld::IntValue>::allocate();
    a->setOwner(&counter);
    a->setValueAddress(&counter);
    animator.addAnimation(a, keld::kEaseLinear, 0, 1.0f, 5.0f, 0.0f);
    animator.advanceBy(0.5f);
    EXPECT_EQ(counter, 2);  // 2.5 rounds to even
    animator.advanceBy(0.2f);
    EXPECT_EQ(counter, 4);  // 3.5 rounds to even
    animator.advanceBy(0.3f);
    EXPECT_EQ(counter, 5);
}

}  // namespace
