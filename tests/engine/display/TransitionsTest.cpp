// Show and hide transitions: played once per state change, the hide at half
// the time with the mirrored easing, over whole subtrees, rebased when the
// object is aligned, and finished when the direction changes.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/FrameClock.h"

namespace keld {
namespace {

class TransitionsTest : public testing::DisplayTest {
protected:
    void TearDown() override {
        testing::DisplayTest::TearDown();
        // Drops what the deleted objects left on the animator.
        globalAnimator().advanceBy(0.0f);
    }
    // An object shown at x 0 that slides in from x -100 (hidden for now).
    DisplayObject* sliding(DisplayObject* parent, float delay, float duration, int easing = 17) {
        DisplayObject* o = make(parent);
        o->addMoveTransition(kTransitionX, easing, delay, duration, -100.0f, 0.0f);
        o->transitionsShown = 0;
        return o;
    }
    static Animation* running(DisplayObject* o, float* value) { return globalAnimator().findAnimation(o, value); }
};

TEST_F(TransitionsTest, HideEasingMirrorsTheShow) {
    const int rows[][2] = {{16, 17}, {17, 16}, {19, 20}, {20, 19}, {18, 18}, {21, 21}, {2, 2}, {0, 0}};
    for (const auto& row : rows) EXPECT_EQ(hideEasing(row[0]), row[1]) << row[0];
}

TEST_F(TransitionsTest, InTwiceThenOut) {
    DisplayObject* o = sliding(nullptr, 0.1f, 0.4f);
    EXPECT_FLOAT_EQ(o->playTransitionsIn(0.0f), 0.5f);
    EXPECT_EQ(o->x, -100.0f);  // hidden while the delay runs
    Animation* in = running(o, &o->x);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->name(), kTransitionAnimationName);
    EXPECT_EQ(in->easing(), 17);
    EXPECT_FLOAT_EQ(in->duration(), 0.4f);
    EXPECT_FLOAT_EQ(in->delay(), 0.1f);
    EXPECT_EQ(in->endValue(), 0.0f);
    EXPECT_TRUE(o->isTransitionRunning(false));

    globalAnimator().advanceBy(0.3f);
    const float midway = o->x;
    EXPECT_GT(midway, -100.0f);
    EXPECT_LT(midway, 0.0f);
    const int count = globalAnimator().animationCount();
    EXPECT_EQ(o->playTransitionsIn(0.0f), 0.0f);
    EXPECT_EQ(running(o, &o->x), in);
    EXPECT_EQ(globalAnimator().animationCount(), count);
    EXPECT_EQ(o->x, midway);

    EXPECT_FLOAT_EQ(o->playTransitionsOut(0.05f), 0.25f);
    EXPECT_EQ(o->x, 0.0f);  // the show was finished first
    Animation* out = running(o, &o->x);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->name(), kTransitionAnimationName);
    EXPECT_EQ(out->easing(), 16);
    EXPECT_FLOAT_EQ(out->duration(), 0.2f);
    EXPECT_FLOAT_EQ(out->delay(), 0.05f);
    EXPECT_EQ(out->endValue(), -100.0f);
    EXPECT_EQ(o->playTransitionsOut(0.0f), 0.0f);
    globalAnimator().advanceBy(0.26f);
    EXPECT_EQ(o->x, -100.0f);
    EXPECT_FALSE(o->isTransitionRunning(true));
}

// A hide right after a show whose delay has not passed yet starts from the
// shown position, not from the hidden one.
TEST_F(TransitionsTest, OutBeforeTheShowStarted) {
    DisplayObject* o = sliding(nullptr, 0.5f, 0.4f);
    o->playTransitionsIn(0.0f);
    o->playTransitionsOut(0.0f);
    EXPECT_EQ(o->x, 0.0f);
    ASSERT_NE(running(o, &o->x), nullptr);
    EXPECT_EQ(running(o, &o->x)->endValue(), -100.0f);
    globalAnimator().advanceBy(1.0f);
    EXPECT_EQ(o->x, -100.0f);
}

