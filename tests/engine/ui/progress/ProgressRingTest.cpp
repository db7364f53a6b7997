// Progress rings: the arc of the value, the texture repeat of a partial
// ring, the caps at the arc's ends, the geometry hook, value animations and
// replacing caps (a cap passed again must survive: run under
// AddressSanitizer).
#include <gtest/gtest.h>

#include "engine/display/sprite/Sprite.h"
#include "engine/ui/progress/ProgressRing.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ProgressRingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addTexture("a", 4, 4);
    }
    ProgressRing* ring(float maxAngle = 360.0f) { return make<ProgressRing>(32, 30.0f, 40.0f, maxAngle); }
    static bool shown(const DisplayObject* cap) { return cap && cap->visibilityCounter >= 1; }
};

TEST_F(ProgressRingTest, NewRingIsFullWithItsCapsHidden) {
    ProgressRing* r = ring();
    EXPECT_EQ(r->getClassName(), "ProgressRing");
    EXPECT_DOUBLE_EQ(r->getValue(), 1.0);
    EXPECT_GE(r->arcDegrees, 359.9f);
    EXPECT_FLOAT_EQ(r->topRadius, 30.0f);
    EXPECT_FLOAT_EQ(r->bottomRadius, 40.0f);
    EXPECT_GT(r->triangleCount, 0);
    r->setCapImages("a", "");
    ASSERT_NE(r->cap1(), nullptr);
    EXPECT_FALSE(shown(r->cap1()));
    EXPECT_FALSE(shown(r->cap2()));
}

TEST_F(ProgressRingTest, ArcAndCapsFollowTheValue) {
    ProgressRing* r = ring();
    r->setCapImages("a", "");
    EXPECT_EQ(r->cap1()->textureName, "a");
    EXPECT_EQ(r->cap2()->textureName, "a");
    r->setRingValue(false, 0.25f);
    EXPECT_FLOAT_EQ(r->arcDegrees, 90.0f);
    EXPECT_DOUBLE_EQ(r->drawnFraction, 0.25);
    ASSERT_TRUE(shown(r->cap1()));
    ASSERT_TRUE(shown(r->cap2()));
    EXPECT_FLOAT_EQ(r->cap1()->rotationX, 90.0f);
    EXPECT_FLOAT_EQ(r->cap1()->rotationY, 90.0f);
    EXPECT_FLOAT_EQ(r->cap2()->rotationY, 180.0f);
    EXPECT_FLOAT_EQ(r->cap2()->rotationZ, 0.0f);
    EXPECT_FLOAT_EQ(r->cap2()->pivotY, -30.0f);
    EXPECT_FLOAT_EQ(r->cap2()->y, 0.1f);
    // Zero: no arc, nothing to draw.
    r->setRingValue(false, 0.0f);
    EXPECT_FLOAT_EQ(r->arcDegrees, 0.0f);
    EXPECT_EQ(r->triangleCount, 0);
    // Above the maximum: held at it, the full ring without caps.
    r->setRingValue(false, 3.0f);
    EXPECT_DOUBLE_EQ(r->getValue(), 1.0);
    EXPECT_GE(r->arcDegrees, 359.9f);
    EXPECT_FALSE(shown(r->cap1()));
}

TEST_F(ProgressRingTest, PartialRingRepeatsItsTextureByTheAngle) {
    ProgressRing* r = ring(180.0f);
    EXPECT_FLOAT_EQ(r->uRepeat, 0.5f);
    EXPECT_FLOAT_EQ(r->arcDegrees, 180.0f);
    r->setRingValue(false, 0.5f);
    EXPECT_FLOAT_EQ(r->arcDegrees, 90.0f);
}

TEST_F(ProgressRingTest, ValueSetThroughTheBaseDrawsAtTheNextHook) {
    ProgressRing* r = ring();
    r->setValue(false, 0.5);
    EXPECT_GE(r->arcDegrees, 359.9f);
    r->updateMesh();
    EXPECT_FLOAT_EQ(r->arcDegrees, 180.0f);
    // An unchanged value: the hook does nothing, refresh rebuilds anyway.
    const int32_t changes = r->positions.changeCount;
    r->updateMesh();
    EXPECT_EQ(r->positions.changeCount, changes);
    r->refresh();
    EXPECT_NE(r->positions.changeCount, changes);
    EXPECT_FALSE(r->forceRebuild);
}

TEST_F(ProgressRingTest, AnimatedValueSweepsToTheTarget) {
    ProgressRing* r = ring();
    r->animate = true;
    r->setRingValue(false, 0.0f);
    EXPECT_EQ(r->pendingAnimations, 1);
    EXPECT_DOUBLE_EQ(r->getValue(), 0.0);
    EXPECT_FLOAT_EQ(r->getDisplayedValue(), 1.0f);
    frames().step(3);
    r->updateMesh();
    EXPECT_GT(r->getDisplayedValue(), 0.0f);
    EXPECT_LT(r->getDisplayedValue(), 1.0f);
    EXPECT_FLOAT_EQ(r->arcDegrees, r->getDisplayedValue() * 360.0f);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(r->getDisplayedValue(), 0.0f);
    EXPECT_FLOAT_EQ(r->arcDegrees, 0.0f);
    // An unanimated set stops what runs.
    r->setRingValue(false, 1.0f);
    r->animate = false;
    r->setRingValue(false, 0.5f);
    EXPECT_EQ(r->pendingAnimations, 0);
    frames().run(0.3);
    EXPECT_FLOAT_EQ(r->getDisplayedValue(), 0.5f);
    EXPECT_FLOAT_EQ(r->arcDegrees, 180.0f);
}

TEST_F(ProgressRingTest, CapsPassedAgainAreKept) {
    ProgressRing* r = ring();
    auto* a = new Sprite();
    auto* b = new Sprite();
    r->setCaps(a, b);
    TypedReference<DisplayObject> keptA(a), keptB(b);
    r->setCaps(a, b);
    deleteDeferredObjects();
    EXPECT_EQ(keptA.get(), a);
    EXPECT_EQ(keptB.get(), b);
    EXPECT_EQ(a->parent, r);
    // Swapped: still both kept.
    r->setCaps(b, a);
    deleteDeferredObjects();
    EXPECT_EQ(r->cap1(), b);
    EXPECT_EQ(r->cap2(), a);
    // Replaced: the old one is released, null leaves a slot empty.
    auto* c = new Sprite();
    r->setCaps(c, nullptr);
    deleteDeferredObjects();
    EXPECT_EQ(keptA.get(), nullptr);
    EXPECT_EQ(keptB.get(), nullptr);
    EXPECT_EQ(r->cap1(), c);
    EXPECT_EQ(r->cap2(), nullptr);
    r->setRingValue(false, 0.5f);
    EXPECT_TRUE(shown(c));
}

}  // namespace
}  // namespace keld::testing
