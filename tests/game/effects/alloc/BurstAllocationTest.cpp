// The bursts stay off the heap in their steady frames (animations running,
// wisps, flakes and rim puffs made), and a trigger allocates only what it
// starts: nothing for the particle-only bursts; the void, the shockwave and
// the energy sphere take their animations from the pools and at most an
// index entry for a particle they animate.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/EnergySphereExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"
#include "game/effects/explosions/SnowExplosionEffect.h"
#include "game/effects/explosions/VoidExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

Effect* makeBurstOfKind(int kind) {
    switch (kind) {
        case 0: return new VoidExplosionEffect(1.0f);
        case 1: return new DirtExplosionEffect(1.0f);
        case 2: return new SnowExplosionEffect(1.0f);
        case 3: return new EnergyExplosionEffect(1.0f);
        case 4: return new LightBeamExplosionEffect(1.0f);
        case 5: return new ShockwaveExplosionEffect(1.0f);
        default: return new EnergySphereExplosionEffect(1.0f);
    }
}
constexpr int kBurstKindCount = 7;

class BurstAllocation : public EffectKitTest {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
    }
    void TearDown() override {
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
    // Grows the particle and animation pools beyond what the measured work holds.
    void warm() {
        for (int i = 0; i < 3; ++i) {
            for (int kind = 0; kind < kBurstKindCount; ++kind) kit().add(makeBurstOfKind(kind))->play(0.0f);
        }
        kit().stepFrames(3);
        kit().layer3D().destroyAllChildren();
        kit().stepFrames(1);
        deleteDeferredObjects();
    }
};

TEST_F(BurstAllocation, SteadyFramesWithoutTheHeap) {
    warm();
    for (int kind = 0; kind < kBurstKindCount; ++kind) kit().add(makeBurstOfKind(kind))->play(0.0f);
    kit().stepFrames(3);
    EXPECT_EQ(countAllocations(
                  [&] {
                      globalAnimator().advance();
                      ParticleSystem::updateAllSystems();
                  },
                  8),
              0);
}

TEST_F(BurstAllocation, ATriggerAllocatesOnlyWhatItStarts) {
    warm();
    for (int kind = 0; kind < kBurstKindCount; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<Effect*> made;
        for (int i = 0; i < 3; ++i) made.push_back(kit().add(makeBurstOfKind(kind)));
        size_t next = 0;
        const long n = countAllocations([&] { made[next++]->play(0.0f); }, 2);
        // The animated ones may add their new targets (the sphere or tube,
        // the glow or disc) to the animator's index, which may also grow its
        // buckets once (amortised, depending on what earlier work left in
        // it); the animations come from their pools.
        const bool animated = kind == 0 || kind == 5 || kind == 6;
        if (animated) EXPECT_LE(n, 2 * 2 + 1);
        else EXPECT_EQ(n, 0);
    }
}

}  // namespace
}  // namespace keld::testing
