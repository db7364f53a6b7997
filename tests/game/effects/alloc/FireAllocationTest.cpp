// Flames, bolts, sparks, dust and motes stay off the heap in their steady
// frames: burning flames of one and four tongues (tongues drawn anew
// included), a static ball striking, a collapse walking its outline and the
// menu emitting; a bolt's strike and a spark burst allocate nothing once the
// pool holds them.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/model/Model.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/dust/MenuEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

class FireAllocation : public EffectKitTest {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
    }
    void TearDown() override {
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
};

TEST_F(FireAllocation, SteadyFramesOfFlamesBoltsDustAndMotesWithoutTheHeap) {
    for (bool four : {false, true}) {
        auto* f = kit().add(new FlameEffect(30.0f, 0.4f, -1.0f));
        f->fourTongues = uint8_t(four);
        f->play(0.0f);
    }
    auto* ball = kit().add(new LightningEffect(0, 0, 0, 0, 0, 0, 1.0f), 0.0f, 40.0f, 0.0f);
    ball->setStatic(3, 40.0f, 1.0f);
    ball->play(0.0f);
    auto* building = new Model();
    kit().layer3D().addChild(building);
    kit().add(new BuildingCollapseEffect(building, -1.0f))->play(0.0f);
    auto* menu = new MenuEffect();
    menu->emitting = 1;
    kit().layer2D().addChild(menu);
    // Pools grown and the tongues' records made.
    kit().stepFrames(200);
    EXPECT_EQ(countAllocations([&] { ParticleSystem::updateAllSystems(); }, 30), 0);
}

TEST_F(FireAllocation, ABoltStrikeAndASparkBurstAllocateNothing) {
    // Grows the pool past one bolt of depth 8 and a burst.
    auto* big = kit().add(new LightningEffect(-300, 0, 0, 300, 0, 0, 1.0f));
    big->mainDepth = 8;
    big->play(0.0f);
    kit().add(new SparkEffect(5.0f))->play(0.0f);
    kit().layer3D().destroyAllChildren();
    kit().stepFrames(1);
    auto* bolt = kit().add(new LightningEffect(-300, 0, 0, 300, 0, 0, 1.0f));
    bolt->mainDepth = 8;
    auto* sparks = kit().add(new SparkEffect(5.0f));
    EXPECT_EQ(countAllocations([&] {
        bolt->clearParticles();
        bolt->strike();
    }, 3), 0);
    EXPECT_GT(bolt->getParticleCount(), 4000);
    EXPECT_EQ(countAllocations([&] {
        sparks->clearParticles();
        sparks->trigger();
    }, 3), 0);
}

}  // namespace
}  // namespace keld::testing
