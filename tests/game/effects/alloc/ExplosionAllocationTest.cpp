// The fire explosion and the spark burst stay off the heap in their steady
// frames, and a trigger allocates only the effect objects it makes: a lone
// (normal-blended) explosion's or a spark burst's none, the additive split
// its copy's construction.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/SparkExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

class ExplosionAllocation : public EffectKitTest {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
    }
    void TearDown() override {
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
    // Grows the particle pool beyond what the measured work holds at once.
    void warmPool() {
        for (int i = 0; i < 4; ++i) kit().add(new ExplosionEffect(0, 1.0f))->play(0.0f);
        kit().stepFrames(3);
        kit().layer3D().destroyAllChildren();
        deleteDeferredObjects();
    }
};

TEST_F(ExplosionAllocation, SteadyFramesWithoutTheHeap) {
    warmPool();
    for (int i = 0; i < 2; ++i) kit().add(new ExplosionEffect(0, 1.0f))->play(0.0f);
    kit().add(new SparkExplosionEffect(1.0f))->play(0.0f);
    kit().stepFrames(2);
    EXPECT_EQ(countAllocations([&] { ParticleSystem::updateAllSystems(); }, 8), 0);
}

TEST_F(ExplosionAllocation, ATriggerAllocatesOnlyTheEffectObjects) {
    warmPool();
    std::vector<ExplosionEffect*> lone;
    for (int i = 0; i < 3; ++i) {
        auto* e = kit().add(new ExplosionEffect(0, 1.0f));
        e->setBlendMode(0);
        lone.push_back(e);
    }
    size_t next = 0;
    EXPECT_EQ(countAllocations([&] { lone[next++]->play(0.0f); }, 2), 0) << "a lone burst";

    std::vector<SparkExplosionEffect*> sparks;
    for (int i = 0; i < 3; ++i) sparks.push_back(kit().add(new SparkExplosionEffect(1.0f)));
    next = 0;
    EXPECT_EQ(countAllocations([&] { sparks[next++]->play(0.0f); }, 2), 0) << "a spark burst";

    // The split: what one more explosion's construction costs, no more.
    std::vector<ExplosionEffect*> made;
    const long construct = countAllocations([&] { made.push_back(new ExplosionEffect(0, 1.0f)); }, 2);
    for (ExplosionEffect* e : made) delete e;
    std::vector<ExplosionEffect*> hosts;
    for (int i = 0; i < 3; ++i) hosts.push_back(kit().add(new ExplosionEffect(0, 1.0f)));
    next = 0;
    const long split = countAllocations([&] { hosts[next++]->play(0.0f); }, 2);
    EXPECT_GT(construct, 0);
    EXPECT_LE(split, construct + 4 * 2) << "the copy, its place among the host's children";
}

}  // namespace
}  // namespace keld::testing
