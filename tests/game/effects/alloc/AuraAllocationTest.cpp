// Auras stay off the heap in their steady frames (motes, sparks, halos and
// rings emitting, a shield open, the fortify outline walking round a
// building), and an energy ring of the auras or the swirl allocates only its
// tube: what a bare tube of the same look costs, beside the animator's index
// entry for the new target and, for the swirl, its next delayed call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/particles/ParticleModule.h"
#include "engine/scene/primitive/Tube.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/FortifyEffects.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "game/effects/auras/SwirlingEnergyEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

class ShieldedBuilding : public Game3DModel {
public:
    ShieldedBuilding() : Game3DModel("", 0) {
        addIntProperty("modelType", 2);
        addIntProperty("shieldCount", 1);
    }
    void getBounds(float minOut[3], float maxOut[3]) override {
        for (int k = 0; k < 3; ++k) {
            minOut[k] = 0.0f;
            maxOut[k] = 30.0f;
        }
    }
};

class AuraAllocation : public EffectKitTest {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
    }
    void TearDown() override {
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
    AuraEffect* auraOf(std::initializer_list<int> types) {
        auto* e = kit().add(new AuraEffect(1.0f));
        for (int type : types) e->addAura("t" + std::to_string(type), type, 255, 200, 100, 1.0f, 0.0f, -1.0f, 0.0f);
        e->play(0.0f);
        return e;
    }
    // A bare tube with a ring's look, kept as a child of `owner`.
    static void bareTube(DisplayObject& owner, const std::string& sheet) {
        auto* t = new Tube(24, false, 80.0f, 80.0f, 20.0f, 1.0f, 1.0f, 0.0f, 0.0f);
        t->setName("energy");
        t->setIgnoreLighting(true);
        t->setAlphaBlending(true);
        t->setTexture(sheet, 128.0f, 128.0f);
        owner.addChild(t);
    }
};

TEST_F(AuraAllocation, SteadyFramesWithoutTheHeap) {
    for (int i = 0; i < 3; ++i) auraOf({0, 8, 4, 15, 9, 33, 14, 22});
    auto* shield = kit().add(new ShieldAuraEffect(36, 1.0f));
    shield->play(0.0f);
    auto* building = kit().add(new ShieldedBuilding(), 200.0f, 0.0f, 0.0f);
    auto* fortify = kit().add(new FortifyEffects());
    fortify->fortifyFor(-1.0f);
    // Grows the pools and the collections' sub-collections beyond what the
    // measured frames need.
    for (int i = 0; i < 60; ++i) {
        building->lastRenderFrame = renderFrameNumber();
        kit().stepFrames(1);
    }
    EXPECT_EQ(countAllocations(
                  [&] {
                      building->lastRenderFrame = renderFrameNumber();
                      globalAnimator().advance();
                      ParticleSystem::updateAllSystems();
                  },
                  12),
              0);
}

TEST_F(AuraAllocation, AnEnergyRingAllocatesOnlyItsTube) {
    constexpr int kRuns = 4;
    static const std::string sheet = kAuraParticlesSheet;
    AuraEffect* holder = auraOf({});
    // Rings first, whichever test ran before: the first grow the animator's
    // pools once, and past forty targets its index rehashes at most once in
    // a measured run of four.
    AuraEffect* warm = auraOf({});
    for (int i = 0; i < 40; ++i) warm->addParticle(36);
    bareTube(*holder, sheet);
    const long tube = countAllocations([&] { bareTube(*holder, sheet); }, kRuns);
    EXPECT_GT(tube, 0);
    AuraEffect* e = auraOf({});
    for (int type : {36, 37, 38}) {
        SCOPED_TRACE(type);
        const long ring = countAllocations([&] { e->addParticle(type); }, kRuns);
        // Beside the tubes: the animator's index entry for each new target,
        // and its buckets growing once or twice.
        EXPECT_LE(ring, tube + kRuns + 2);
    }
    auto* swirl = kit().add(new SwirlingEnergyEffect(20.0f, 0.1f));
    swirl->play(0.0f);
    const long spawn = countAllocations([&] { swirl->spawnRing(); }, kRuns);
    // And each ring's next delayed call, which holds its functor.
    EXPECT_LE(spawn, tube + 2 * kRuns + 2);
}

}  // namespace
}  // namespace keld::testing
