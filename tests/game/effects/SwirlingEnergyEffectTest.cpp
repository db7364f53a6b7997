// The swirl in the kit (30 frames a second): the rings it adds every period
// (their tube, cell, spins, shrink and fades), how many live at once, the
// stop that cancels a ring already due and fades the living ones, the pause
// that leaves the rings and their calls running, the start that does not
// start a running swirl again, and the fade of the whole effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/primitive/Tube.h"
#include "game/effects/auras/EnergyRings.h"
#include "game/effects/auras/SwirlingEnergyEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Swirl = SwirlingEnergyEffect;

class SwirlingEnergyEffectTest : public EffectKitTest {
protected:
    // The sheet's size places the cell.
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
    }
    void TearDown() override {
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
    Swirl* swirl(float size = 20.0f, float period = 0.1f) {
        auto* e = kit().add(new Swirl(size, period));
        effect_.reset(e);
        return e;
    }
    static Tube* newestRing(const Swirl& e) {
        for (auto it = e.children().rbegin(); it != e.children().rend(); ++it) {
            if ((*it)->getName() == kEnergyRingName) return dynamic_cast<Tube*>(*it);
        }
        return nullptr;
    }
    static float secondsToNextRing(Swirl& e) {
        return globalDelayObject().delayTimeLeft(SpecificFunctor(&e, &Swirl::spawnRing));
    }
    TypedReference<Swirl> effect_;
};

TEST_F(SwirlingEnergyEffectTest, ARingIsATubeOfTheEffectsCellThatSpinsShrinksAndFades) {
    Swirl* e = swirl(20.0f, 0.1f);
    EXPECT_EQ(e->getClassName(), "SwirlingEnergyEffect");
    EXPECT_EQ(e->size, 25.0f);
    EXPECT_EQ(e->durationScale, 0.1f);
    EXPECT_EQ(e->frameTime, 4.0f);
    EXPECT_EQ(e->getParticleCount(), 0);
    e->setColor1(10, 200, 30, 1.0f);
    e->play(0.0f);
    EXPECT_TRUE(e->isRegistered());
    ASSERT_EQ(e->ringCount(), 1);
    Tube* ring = newestRing(*e);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->segments, 24);
    EXPECT_EQ(ring->topRadius, 25.0f);
    EXPECT_EQ(ring->bottomRadius, 25.0f);
    EXPECT_EQ(ring->height, 5.0f) << "0.2 x S";
    EXPECT_EQ(ring->pivotY, 2.5f);
    EXPECT_EQ(ring->rotationOrder, 1);
    EXPECT_EQ(ring->getColor() & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_EQ(ring->getTextureName(), e->getTextureName());
    // Cell 4 of the 4 x 4 grid: the first of the second row.
    EXPECT_EQ(ring->getTextureOffset().x, 0.0f);
    EXPECT_EQ(ring->getTextureOffset().y, 128.0f);
    EXPECT_EQ(ring->alpha, 0.0f);
    const float x0 = ring->rotationX, y0 = ring->rotationY;
    const float next = secondsToNextRing(*e);
    EXPECT_GE(next, 0.09f - 1e-5f);
    EXPECT_LE(next, 0.11f + 1e-5f);
    kit().stepFrames(3);
    EXPECT_GT(ring->alpha, 0.0f);
    EXPECT_NE(ring->rotationY, y0);
    EXPECT_NE(ring->rotationX, x0) << "tilted rings spin about x and z too";
    EXPECT_LT(ring->scaleX, 1.0f);
    EXPECT_EQ(ring->scaleY, 1.0f);
    TypedReference<Tube> first(ring);
    kit().stepFrames(15);  // 2 L is at most 0.44 s
    EXPECT_EQ(first.get(), nullptr) << "removed and released after its fade";
}

TEST_F(SwirlingEnergyEffectTest, FlatUnshrunkRingsOfAGivenHeight) {
    Swirl* e = swirl();
    e->flatRings = 1;
    e->shrinkRings = 0;
    e->ringHeight = 5.0f;
    e->play(0.0f);
    kit().stepFrames(2);
    Tube* ring = newestRing(*e);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->height, 5.0f);
    EXPECT_EQ(ring->rotationX, 0.0f);
    EXPECT_EQ(ring->rotationZ, 0.0f);
    EXPECT_EQ(ring->scaleX, 1.0f);
}