TEST_F(TransitionsTest, PlaysOverTheSubtree) {
    DisplayObject* root = make();
    DisplayObject* parent = make(root);
    DisplayObject* child = sliding(parent, 0.2f, 0.3f);
    DisplayObject* grandchild = sliding(child, 0.0f, 1.0f);
    root->transitionsShown = parent->transitionsShown = 0;
    EXPECT_FALSE(parent->hasTransitions(false));
    EXPECT_TRUE(parent->hasTransitions(true));
    EXPECT_FALSE(root->hasTransitions(true));  // children only, not deeper

    EXPECT_FLOAT_EQ(root->playTransitionsIn(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(running(child, &child->x)->delay(), 0.7f);
    EXPECT_FALSE(root->isTransitionRunning(false));
    EXPECT_TRUE(root->isTransitionRunning(true));
    for (DisplayObject* o : {root, parent, child, grandchild}) EXPECT_EQ(o->transitionsShown, 1);

    EXPECT_FLOAT_EQ(root->playTransitionsOut(0.0f), 0.5f);
    for (DisplayObject* o : {root, parent, child, grandchild}) EXPECT_EQ(o->transitionsShown, 0);
    globalAnimator().advanceBy(0.6f);
    EXPECT_FALSE(root->isTransitionRunning(true));
    EXPECT_EQ(child->x, -100.0f);
    EXPECT_EQ(grandchild->x, -100.0f);
}

TEST_F(TransitionsTest, InstantTransitionsTakeOneFrame) {
    DisplayObject* instant = sliding(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(instant->playTransitionsIn(0.0f), frameStep());
    EXPECT_EQ(instant->playTransitionsOut(0.0f), frameStep());

    DisplayObject* none = make();
    none->transitionsShown = 0;
    EXPECT_EQ(none->playTransitionsIn(0.0f), 0.0f);

    // A child already shown plays nothing, but the parent still had
    // transitions below it.
    DisplayObject* parent = make();
    parent->transitionsShown = 0;
    DisplayObject* shown = sliding(parent, 0.0f, 1.0f);
    shown->transitionsShown = 1;
    EXPECT_EQ(parent->playTransitionsIn(0.0f), frameStep());
    EXPECT_FALSE(shown->isTransitionRunning(false));
}

TEST_F(TransitionsTest, FinishJumpsToTheEnd) {
    DisplayObject* o = sliding(nullptr, 0.0f, 1.0f);
    EXPECT_FALSE(o->finishTransitions());
    o->playTransitionsIn(0.0f);
    globalAnimator().advanceBy(0.1f);
    EXPECT_TRUE(o->finishTransitions());
    EXPECT_EQ(o->x, 0.0f);
    EXPECT_FALSE(o->isTransitionRunning(false));
    EXPECT_FALSE(make()->finishTransitions());
}

TEST_F(TransitionsTest, AlignmentRebasesPositionTransitions) {
    DisplayObject* root = make();
    DisplayObject* target = make(root);
    target->width = target->height = 100.0f;
    DisplayObject* o = sliding(root, 0.0f, 1.0f);
    o->width = o->height = 10.0f;
    o->addMoveTransition(kTransitionY, 0, 0.0f, 1.0f, 30.0f, 50.0f);
    auto* fade = AnimationTemplated<FloatAlphaTransform>::allocate();
    fade->setAnimationTarget(o);
    fade->setValueAddress(&o->alpha);
    fade->setKind(2);
    fade->setDuration(1.0f);
    fade->setEndValue(1.0f);
    fade->setStartValue(0.0f);
    o->addTransition(fade, 0.0f);

    o->alignTo(target, 4);
    ASSERT_EQ(o->transitions.size(), 3u);
    const Animation& x = *o->transitions[0].show;
    const Animation& y = *o->transitions[1].show;
    EXPECT_EQ(x.startValue(), -55.0f);
    EXPECT_EQ(x.endValue(), 45.0f);
    EXPECT_EQ(y.startValue(), 25.0f);
    EXPECT_EQ(y.endValue(), 45.0f);
    EXPECT_EQ(fade->startValue(), 0.0f);
    EXPECT_EQ(o->transitions[2].offset, 1.0f);

    o->playTransitionsIn(0.0f);
    EXPECT_EQ(o->x, -55.0f);
    EXPECT_EQ(o->y, 25.0f);
    EXPECT_EQ(o->alpha, 0.0f);
    globalAnimator().advanceBy(1.1f);
    EXPECT_EQ(o->x, 45.0f);
    EXPECT_EQ(o->alpha, 1.0f);
}

// A record may move a value of another object; once that object is gone
// its record plays nothing.
TEST_F(TransitionsTest, RecordOfAGoneObject) {
    DisplayObject* o = make();
    DisplayObject* other = make();
    auto* fade = AnimationTemplated<FloatAlphaTransform>::allocate();
    fade->setAnimationTarget(other);
    fade->setValueAddress(&other->alpha);
    fade->setDuration(1.0f);
    fade->setEndValue(1.0f);
    fade->setStartValue(0.0f);
    o->addTransition(fade, 0.0f);
    o->transitionsShown = 0;
    delete other;
    const int count = globalAnimator().animationCount();
    EXPECT_EQ(o->playTransitionsIn(0.0f), frameStep());
    EXPECT_EQ(o->playTransitionsOut(0.0f), frameStep());
    EXPECT_EQ(globalAnimator().animationCount(), count);
}

}  // namespace
}  // namespace keld
