// Shots and blood stay off the heap: a shot allocates nothing but its bolt
// light (no more than a light added to the layer costs), a bleed nothing,
// and frames of a steady barrage and bleeding none.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/Light.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/shots/ShootingEffects.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

const Vector3 kFrom{-200.0f, 40.0f, 0.0f};
const Vector3 kTo{200.0f, 40.0f, 0.0f};

class ShotBloodAllocation : public EffectKitTest {
protected:
    void SetUp() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        EffectKitTest::SetUp();
        shots_ = kit().add(new ShootingEffects(1.0f));
        blood_ = kit().add(new BloodEffects());
        // Grows the particle pool beyond what the measured work holds.
        for (int i = 0; i < 40; ++i) barrage();
        kit().stepFrames(1);
        shots_->clearParticles();
        blood_->clearParticles();
        kit().stepFrames(1);
    }
    void TearDown() override {
        EffectKitTest::TearDown();
        File::setResourceRoot("");
    }
    void barrage() {
        shots_->muzzleFlash(255, 153, 0, kFrom, kTo, 20.0f);
        shots_->tracer(kFrom, kTo, 30.0f, 40.0f, 6.0f, 10.0f);
        shots_->fadingBeam(255, 0, 0, kFrom, kTo, 6.0f, 1.0f, 0.5f);
        shots_->beam(255, 0, 0, kFrom, kTo, 6.0f, 1.0f, 0.5f);
        shots_->slowFadeBeam(255, 0, 0, kFrom, kTo, 6.0f, 1.0f, 0.5f);
        shots_->segmentedBeam(0, 0, 255, kFrom, kTo, 8.0f, 1.0f, 0.5f);
        shots_->smokeBurst(200, 200, 200, 90, 90, 90, true, kFrom, kTo, 60.0f, 20.0f);
        blood_->framesSinceDrops = 100;
        blood_->bleed(8, 0.0f, 30.0f, 0.0f, 3.0f, 200, 0, 0, 1.0f, -1.0f);
    }

    ShootingEffects* shots_ = nullptr;
    BloodEffects* blood_ = nullptr;
};

TEST_F(ShotBloodAllocation, ShotsWithoutLightsAndBleedsAllocateNothing) {
    const std::function<void()> work[] = {
        [&] { shots_->muzzleFlash(255, 153, 0, kFrom, kTo, 20.0f); },
        [&] { shots_->tracer(kFrom, kTo, 30.0f, 40.0f, 6.0f, 10.0f); },
        [&] { shots_->fadingBeam(255, 0, 0, kFrom, kTo, 6.0f, 1.0f, 0.5f); },
        [&] { shots_->beam(255, 0, 0, kFrom, kTo, 6.0f, 1.0f, 0.5f); },
        [&] { shots_->segmentedBeam(0, 0, 255, kFrom, kTo, 8.0f, 1.0f, 0.5f); },
        [&] { shots_->smokeBurst(200, 200, 200, 90, 90, 90, true, kFrom, kTo, 60.0f, 20.0f); },
        [&] {
            blood_->framesSinceDrops = 100;
            blood_->bleed(8, 0.0f, 30.0f, 0.0f, 3.0f, 200, 0, 0, 1.0f, -1.0f);
        },
    };
    for (size_t i = 0; i < std::size(work); ++i) {
        EXPECT_EQ(countAllocations(work[i], 4), 0) << i;
        shots_->clearParticles();
        blood_->clearParticles();
    }
}

TEST_F(ShotBloodAllocation, ABoltAllocatesOnlyItsLight) {
    std::vector<Light*> lights;
    lights.reserve(16);
    std::vector<TypedReference<Light>> held;
    held.reserve(16);
    const long perLight = countAllocations(
        [&] {
            auto* light = new Light(Light::Point);
            kit().layer3D().addLight(light);
            held.emplace_back(light);
            lights.push_back(light);
        },
        4);
    for (Light* l : lights) l->destroy(true);
    kit().stepFrames(1);
    const long bolts = countAllocations([&] { shots_->energyBolt(kFrom, kTo, 30.0f, 40.0f, 8.0f, 10.0f); }, 4);
    EXPECT_GT(bolts, 0) << "the lights";
    EXPECT_LE(bolts, perLight);
    shots_->clearParticles();
    const long travelling =
        countAllocations([&] { shots_->travellingBolt(0, 255, 0, kFrom, kTo, 40.0f, 6.0f, 1.0f, 0.5f); }, 4);
    EXPECT_LE(travelling, perLight);
}

TEST_F(ShotBloodAllocation, SteadyFramesWithoutTheHeap) {
    for (int i = 0; i < 4; ++i) barrage();
    shots_->energyBolt(kFrom, kTo, 30.0f, 40.0f, 8.0f, 2.0f);
    kit().stepFrames(2);
    ASSERT_FALSE(shots_->boltLights.empty());
    EXPECT_EQ(countAllocations([&] { ParticleSystem::updateAllSystems(); }, 8), 0);
}

}  // namespace
}  // namespace keld::testing
