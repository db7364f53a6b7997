// The battle's sun (size 1, intensity 0.75, no screen halo unless a case
// wants it) and its ring in the kit, whose camera looks at the origin: the
// sun's place by hour and distance, the glare by the sun's distance from the
// screen centre, the flare axis, the occlusion fade, a new flare style, the
// chain fading out when the sun leaves, the world halo, a trigger without a
// 2D layer or a second time, and which outlives which of the sun and its
// overlay; the ring's alpha and scale by its distance from the centre and
// when it hides. Screen points are UI units (the 2D layer's): the kit's 128
// pixels are not 128 UI units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/scene/Camera.h"
#include "game/effects/sky/ScreenGlow.h"
#include "game/effects/sky/SunEffect.h"
#include "game/effects/sky/SunRing.h"
#include "support/EffectBattleWorld.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

class SunEffectTest : public EffectKitTest {
protected:
    Camera& camera() { return *kit().layer3D().camera; }
    // A world point that shows (dx, dy) UI units from the screen centre.
    Vector3 pointAt(float dx, float dy, float along = 40.0f) {
        // The camera's rays start from view units.
        const Vector2 screen = uiScreenSize();
        const float kx = camera().viewWidth() / screen.x, ky = camera().viewHeight() / screen.y;
        const Camera::Ray ray = camera().screenToWorldRay(false, true, (screen.x / 2 + dx) * kx, (screen.y / 2 + dy) * ky);
        return ray.start + ray.direction * along;
    }
    SunEffect* sunAt(const Vector3& at, bool withHalo = false) {
        auto* sun = kit().add(new SunEffect(1.0f, 0.75f), at.x, at.y, at.z);
        sun->withHaloSprite = uint8_t(withHalo);
        sun->play(0.0f);
        return sun;
    }
    Vector2 screenOf(const Vector3& world) { return camera().worldToScreen(true, world.x, world.y, world.z); }
    static Vector2 centre() {
        const Vector2 s = uiScreenSize();
        return {s.x / 2, s.y / 2};
    }
    std::vector<TypedReference<Sprite>> flaresOf(SunEffect& sun) { return sun.flareSprites; }
    static int liveCount(const std::vector<TypedReference<Sprite>>& refs) {
        int n = 0;
        for (const auto& r : refs) n += r.get() != nullptr;
        return n;
    }
};

TEST_F(SunEffectTest, TheSunSitsOnItsCircleByTheHour) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float hour, distance, turn;
        Vector3 offset, fromEffect;
    };
    const Row rows[] = {
        {10.0f, 0.0f, 0.0f, {0, 0, 0}, {0, 0, 0}},
        {12.0f, 100.0f, 0.0f, {0, 100, 0}, {0, 100, 0}},
        {6.0f, 100.0f, 0.0f, {0, 0, 100}, {0, 0, 100}},
        {0.0f, 100.0f, 0.0f, {0, -100, 0}, {0, -100, 0}},
        // Turned half round, the effect's z points the other way.
        {6.0f, 100.0f, 180.0f, {0, 0, 100}, {0, 0, -100}},
        // What is not finite is 0.
        {nan, 100.0f, 0.0f, {0, -100, 0}, {0, -100, 0}},
        {12.0f, inf, 0.0f, {0, 0, 0}, {0, 0, 0}},
    };
    const Vector3 e{10.0f, 20.0f, 30.0f};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.hour << " " << r.distance << " " << r.turn);
        SunEffect* sun = sunAt(e);
        sun->hour = r.hour;
        sun->distance = r.distance;
        sun->setRotation(0.0f, r.turn, 0.0f);
        kit().stepFrames(1);
        EXPECT_NEAR(sun->sunOffset.x, r.offset.x, 1e-3f);
        EXPECT_NEAR(sun->sunOffset.y, r.offset.y, 1e-3f);
        EXPECT_NEAR(sun->sunOffset.z, r.offset.z, 1e-3f);
        const Vector3 world = sun->getSunPosition(true);
        EXPECT_NEAR(world.x, e.x + r.fromEffect.x, 1e-3f);
        EXPECT_NEAR(world.y, e.y + r.fromEffect.y, 1e-3f);
        EXPECT_NEAR(world.z, e.z + r.fromEffect.z, 1e-3f);
        if (r.offset.y == 0.0f && r.offset.z == 0.0f) {
            const Vector3 own = sun->getSunPosition(false);
            EXPECT_NEAR(own.x, e.x, 1e-3f) << "the effect's own place either way";
            EXPECT_NEAR(own.z, e.z, 1e-3f);
        }
        sun->destroy();
        kit().stepFrames(1);
    }
    auto* odd = kit().add(new SunEffect(nan, inf));
    EXPECT_EQ(odd->size, 0.0f) << "a size that is not finite is 0";
    EXPECT_EQ(odd->durationScale, 0.0f);
}