TEST_F(SwirlingEnergyEffectTest, ShortLivedRingsComeAboutOneAtATimeLongerOnesOverlap) {
    const auto ringsAlive = [&](float life) {
        Swirl* e = swirl(20.0f, 0.1f);
        e->ringLife = life;
        e->play(0.0f);
        int most = 0, sum = 0;
        for (int frame = 0; frame < 60; ++frame) {
            kit().stepFrames(1);
            most = std::max(most, e->ringCount());
            sum += e->ringCount();
        }
        e->destroy();
        kit().stepFrames(1);
        return std::vector<float>{float(most), float(sum) / 60.0f};
    };
    const std::vector<float> short_ = ringsAlive(0.05f);
    EXPECT_LE(short_[0], 2.0f);
    EXPECT_NEAR(short_[1], 1.0f, 0.35f);
    const std::vector<float> long_ = ringsAlive(0.2f);
    EXPECT_GE(long_[1], 3.0f) << "the defaults overlap below a period of 0.4 s";
}

TEST_F(SwirlingEnergyEffectTest, AStopCancelsTheRingDueThisFrameAndFadesTheRest) {
    Swirl* e = swirl(20.0f, 0.1f);
    const int32_t running = Effect::runningCount();
    e->play(0.0f);
    EXPECT_EQ(Effect::runningCount(), running + 1);
    // Until the next ring is due in the coming frame.
    for (int i = 0; i < 10 && secondsToNextRing(*e) > 1.0f / 30.0f; ++i) kit().stepFrames(1);
    ASSERT_LE(secondsToNextRing(*e), 1.0f / 30.0f);
    const int living = e->ringCount();
    ASSERT_GT(living, 0);
    e->stop();
    EXPECT_FALSE(globalDelayObject().hasDelayedCall(SpecificFunctor(e, &Swirl::spawnRing)));
    EXPECT_FALSE(e->isRegistered());
    EXPECT_EQ(Effect::runningCount(), running);
    EXPECT_EQ(e->ringCount(), 0) << "the fading rings lose their name";
    const int children = e->getNumChildren();
    EXPECT_EQ(children, living);
    kit().stepFrames(1);
    EXPECT_EQ(e->getNumChildren(), children) << "no new ring";
    kit().stepFrames(8);  // 0.3 s
    EXPECT_LE(e->getNumChildren(), children);
    kit().stepFrames(8);  // beyond 0.5 s
    EXPECT_EQ(e->getNumChildren(), 0);
}

TEST_F(SwirlingEnergyEffectTest, APausedSwirlKeepsItsRingsTurningAndNewOnesComing) {
    Swirl* e = swirl(20.0f, 0.1f);
    e->play(0.0f);
    kit().stepFrames(2);
    e->pause();
    EXPECT_TRUE(e->isPaused());
    EXPECT_FALSE(e->isRunning());
    Tube* ring = newestRing(*e);
    ASSERT_NE(ring, nullptr);
    const float turn = ring->rotationY, alpha = ring->alpha;
    kit().stepFrames(2);
    EXPECT_NE(ring->rotationY, turn);
    EXPECT_NE(ring->alpha, alpha);
    kit().stepFrames(6);
    EXPECT_NE(newestRing(*e), ring) << "new rings keep coming";
    // Started again while running: still paused, no second first ring.
    const int rings = e->ringCount();
    e->play(0.0f);
    EXPECT_TRUE(e->isPaused());
    EXPECT_EQ(e->ringCount(), rings);
}

TEST_F(SwirlingEnergyEffectTest, APauseBeforeTheStartDoesNothing) {
    Swirl* e = swirl();
    e->pause();
    EXPECT_FALSE(e->isPaused());
    e->play(0.0f);
    EXPECT_TRUE(e->isRunning());
    EXPECT_EQ(e->ringCount(), 1);
}

TEST_F(SwirlingEnergyEffectTest, FadingOutTheWholeEffect) {
    Swirl* stays = swirl();
    stays->play(0.0f);
    stays->fadeOutAfter(0.0f);
    kit().stepFrames(60);
    ASSERT_NE(effect_.get(), nullptr);
    EXPECT_EQ(stays->alpha, 1.0f);
    stays->destroy();
    kit().stepFrames(1);

    Swirl* e = swirl();
    e->play(0.0f);
    e->fadeOutAfter(1.0f);
    kit().stepFrames(33);
    ASSERT_NE(effect_.get(), nullptr);
    EXPECT_GT(e->alpha, 0.0f);
    EXPECT_LT(e->alpha, 1.0f);
    kit().stepFrames(5);  // 1.25 s and a frame
    EXPECT_EQ(effect_.get(), nullptr) << "alpha 0 at 1.25 s, then released";
}

}  // namespace
}  // namespace keld::testing
