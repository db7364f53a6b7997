// A torch's bloom (size S 0.4) in the kit, whose camera looks at the origin,
// under a battle world of the kit's camera and a hero: the bloom and ring by
// the torch's place on screen and its distance from the hero; what it does
// without the bloom sprite (graphics quality 0), without a battle world, its
// camera or a hero; and the light-bloom sprite's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/Profile.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/sky/LightBloomSprite.h"
#include "game/effects/sky/ScreenGlow.h"
#include "game/effects/sky/TorchLightBloom.h"
#include "support/EffectBattleWorld.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

constexpr float kBloomS = 0.4f;

class TorchLightBloomTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        hadProfile_ = Profile::current() != nullptr;
        if (hadProfile_) keptQuality_ = Profile::current()->graphicsQuality;
    }
    void TearDown() override {
        if (hadProfile_ && Profile::current()) Profile::current()->graphicsQuality = keptQuality_;
        else if (!hadProfile_) Profile::setSingleton(nullptr);
        EffectKitTest::TearDown();
    }
    Camera& camera() { return *kit().layer3D().camera; }
    // A world point that shows (dx, dy) UI units from the screen centre.
    Vector3 pointAt(float dx, float dy, float along = 40.0f) {
        // The camera's rays start from view units.
        const Vector2 screen = uiScreenSize();
        const float kx = camera().viewWidth() / screen.x, ky = camera().viewHeight() / screen.y;
        const Camera::Ray ray = camera().screenToWorldRay(false, true, (screen.x / 2 + dx) * kx, (screen.y / 2 + dy) * ky);
        return ray.start + ray.direction * along;
    }
    Game3DModel* heroAt(const Vector3& at) {
        auto* hero = kit().add(new Game3DModel(), at.x, at.y, at.z);
        return hero;
    }
    TorchLightBloom* torchAt(const Vector3& at) { return kit().add(new TorchLightBloom(kBloomS), at.x, at.y, at.z); }
    void useQuality(int32_t quality) {
        if (!Profile::current()) Profile::setSingleton(new Profile);
        Profile::current()->graphicsQuality = quality;
    }
    void useNoProfile() {
        if (!hadProfile_) Profile::setSingleton(nullptr);
    }

    bool hadProfile_ = false;
    int32_t keptQuality_ = 1;
};

