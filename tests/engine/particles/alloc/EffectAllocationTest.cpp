// A running effect's frames (spawns, the per-type update, the follow pass,
// the running cache) stay off the heap once warm.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleTestSupport.h"
#include "engine/particles/SingleParticleEffects.h"

namespace {

using namespace keld;
using EffectAllocation = keld::testing::ParticleTest;

TEST_F(EffectAllocation, SteadyFramesWithoutTheHeap) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    Effect::resetGlobals();
    auto* fx = new SingleParticleEffects();
    fx->glowCompanions = true;
    auto frame = [&](int i) {
        fx->spawnBurst(uint32_t(i % 30), 8, -1, -1, -1, 5.0f, 0, 0, 0, 2.0f, 0, 0, 0, 1.0f);
        fx->spawnRow(0, -1, -1, -1, 5.0f, 0, 0, 0, 10, 0, 0, 2.0f, 0.5f, 0.1f, 0, 0, 0, 1.0f);
        fx->spawnRing(23, 6, -1, -1, -1, 5.0f, 0, 0, 0, -1.0f, 1.0f);
        fx->spawnSphere(12, 6, -1, -1, -1, 5.0f, 0, 0, 0, 1.0f, 2.0f, 3.0f, 1.0f);
        fx->updateSystem();
        Effect::followPass();
        (void)fx->isRunning();
    };
    // The pools grow to the most particles held at once; the measured frames
    // hold fewer.
    for (int i = 0; i < 20; ++i) frame(i);
    fx->clearParticles();
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 8; ++i) frame(i);
              }),
              0);
    delete fx;
    Effect::resetGlobals();
    File::setResourceRoot("");
}

}  // namespace