TEST_F(SunEffectTest, TheGlareShowsOnlyNearTheScreenCentre) {
    struct Row {
        float r, scale, alpha;
    };
    // With glareScale 1.5: f = 1 - r / 150, scale f x 1.5, alpha min(1, 1.5 f).
    for (const Row& row : {Row{0.0f, 1.5f, 1.0f}, Row{75.0f, 0.75f, 0.75f}, Row{150.0f, 0.0f, 0.0f},
                           Row{220.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(row.r);
        SunEffect* sun = sunAt(pointAt(row.r, 0.0f));
        sun->glareScale = 1.5f;
        kit().stepFrames(8);
        Sprite* glare = sun->glareSprite.get();
        ASSERT_NE(glare, nullptr);
        EXPECT_NEAR(glare->scaleX, row.scale, 2e-3f);
        EXPECT_NEAR(glare->alpha, row.alpha, 2e-3f);
        const Vector2 p = screenOf(sun->getSunPosition(true));
        EXPECT_NEAR(glare->x, p.x, 1e-3f);
        EXPECT_NEAR(glare->y, p.y, 1e-3f);
        EXPECT_TRUE(sun->isInView());
        ASSERT_EQ(sun->flareSprites.size(), 10u) << "the chain shows wherever the sun is on screen";
        for (const auto& f : sun->flareSprites) EXPECT_GT(f.get()->alpha, 0.0f);
        EXPECT_EQ(sun->overlay.get()->alpha, sun->alpha);
        sun->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(SunEffectTest, TenFlaresWithoutJitterRunFromTheMirroredPointTowardTheSun) {
    SunEffect* sun = sunAt(pointAt(40.0f, 30.0f));
    kit().stepFrames(1);
    ASSERT_EQ(sun->flareJitter.size(), 10u);
    for (float& j : sun->flareJitter) {
        EXPECT_GE(j, -0.2f);
        EXPECT_LT(j, 0.2f);
        j = 0.0f;
    }
    kit().stepFrames(1);
    const Vector2 p = screenOf(sun->getSunPosition(true));
    const Vector2 c = centre();
    const Vector2 d{2.4f * (p.x - c.x), 2.4f * (p.y - c.y)};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const Sprite* f = sun->flareSprites[size_t(i)].get();
        EXPECT_NEAR(f->x, p.x - d.x + d.x * float(i) / 10.0f, 1e-2f);
        EXPECT_NEAR(f->y, p.y - d.y + d.y * float(i) / 10.0f, 1e-2f);
    }
    // The first on the far side of the centre, the last most of the way to the sun.
    EXPECT_LT(sun->flareSprites[0].get()->x, c.x);
    EXPECT_NEAR(sun->flareSprites[9].get()->x, p.x - 0.1f * d.x, 1e-2f);
}

TEST_F(SunEffectTest, AnOccludedSunFadesAQuarterOfTheWayATickAndComesBack) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        const float k = 30.0f / fps;
        SunEffect* sun = sunAt(pointAt(0.0f, 0.0f));
        kit().stepFrames(2);
        ASSERT_EQ(sun->alpha, 1.0f);
        sun->setOccluded(true);
        EXPECT_TRUE(sun->isOccluded());
        EXPECT_EQ(sun->targetAlpha, 0.0f);
        kit().stepFrames(1);
        const float once = 1.0f - 0.25f * k;
        EXPECT_NEAR(sun->alpha, once, 1e-5f);
        EXPECT_NEAR(sun->overlay.get()->alpha, once, 1e-5f) << "the screen sprites with it";
        sun->setOccluded(false);
        EXPECT_EQ(sun->targetAlpha, 1.0f);
        kit().stepFrames(1);
        EXPECT_NEAR(sun->alpha, once + (1.0f - once) * 0.25f * k, 1e-5f);
        // Setting the same again changes nothing.
        sun->targetAlpha = 0.5f;
        sun->setOccluded(false);
        EXPECT_EQ(sun->targetAlpha, 0.5f);
    }
}

TEST_F(SunEffectTest, ANewFlareStyleFadesTheChainAndTheNextShowsWhenTheSunComesBack) {
    const Vector3 ahead = pointAt(0.0f, 0.0f);
    SunEffect* sun = sunAt(ahead);
    kit().stepFrames(2);
    const std::vector<TypedReference<Sprite>> old = flaresOf(*sun);
    ASSERT_EQ(old.size(), 10u);
    for (const auto& f : old) EXPECT_EQ(f.get()->frameTime, 1.0f);
    sun->setFlareStyle(1);
    EXPECT_TRUE(sun->flareSprites.empty());
    EXPECT_TRUE(sun->flareJitter.empty());
    EXPECT_EQ(liveCount(old), 10) << "fading";
    kit().stepFrames(4);
    EXPECT_EQ(liveCount(old), 0) << "gone after 0.1 s";
    kit().stepFrames(10);
    EXPECT_TRUE(sun->flareSprites.empty()) << "none while the sun stays on screen";
    // Away behind the camera, then back.
    sun->setPosition(0.0f, 160.0f, 2000.0f);
    kit().stepFrames(1);
    EXPECT_FALSE(sun->isInView());
    sun->setPositionVec(ahead);
    kit().stepFrames(1);
    ASSERT_EQ(sun->flareSprites.size(), 10u);
    for (const auto& f : sun->flareSprites) EXPECT_EQ(f.get()->frameTime, 3.0f);
    sun->setFlareStyle(1);
    EXPECT_EQ(sun->flareSprites.size(), 10u) << "the same style keeps the chain";
}

TEST_F(SunEffectTest, LeavingTheScreenFadesTheChainThenEmptiesTheLists) {
    struct Row {
        const char* name;
        Vector3 away;
        bool hidden;
        int framesToEmpty;
        bool shownWhileFading;
    };
    // Beside the view but ahead: the fading chain shows; behind: it does not.
    // A hidden sun fades its chain in 0.1 s.
    const Row rows[] = {
        {"beside", Vector3{900.0f, 0.0f, 0.0f}, false, 10, true},
        {"behind", Vector3{0.0f, 160.0f, 2000.0f}, false, 10, false},
        {"hidden", Vector3{}, true, 4, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SunEffect* sun = sunAt(pointAt(0.0f, 0.0f));
        kit().stepFrames(8);
        const std::vector<TypedReference<Sprite>> chain = flaresOf(*sun);
        ASSERT_EQ(chain.size(), 10u);
        if (r.hidden) sun->setVisible(0);
        else sun->setPositionVec(r.away);
        kit().stepFrames(1);
        EXPECT_FALSE(sun->isInView());
        EXPECT_EQ(sun->flareSprites.size(), 10u) << "kept while they fade";
        if (!r.hidden) EXPECT_EQ(sun->overlay.get()->alpha > 0.0f, r.shownWhileFading);
        else EXPECT_EQ(sun->overlay.get()->visibilityCounter, 0) << "the overlay follows the sun";
        kit().stepFrames(r.framesToEmpty - 2);
        EXPECT_FALSE(sun->flareSprites.empty());
        kit().stepFrames(2);
        EXPECT_TRUE(sun->flareSprites.empty());
        EXPECT_EQ(liveCount(chain), 0);
        EXPECT_EQ(sun->overlay.get()->alpha, 0.0f) << "nothing left to show";
        sun->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(SunEffectTest, TheHaloLayersOfAFreshSunTurnEachTheirWay) {
    SunEffect* sun = sunAt(Vector3{0.0f, 0.0f, 0.0f});
    sun->hour = 12.0f;
    sun->distance = 100.0f;
    ASSERT_EQ(sun->getParticleCount(), 3);
    std::vector<Particle*> halo;
    for (ParticleLink* l = sun->firstParticle; l; l = l->next) halo.push_back(static_cast<Particle*>(l));
    const float turns[] = {1.0f, -0.8f, 0.6f};
    const float scales[] = {1.0f, 0.75f, 0.5f};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(halo[i]->type, SunEffect::kHalo);
        EXPECT_EQ(halo[i]->frame, 0);
        EXPECT_EQ(halo[i]->width, 2000.0f);
        EXPECT_NEAR(halo[i]->rotationRateZ, turns[i], 1e-6f);
        EXPECT_EQ(halo[i]->scaleX, scales[i]);
        EXPECT_EQ(halo[i]->alpha, 1.0f);
    }
    const auto channel = [](float v) { return int(v); };
    EXPECT_EQ(int(halo[0]->blue), channel(sun->color1.z));
    EXPECT_NEAR(float(halo[1]->blue), (sun->color1.z + sun->color2.z) / 2.0f, 1.0f) << "half way";
    EXPECT_EQ(int(halo[2]->red), channel(sun->color2.x));
    EXPECT_EQ(int(halo[2]->blue), channel(sun->color2.z));
    kit().stepFrames(3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(halo[i]->rotationZ, 3.0f * turns[i], 1e-4f) << "a degree a tick at most";
        EXPECT_NEAR(halo[i]->y, 100.0f, 1e-3f) << "on the sun";
    }
    EXPECT_EQ(sun->getParticleCount(), 3) << "never fading, never dying";
}

TEST_F(SunEffectTest, WithoutA2DLayerTheTriggerMakesOnlyTheWorldHalo) {
    Layer2D& layer = kit().layer2D();
    layer.setDestroyWhenReplaced(false);
    kit().app().set2DLayer(nullptr);
    SunEffect* sun = sunAt(pointAt(0.0f, 0.0f), true);
    EXPECT_EQ(sun->overlay.get(), nullptr);
    EXPECT_EQ(sun->glareSprite.get(), nullptr);
    EXPECT_EQ(sun->haloSprite.get(), nullptr);
    EXPECT_EQ(sun->getParticleCount(), 3);
    kit().stepFrames(3);
    EXPECT_TRUE(sun->isInView());
    EXPECT_TRUE(sun->flareSprites.empty()) << "no overlay to hold a chain";
    kit().app().set2DLayer(&layer);
    layer.setDestroyWhenReplaced(true);
}

TEST_F(SunEffectTest, ASecondTriggerReplacesTheOverlayWithItsSprites) {
    SunEffect* sun = sunAt(pointAt(0.0f, 0.0f), true);
    kit().stepFrames(2);
    TypedReference<DisplayObject> first(sun->overlay.get());
    TypedReference<Sprite> firstGlare(sun->glareSprite.get());
    const std::vector<TypedReference<Sprite>> chain = flaresOf(*sun);
    ASSERT_TRUE(first);
    sun->restart();
    kit().stepFrames(2);
    EXPECT_FALSE(first) << "the first overlay is not left on screen";
    EXPECT_FALSE(firstGlare);
    EXPECT_EQ(liveCount(chain), 0);
    ASSERT_NE(sun->overlay.get(), nullptr);
    EXPECT_EQ(sun->overlay.get()->parent, &kit().layer2D());
    EXPECT_EQ(sun->flareSprites.size(), 10u) << "a new chain on the new overlay";
    EXPECT_EQ(sun->flareSprites[0].get()->parent, sun->overlay.get());
}

TEST_F(SunEffectTest, TheOverlayGoesWithTheSunAndTheSunOutlivesItsOverlay) {
    {
        SunEffect* sun = sunAt(pointAt(0.0f, 0.0f), true);
        kit().stepFrames(1);
        TypedReference<DisplayObject> overlay(sun->overlay.get());
        ASSERT_EQ(overlay.get()->parent, &kit().layer2D());
        EXPECT_EQ(kit().layer2D().getChildIndex(overlay.get()), 0) << "first in the 2D layer";
        sun->destroy();
        kit().stepFrames(1);
        EXPECT_FALSE(overlay);
    }
    {
        TypedReference<SunEffect> sun(sunAt(pointAt(0.0f, 0.0f), true));
        kit().stepFrames(1);
        sun.get()->overlay.get()->destroy();
        kit().stepFrames(3);
        ASSERT_TRUE(sun);
        EXPECT_EQ(sun.get()->overlay.get(), nullptr);
        EXPECT_EQ(sun.get()->glareSprite.get(), nullptr);
        // Leaving with every flare gone: nothing fades, the lists empty at once.
        EXPECT_EQ(sun.get()->flareSprites.size(), 10u);
        sun.get()->setPosition(0.0f, 160.0f, 2000.0f);
        kit().stepFrames(1);
        EXPECT_TRUE(sun.get()->flareSprites.empty());
        sun.get()->setFlareStyle(1);
        sun.get()->destroy();
        kit().stepFrames(1);
    }
}

// --- The ring ---------------------------------------------------------------------------------

class SunRingTest : public SunEffectTest {};

TEST_F(SunRingTest, TheRingHidesWhileItsSunIsOutOfViewOrOccluded) {
    EffectBattleWorld world(&camera(), nullptr);
    struct Row {
        const char* name;
        bool occluded, away, shown;
    };
    for (const Row& r : {Row{"in view", false, false, true}, Row{"occluded", true, false, false},
                         Row{"out of view", false, true, false}}) {
        SCOPED_TRACE(r.name);
        SunEffect* sun = sunAt(r.away ? Vector3{0.0f, 160.0f, 2000.0f} : pointAt(30.0f, 20.0f));
        auto* ring = new SunRing(sun, 1.5f);
        sun->addChild(ring);
        sun->setOccluded(r.occluded);
        kit().stepFrames(2);
        ASSERT_NE(ring->ringSprite.get(), nullptr);
        EXPECT_EQ(ring->ringSprite.get()->alpha > 0.0f, r.shown);
        TypedReference<Sprite> sprite(ring->ringSprite.get());
        sun->destroy();
        kit().stepFrames(1);
        EXPECT_FALSE(sprite) << "the ring's sprite goes with the ring";
    }
}

TEST_F(SunRingTest, TheRingFollowsItsPointGrowingAndFadingWithItsDistanceFromTheCentre) {
    EffectBattleWorld world(&camera(), nullptr);
    const Vector2 screen = uiScreenSize();
    const float quarter = 0.25f * std::min(screen.x, screen.y);
    struct Row {
        float d, scale, alpha;
    };
    // Scale 1.5 x max(0.2, d); alpha max(0.07, 0.25 d) up to 1, then
    // 0.25 (2 - d) squared.
    for (const Row& r : {Row{0.0f, 0.3f, 0.07f}, Row{0.5f, 0.75f, 0.125f}, Row{1.0f, 1.5f, 0.25f},
                         Row{1.5f, 2.25f, 0.0625f}, Row{2.0f, 3.0f, 0.0f}}) {
        SCOPED_TRACE(r.d);
        auto* ring = kit().add(new SunRing(nullptr, 1.5f));
        ring->setPositionVec(pointAt(0.0f, -r.d * quarter));
        kit().stepFrames(1);
        const Sprite* sprite = ring->ringSprite.get();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(kit().layer2D().getChildIndex(sprite), 0);
        EXPECT_NEAR(sprite->scaleX, r.scale, 2e-3f);
        EXPECT_NEAR(sprite->alpha, r.alpha, 2e-3f);
        const Vector2 p = screenOf(ring->getPosition());
        EXPECT_NEAR(sprite->x, p.x, 1e-3f) << "at its point in UI units";
        EXPECT_NEAR(sprite->y, p.y, 1e-3f);
        ring->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(SunRingTest, WithoutASunTheRingShowsOnlyInTheBattleCamerasView) {
    auto* ring = kit().add(new SunRing(nullptr, 1.5f));
    ring->setPositionVec(pointAt(10.0f, 10.0f));
    kit().stepFrames(1);
    EXPECT_EQ(ring->ringSprite.get()->alpha, 0.0f) << "no battle world";
    {
        EffectBattleWorld world(&camera(), nullptr);
        kit().stepFrames(1);
        EXPECT_GT(ring->ringSprite.get()->alpha, 0.0f);
        ring->setPosition(0.0f, 160.0f, 2000.0f);
        kit().stepFrames(1);
        EXPECT_EQ(ring->ringSprite.get()->alpha, 0.0f) << "behind the camera";
    }
    {
        EffectBattleWorld world(nullptr, nullptr);
        ring->setPositionVec(pointAt(10.0f, 10.0f));
        kit().stepFrames(1);
        EXPECT_EQ(ring->ringSprite.get()->alpha, 0.0f) << "a battle world without a camera";
    }
}

}  // namespace
}  // namespace keld::testing
