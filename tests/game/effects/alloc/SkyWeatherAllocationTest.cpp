// The sky and the weather stay off the heap in steady frames: the battle's
// three weather effects at their targets (200 snowflakes, 200 dust, 400
// motes) topping up what dies from the warmed pool, and the sun on screen
// with its chain, its ring and 20 torch blooms under a battle world.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/files/BundleIndex.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/sky/SunEffect.h"
#include "game/effects/sky/SunRing.h"
#include "game/effects/sky/TorchLightBloom.h"
#include "game/effects/weather/EnvironmentEffects.h"
#include "support/EffectBattleWorld.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

class SkyWeatherAllocation : public EffectKitTest {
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

TEST_F(SkyWeatherAllocation, SteadyWeatherFramesWithoutTheHeap) {
    Camera* eye = kit().layer3D().camera;
    auto* snow = kit().add(new EnvironmentEffects(eye, 0.75f, 0.5f));
    auto* dust = kit().add(new EnvironmentEffects(eye, 1.25f, 0.5f));
    auto* motes = kit().add(new EnvironmentEffects(eye, 1.0f, 1.0f));
    snow->withSnow = 1;
    dust->withDust = 1;
    dust->wind = Vector3{3.0f, 0.0f, 1.0f};
    motes->withMotes = 1;
    for (EnvironmentEffects* w : {snow, dust, motes}) w->play(0.0f);
    // Long enough for motes to fade and be topped up again, which grows the
    // pool as far as the measured frames need.
    kit().stepFrames(150);
    EXPECT_EQ(countAllocations([&] { ParticleSystem::updateAllSystems(); }, 30), 0);
}

TEST_F(SkyWeatherAllocation, SteadySunRingAndTorchFramesWithoutTheHeap) {
    Camera* eye = kit().layer3D().camera;
    auto* hero = kit().add(new Game3DModel());
    EffectBattleWorld world(eye, hero);
    auto* sun = kit().add(new SunEffect(1.0f, 0.75f), 10.0f, 20.0f, 0.0f);
    auto* ring = new SunRing(sun, 1.5f);
    sun->addChild(ring);
    sun->play(0.0f);
    for (int i = 0; i < 20; ++i) kit().add(new TorchLightBloom(0.4f), float(i * 10 - 100), 5.0f, float(i % 3) * 20.0f);
    kit().stepFrames(10);
    ASSERT_TRUE(sun->isInView());
    ASSERT_EQ(sun->flareSprites.size(), 10u);
    EXPECT_EQ(countAllocations([&] { kit().stepFrames(1); }, 10), 0);
}

}  // namespace
}  // namespace keld::testing