TEST_F(TorchLightBloomTest, TheBloomAndRingGrowAndFadeByThePlaceOnScreenAndTheDistanceFromTheHero) {
    const Vector3 centre = pointAt(0.0f, 0.0f);
    const Vector2 screen = uiScreenSize();
    // Just inside the left edge: r is half the width.
    const Vector3 edge = pointAt(-screen.x / 2 + 0.01f, 0.0f);
    struct Row {
        const char* name;
        Vector3 torch;
        float heroGap;  // in torch sizes, along x from the torch
        float bloomScale, bloomAlpha, ringScale, ringAlpha;
    };
    const float s = kBloomS;
    const Row rows[] = {
        {"centre, by the hero", centre, 0.0f, s, 0.5f, 0.25f * s, 0.05f},
        {"centre, 2375 S away", centre, 2375.0f, s, 0.25f, 0.25f * s, 0.025f},
        {"centre, 2500 S away", centre, 2500.0f, s, 0.0f, 0.25f * s, 0.0f},
        {"centre, 3000 S away", centre, 3000.0f, s, 0.0f, 0.25f * s, 0.0f},
        {"left edge, by the hero", edge, 0.0f, 0.5f * s, 0.25f, -1.0f, 0.0f},
        {"left edge, 2375 S away", edge, 2375.0f, 0.5f * s, 0.125f, -1.0f, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Game3DModel* hero = heroAt(Vector3{r.torch.x + r.heroGap * s, r.torch.y, r.torch.z});
        EffectBattleWorld world(&camera(), hero);
        TorchLightBloom* torch = torchAt(r.torch);
        kit().stepFrames(1);
        const Sprite* bloom = torch->bloomSprite.get();
        const Sprite* ring = torch->ringSprite.get();
        ASSERT_NE(bloom, nullptr);
        ASSERT_NE(ring, nullptr);
        EXPECT_NEAR(bloom->scaleX, r.bloomScale, 1e-3f);
        EXPECT_NEAR(bloom->alpha, r.bloomAlpha, 1e-3f);
        if (r.ringScale >= 0.0f) EXPECT_NEAR(ring->scaleX, r.ringScale, 1e-3f);
        if (r.ringAlpha >= 0.0f) EXPECT_NEAR(ring->alpha, r.ringAlpha, 1e-3f);
        const Vector2 p = camera().worldToScreen(true, r.torch.x, r.torch.y, r.torch.z);
        EXPECT_NEAR(ring->x, p.x, 1e-3f) << "at the torch's point in UI units";
        EXPECT_NEAR(ring->y, p.y, 1e-3f);
        torch->destroy();
        hero->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(TorchLightBloomTest, ATorchOutsideTheViewShowsNothing) {
    const Vector3 behind{0.0f, 160.0f, 2000.0f};
    Game3DModel* hero = heroAt(behind);
    EffectBattleWorld world(&camera(), hero);
    TorchLightBloom* torch = torchAt(pointAt(0.0f, 0.0f));
    hero->setPositionVec(torch->getPosition());
    kit().stepFrames(1);
    ASSERT_GT(torch->bloomSprite.get()->alpha, 0.0f) << "in view by the hero";
    // Behind the camera, by the hero again.
    torch->setPositionVec(behind);
    hero->setPositionVec(behind);
    kit().stepFrames(1);
    EXPECT_EQ(torch->bloomSprite.get()->alpha, 0.0f);
    EXPECT_EQ(torch->ringSprite.get()->alpha, 0.0f);
}

TEST_F(TorchLightBloomTest, WhatIsMissingHidesOrLeavesOutItsPart) {
    struct Row {
        const char* name;
        int32_t quality;  // -1: no profile
        bool world, camera, hero;
        bool bloom;
        float bloomAlpha, ringAlpha;
    };
    const Row rows[] = {
        // Graphics quality 0 makes no bloom: only the ring is set.
        {"quality 0", 0, true, true, true, false, 0.0f, 0.05f},
        {"no profile", -1, true, true, true, true, 0.5f, 0.05f},
        // Outside a battle world, or without its camera, both are hidden.
        {"no battle world", 1, false, false, false, true, 0.0f, 0.0f},
        {"no camera", 1, true, false, true, true, 0.0f, 0.0f},
        // Without a hero nothing fades with distance.
        {"no hero", 1, true, true, false, true, 0.5f, 0.05f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.quality >= 0) useQuality(r.quality);
        else if (hadProfile_) continue;
        else useNoProfile();
        const Vector3 at = pointAt(0.0f, 0.0f);
        // Far away: a hero would fade it out.
        Game3DModel* far = heroAt(Vector3{at.x + 5000.0f, at.y, at.z});
        Game3DModel* near = heroAt(at);
        std::unique_ptr<EffectBattleWorld> world;
        if (r.world) world = std::make_unique<EffectBattleWorld>(r.camera ? &camera() : nullptr, r.hero ? near : nullptr);
        TorchLightBloom* torch = torchAt(at);
        // A glow once shown, then the frame without what is missing.
        torch->ringSprite.get()->alpha = 0.6f;
        if (Sprite* bloom = torch->bloomSprite.get()) bloom->alpha = 0.6f;
        kit().stepFrames(1);
        EXPECT_EQ(torch->bloomSprite.get() != nullptr, r.bloom);
        if (const Sprite* bloom = torch->bloomSprite.get()) EXPECT_NEAR(bloom->alpha, r.bloomAlpha, 1e-3f);
        ASSERT_NE(torch->ringSprite.get(), nullptr);
        EXPECT_NEAR(torch->ringSprite.get()->alpha, r.ringAlpha, 1e-3f);
        EXPECT_EQ(torch->bloomSize, kBloomS);
        world.reset();
        torch->destroy();
        far->destroy();
        near->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(TorchLightBloomTest, TheRingGoesWithTheTorchAndASizeThatIsNotFiniteIsZero) {
    TorchLightBloom* torch = torchAt(pointAt(0.0f, 0.0f));
    TypedReference<Sprite> ring(torch->ringSprite.get());
    ASSERT_EQ(ring.get()->parent, &kit().layer2D());
    EXPECT_EQ(kit().layer2D().getChildIndex(ring.get()), 0);
    EXPECT_EQ(torch->bloomSprite.get()->parent, torch) << "the bloom moves with the torch";
    torch->destroy();
    kit().stepFrames(1);
    EXPECT_FALSE(ring);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -2.0f}) {
        EXPECT_EQ(kit().add(new TorchLightBloom(bad))->bloomSize, 0.0f) << bad;
    }
}

TEST_F(TorchLightBloomTest, TheLightBloomSpriteFollowsTheQualityUnlessForced) {
    useQuality(0);
    EXPECT_EQ(createLightBloomSprite(0xFF9900, false, 2.0f, 0.4f), nullptr);
    Sprite* forced = createLightBloomSprite(0xFF9900, true, 2.0f, 0.4f);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->getColor(), 0xFF9900);
    EXPECT_EQ(forced->getBillboardMode(), 2);
    EXPECT_EQ(forced->scaleX, 2.0f);
    EXPECT_EQ(forced->scaleZ, 2.0f);
    EXPECT_NEAR(forced->alpha, 0.4f, 1e-6f);
    EXPECT_EQ(forced->sortDepthFixed, 100.0f);
    EXPECT_EQ(forced->pivotX, forced->width / 2.0f);
    forced->destroy();
    useQuality(2);
    Sprite* made = createLightBloomSprite(0x123456, false, 1.0f, 0.0f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getColor(), 0x123456);
    made->destroy();
}

}  // namespace
}  // namespace keld::testing
