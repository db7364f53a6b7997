// The fighter's per-frame presentation: blob shadows from the shared
// system, the legs of a two-part body, stun stars and the floating health
// bar; and that nothing of it, nor of the hit feedback, moves the
// synchronised stream.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/ProgressBar.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/scene/Camera.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterEffectsDouble.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// The harness fighter (radius 10, centre 20 up, at the origin on ground
// height 0, scale 1) with a shared blob system and the recording effects.
class FighterPresentationTest : public ::testing::Test {
protected:
    FighterPresentationTest() {
        shadows = new ParticleSystem();
        Game3DModel::sharedShadowSystem = shadows;
        f = make("fighter.rkm2");
    }
    ~FighterPresentationTest() override {
        Game3DModel::sharedShadowSystem = nullptr;
        if (shadows) shadows->destroy();
    }
    Game3DModel* make(const std::string& body) {
        Game3DModel* m = h.spawn(1, 0.0f, 0.0f, body);
        m->endStun();
        m->radius = 10.0f;
        m->centerOffset[0] = m->centerOffset[2] = 0.0f;
        m->centerOffset[1] = 20.0f;
        m->groundHeight = 0.0f;
        m->setPosition(0.0f, 0.0f, 0.0f);
        m->setScale(1.0f, 1.0f, 1.0f);
        return m;
    }

    FighterHarness h{21};
    test::RecordingFighterEffects effects;
    ParticleSystem* shadows = nullptr;
    Game3DModel* f = nullptr;
};

TEST_F(FighterPresentationTest, BlobSizeFadesWithHeightDownToOneFifth) {
    f->shadowSize = 20.0f;
    struct Case {
        float height, factor;
    };
    for (const Case& c : std::vector<Case>{{0.0f, 1.0f}, {-5.0f, 1.0f}, {40.0f, 0.5f}, {80.0f, 0.2f}, {200.0f, 0.2f}}) {
        SCOPED_TRACE(c.height);
        f->setPosition(3.0f, c.height, -4.0f);
        f->updateShadowBlobs();
        ASSERT_EQ(f->shadowBlobs.size(), 1u);
        const Particle* blob = f->shadowBlobs[0];
        EXPECT_FLOAT_EQ(blob->width, 20.0f * c.factor);
        EXPECT_FLOAT_EQ(blob->height, 20.0f * c.factor);
        EXPECT_FLOAT_EQ(blob->x, 3.0f);
        EXPECT_FLOAT_EQ(blob->z, -4.0f);
        EXPECT_FLOAT_EQ(blob->y, 0.0f + f->shadowHeight + f->shadowLift) << "on the ground, not under the fighter";
        EXPECT_FLOAT_EQ(blob->rotationX, 90.0f);
        EXPECT_FLOAT_EQ(blob->alpha, 0.75f);
    }
    EXPECT_EQ(shadows->getParticleCount(), 1) << "one blob, reused";

    // Scaled fighters scale the blob on x and z.
    f->setPosition(0.0f, 0.0f, 0.0f);
    f->setScale(2.0f, 1.0f, 3.0f);
    f->updateShadowBlobs();
    EXPECT_FLOAT_EQ(f->shadowBlobs[0]->width, 40.0f);
    EXPECT_FLOAT_EQ(f->shadowBlobs[0]->height, 60.0f);
}

TEST_F(FighterPresentationTest, DefaultShadowSizeFromRadiusElseFromTheModel) {
    struct Case {
        float radius, width, depth, expected;
    };
    for (const Case& c : std::vector<Case>{{10.0f, 0, 0, 20.0f}, {0.0f, 30.0f, 50.0f, 37.5f}, {0.0f, 50.0f, 30.0f, 37.5f}}) {
        f->radius = c.radius;
        f->width = c.width;
        f->depthSize = c.depth;
        f->shadowSize = -1.0f;
        f->updateShadowBlobs();
        EXPECT_FLOAT_EQ(f->shadowSize, c.expected) << c.radius;
    }
}

TEST_F(FighterPresentationTest, DiggingHidesBlobsWithoutRemovingThem) {
    f->updateShadowBlobs();
    ASSERT_EQ(f->shadowBlobs.size(), 1u);
    Particle* blob = f->shadowBlobs[0];
    f->digTime = 0.5f;
    f->updateShadowBlobs();
    ASSERT_EQ(f->shadowBlobs.size(), 1u);
    EXPECT_EQ(f->shadowBlobs[0], blob);
    EXPECT_FLOAT_EQ(blob->y, -1000000.0f);
    EXPECT_EQ(blob->dead, 0);
    f->digTime = -1.0f;
    f->updateShadowBlobs();
    EXPECT_GT(blob->y, 0.0f);
}

TEST_F(FighterPresentationTest, StackedBlobsLiftApartOnTheLocalStreamOnly) {
    f->shadowOffsets = {{0.0f, 0.0f}, {5.0f, -5.0f}};
    const int32_t sync = syncRandomDrawCount();
    const int32_t local = localRandomDrawCount();
    ASSERT_TRUE(f->addShadowBlob());
    EXPECT_GE(f->shadowLift, 0.1f);
    EXPECT_LT(f->shadowLift, 0.2f);
    ASSERT_TRUE(f->addShadowBlob());
    EXPECT_GE(f->shadowLift, 0.2f);
    EXPECT_LT(f->shadowLift, 0.3f);
    EXPECT_EQ(localRandomDrawCount() - local, 2);
    EXPECT_EQ(syncRandomDrawCount(), sync);
    EXPECT_EQ(f->shadowSystem, shadows);

    // Both update; the second sits at its offset.
    f->updateShadowBlobs();
    ASSERT_EQ(f->shadowBlobs.size(), 2u);
    EXPECT_FLOAT_EQ(f->shadowBlobs[1]->x, 5.0f);
    EXPECT_FLOAT_EQ(f->shadowBlobs[1]->z, -5.0f);

    f->hideShadowBlobs();
    EXPECT_TRUE(f->shadowBlobs.empty());
    shadows->updateSystem();
    EXPECT_EQ(shadows->getParticleCount(), 0) << "hidden blobs are freed by their system";
}

TEST_F(FighterPresentationTest, WithoutASharedSystemThereAreNoBlobs) {
    Game3DModel::sharedShadowSystem = nullptr;
    EXPECT_FALSE(f->addShadowBlob());
    f->updateShadowBlobs();
    EXPECT_TRUE(f->shadowBlobs.empty());
    EXPECT_EQ(f->shadowSystem, nullptr);
}

TEST_F(FighterPresentationTest, TheDeletedSystemIsForgotten) {
    f->updateShadowBlobs();
    ASSERT_EQ(f->shadowSystem, shadows);
    Game3DModel::sharedShadowSystem = nullptr;
    shadows->destroy();
    shadows = nullptr;
    EXPECT_EQ(f->shadowSystem, nullptr);
    EXPECT_TRUE(f->shadowBlobs.empty());
    f->updateShadowBlobs();  // nothing to write into
    EXPECT_TRUE(f->shadowBlobs.empty());
}

TEST_F(FighterPresentationTest, WalkingBlobsSwingBetweenBaseAndWalkOffsetAcrossTheCycle) {
    Game3DModel* m = make("fighter_frames.rkm2");
    ASSERT_FALSE(m->hasSkeletalAnimation());
    m->setRotation(0.0f, 30.0f, 0.0f);
    m->shadowOffsets = {{0.0f, 0.0f}};
    m->walkShadowOffsets = {{10.0f, 0.0f}};
    m->animationState = 101;
    m->firstFrame = 100;
    m->lastFrame = 120;
    const Vector3 forward = m->getForwardVector();
    struct Case {
        float frame, offset;
    };
    for (const Case& c : std::vector<Case>{{100.0f, 0.0f}, {105.0f, 2.5f}, {110.0f, 5.0f}, {115.0f, 2.5f}}) {
        SCOPED_TRACE(c.frame);
        m->frameTime = c.frame;
        m->updateShadowBlobs();
        ASSERT_EQ(m->shadowBlobs.size(), 1u);
        EXPECT_NEAR(m->shadowBlobs[0]->x, c.offset * -forward.z, 1e-4f);
        EXPECT_NEAR(m->shadowBlobs[0]->z, c.offset * forward.x, 1e-4f);
    }
    // Not walking: the base offset, unturned.
    m->animationState = 100;
    m->shadowOffsets = {{1.0f, 2.0f}};
    m->updateShadowBlobs();
    EXPECT_FLOAT_EQ(m->shadowBlobs[0]->x, 1.0f);
    EXPECT_FLOAT_EQ(m->shadowBlobs[0]->z, 2.0f);
}

TEST_F(FighterPresentationTest, LegsWalkByTheDirectionOfTheStep) {
    Game3DModel* m = make("fighter_frames.rkm2");
    Model* legs = m->lowerBody;
    ASSERT_NE(legs, nullptr);
    m->playbackSpeed = 1.5f;
    const uint32_t walk = legs->getAnimationFrameRange("walk");
    const uint32_t right = legs->getAnimationFrameRange("walk_right");
    ASSERT_NE(walk, right);
    const Vector3 fwd = m->getForwardVector();
    const Vector3 side{-fwd.z, 0.0f, fwd.x};
    struct Case {
        const char* name;
        Vector3 step;
        uint32_t range;
        float speed;
        bool atLastFrame;
    };
    const std::vector<Case> cases = {
        {"forward", {fwd.x * 2, 0, fwd.z * 2}, walk, 1.5f, false},
        {"backwards", {-fwd.x * 2, 0, -fwd.z * 2}, walk, -1.5f, true},
        {"right", {side.x * 2, 0, side.z * 2}, right, 1.5f, false},
        {"left", {-side.x * 2, 0, -side.z * 2}, right, -1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->setPosition(0.0f, 0.0f, 0.0f);
        m->previousPosition[0] = m->previousPosition[1] = m->previousPosition[2] = 0.0f;
        m->updateLowerBody();  // no step: synced, so the next step picks anew
        m->setPosition(c.step.x, c.step.y, c.step.z);
        m->updateLowerBody();
        EXPECT_EQ(uint32_t(legs->firstFrame) | uint32_t(legs->lastFrame) << 16, c.range);
        EXPECT_FLOAT_EQ(legs->playbackSpeed, c.speed);
        EXPECT_TRUE(legs->playing);
        if (c.atLastFrame) EXPECT_FLOAT_EQ(legs->frameTime, float(legs->lastFrame));
    }

    // No step: the legs copy the body's frame and speed.
    m->frameTime = 42.0f;
    m->playbackSpeed = 0.75f;
    m->previousPosition[0] = m->x;
    m->previousPosition[1] = m->y;
    m->previousPosition[2] = m->z;
    m->updateLowerBody();
    EXPECT_FLOAT_EQ(legs->frameTime, 42.0f);
    EXPECT_FLOAT_EQ(legs->playbackSpeed, 0.75f);

    // Mid-clip after a clip change, a new direction waits for the clip's end.
    m->previousPosition[0] = 0.0f;
    m->setPosition(fwd.x * 2, 0.0f, fwd.z * 2);
    m->updateLowerBody();
    ASSERT_EQ(uint32_t(legs->firstFrame) | uint32_t(legs->lastFrame) << 16, walk);
    legs->frameTime = float(legs->firstFrame) + 1.0f;
    m->previousPosition[0] = m->x - side.x * 2;
    m->previousPosition[2] = m->z - side.z * 2;
    m->updateLowerBody();
    EXPECT_EQ(uint32_t(legs->firstFrame) | uint32_t(legs->lastFrame) << 16, walk) << "kept until complete";
}

TEST_F(FighterPresentationTest, StunStarsOnlyWhileVisiblyStunnedAndAtTheirPeriod) {
    f->stunShown = 1;
    f->stunStarsScale = 2.0f;
    Effect* ring = f->getAuraEffect();
    ASSERT_NE(ring, nullptr);
    const auto stars = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < ring->getParticleCount(); ++i) {
            if (static_cast<Particle*>(ring->getParticleAt(i))->type == 8) ++n;
        }
        return n;
    };
    f->stunTime = 0.5f;
    f->showStunEffect();
    EXPECT_EQ(stars(), 0) << "0.5 s or less shows none";
    f->actionState = Game3DModel::ACTION_KNOCKED_DOWN;
    f->stunTime = 0.6f;
    f->showStunEffect();
    EXPECT_EQ(stars(), 0) << "knocked down";
    f->actionState = Game3DModel::ACTION_NORMAL;

    const int32_t sync = syncRandomDrawCount();
    f->showStunEffect();
    ASSERT_EQ(stars(), 1);
    auto* star = static_cast<Particle*>(ring->getParticleAt(ring->getParticleCount() - 1));
    EXPECT_GE(star->width, 12.0f * 1.3f * 2.0f);
    EXPECT_LT(star->width, 12.0f * 1.5f * 2.0f);
    EXPECT_FLOAT_EQ(star->x, 10.0f);
    EXPECT_FLOAT_EQ(star->y, 20.0f * f->stunStarsHeight);
    EXPECT_EQ(syncRandomDrawCount(), sync);

    // The next not before 0.2664 s (8 frames at 30 fps: 0.2667 s).
    for (int i = 0; i < 7; ++i) countFrame();
    f->showStunEffect();
    EXPECT_EQ(stars(), 1);
    countFrame();
    f->showStunEffect();
    EXPECT_EQ(stars(), 2);
}

TEST_F(FighterPresentationTest, HealthBarFadesInWhenHurtAndOutWhenHealedOrDead) {
    f->showHealthBar = 1;
    f->maxHp = 10.0f;
    f->hp = 10.0f;
    f->updateHealthBar();
    auto* holder = f->healthBarHolder.as<Layout>();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(f->healthBar, nullptr);
    EXPECT_EQ(f->healthBar->parent, holder);
    EXPECT_EQ(holder->parent, &h.world());
    globalAnimator().advanceBy(0.5f);
    EXPECT_FLOAT_EQ(holder->alpha, 0.0f) << "unhurt: invisible";
    EXPECT_FLOAT_EQ(holder->y, 40.0f);

    f->hp = 7.5f;
    f->updateHealthBar();
    globalAnimator().advanceBy(0.125f);
    EXPECT_NEAR(holder->alpha, 0.5f, 0.02f);
    globalAnimator().advanceBy(0.13f);
    EXPECT_FLOAT_EQ(holder->alpha, 1.0f);
    EXPECT_EQ(f->healthBar->getBarColor(), 0x7FFF00);
    EXPECT_DOUBLE_EQ(f->healthBar->getValue(), 7.5);
    f->updateHealthBar();
    EXPECT_TRUE(holder->ignoreLighting) << "while shown";
    EXPECT_FLOAT_EQ(holder->alpha, 1.0f);

    f->dead = 1;
    f->updateHealthBar();
    globalAnimator().advanceBy(0.26f);
    EXPECT_FLOAT_EQ(holder->alpha, 0.0f);
    EXPECT_EQ(f->healthBarHolder.as<Layout>(), holder) << "faded, not removed";

    // The fighter's end takes the holder along.
    Reference held(holder);
    f->destroy(true);
    deleteDeferredObjects();
    deleteDeferredObjects();
    EXPECT_EQ(held.get(), nullptr);
}

TEST_F(FighterPresentationTest, NoBarWithoutShowHealthBar) {
    f->hp = 3.0f;
    f->updateHealthBar();
    EXPECT_EQ(f->healthBarHolder.get(), nullptr);
    EXPECT_EQ(f->healthBar, nullptr);
}

// A fighter presented before writes again only what changed: for each input
// of the blob and of the bar, changed after a first frame, its blob and bar
// equal those of a twin presented once with the same change.
TEST_F(FighterPresentationTest, EachInputOfTheBlobAndTheBarReachesThemOnTheNextFrame) {
    struct Row {
        const char* name;
        std::function<void(Game3DModel&)> change;
    };
    const Row rows[] = {
        {"nothing", [](Game3DModel&) {}},
        {"x", [](Game3DModel& m) { m.setPosition(5.0f, m.y, m.z); }},
        {"height", [](Game3DModel& m) { m.setPosition(m.x, 12.0f, m.z); }},
        {"z", [](Game3DModel& m) { m.z = -4.0f; }},
        {"scale x", [](Game3DModel& m) { m.scaleX = 2.0f; }},
        {"scale z", [](Game3DModel& m) { m.scaleZ = 0.5f; }},
        {"ground", [](Game3DModel& m) { m.groundHeight = 3.0f; }},
        {"shadow height", [](Game3DModel& m) { m.shadowHeight = 4.0f; }},
        {"shadow lift", [](Game3DModel& m) { m.shadowLift = 0.7f; }},
        {"shadow size", [](Game3DModel& m) { m.shadowSize = 33.0f; }},
        {"radius (in the air)", [](Game3DModel& m) { m.radius = 2.0f; }},
        {"digging", [](Game3DModel& m) { m.digTime = 0.5f; }},
        {"blob offset", [](Game3DModel& m) { m.shadowOffsets.front() = {3.0f, -2.0f}; }},
        {"hurt", [](Game3DModel& m) { m.hp = 4.0f; }},
        {"more health", [](Game3DModel& m) { m.maxHp = 20.0f; }},
        {"dead", [](Game3DModel& m) { m.dead = 1; }},
        {"bar hidden", [](Game3DModel& m) { m.showHealthBar = 0; }},
        {"bar lift", [](Game3DModel& m) { m.centerOffset[1] = 30.0f; }},
    };
    const auto present = [](Game3DModel& m) {
        m.updateShadowBlobs();
        m.updateHealthBar();
    };
    const auto setUp = [&](Game3DModel& m) {
        m.showHealthBar = 1;
        m.maxHp = 10.0f;
        m.hp = 7.0f;
        // Given, not made from the first radius seen; off the ground, so
        // the blob fades by the radius.
        m.shadowSize = 20.0f;
        m.setPosition(m.x, 8.0f, m.z);
        m.shadowOffsets.assign(1, {});
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Game3DModel* seen = make("");
        setUp(*seen);
        // The first frame makes the blob and the bar, the second finds them.
        present(*seen);
        present(*seen);
        row.change(*seen);
        present(*seen);
        Game3DModel* twin = make("");
        setUp(*twin);
        row.change(*twin);
        present(*twin);
        ASSERT_EQ(seen->shadowBlobs.size(), 1u);
        ASSERT_EQ(twin->shadowBlobs.size(), 1u);
        const Particle& a = *seen->shadowBlobs[0];
        const Particle& b = *twin->shadowBlobs[0];
        // The twin's own lift is its own draw: the height above it is compared.
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.z, b.z);
        EXPECT_FLOAT_EQ(a.y - seen->shadowLift, b.y - twin->shadowLift);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        ASSERT_TRUE(seen->healthBar);
        if (!twin->healthBar) {
            // Hidden before its first frame the twin made none: the seen one hides it.
            EXPECT_EQ(seen->healthBar->alpha, 0.0f);
            seen->destroy(true);
            twin->destroy(true);
            deleteDeferredObjects();
            continue;
        }
        EXPECT_EQ(seen->healthBar->getValue(), twin->healthBar->getValue());
        EXPECT_EQ(seen->healthBar->getRange(), twin->healthBar->getRange());
        EXPECT_EQ(seen->healthBar->getBarColor(), twin->healthBar->getBarColor());
        EXPECT_EQ(seen->healthBar->alpha, twin->healthBar->alpha);
        auto* p = seen->healthBarHolder.as<Layout>();
        auto* q = twin->healthBarHolder.as<Layout>();
        EXPECT_EQ(p->x, q->x);
        EXPECT_EQ(p->y, q->y);
        EXPECT_EQ(p->z, q->z);
        EXPECT_EQ(p->isInputEnabled(), q->isInputEnabled()) << "shown";
        seen->destroy(true);
        twin->destroy(true);
        deleteDeferredObjects();
    }
}

// The same hits, heals and stuns with and without the effects systems draw
// the same synchronised values: the points, and the stream's count.
TEST(FighterPresentationDeterminismTest, EffectsNeverChangeTheSynchronisedStream) {
    struct Run {
        int32_t draws = 0;
        std::vector<float> points;
    };
    const auto script = [](bool withEffects) {
        FighterHarness h(33, 60.0f);
        std::unique_ptr<test::RecordingFighterEffects> fx;
        ParticleSystem* shadows = nullptr;
        Effect* blood = nullptr;
        SingleParticleEffects* sparks = nullptr;
        if (withEffects) {
            fx = std::make_unique<test::RecordingFighterEffects>();
            shadows = new ParticleSystem();
            blood = new Effect(1.0f, 1.0f);
            Game3DModel::sharedShadowSystem = shadows;
            Game3DModel::sharedBloodEffects = blood;
            sparks = new SingleParticleEffects();
            Game3DModel::sharedSparkEffects = sparks;
        }
        Game3DModel* a = h.spawn(1, 0.0f, 0.0f);
        a->endStun();
        a->showHealthBar = 1;
        auto* w = new GameWeapon();
        Run run;
        const int32_t start = syncRandomDrawCount();
        for (int frame = 0; frame < 20; ++frame) {
            a->hitEffectPoint[0] = a->hitEffectPoint[1] = a->hitEffectPoint[2] = 0.0f;
            if (a->bleedCooldownFrames > 0) --a->bleedCooldownFrames;
            if (frame % 3 == 0) {
                a->bleed(0);
                a->showHitSpark(w);
                a->showDamageNumber({}, -4.0f, 0.0f);
            }
            if (frame % 4 == 1) a->showDamageNumber({}, 2.0f, 0.1f);
            if (frame == 5) a->stunTime = 1.0f;
            a->hp = frame % 2 ? 5.0f : 10.0f;
            const int32_t before = syncRandomDrawCount();
            a->updateShadowBlobs();
            a->updateLowerBody();
            a->showStunEffect();
            a->updateHealthBar();
            EXPECT_EQ(syncRandomDrawCount(), before) << "presentation draws nothing synchronised";
            for (float v : a->hitEffectPoint) run.points.push_back(v);
        }
        run.draws = syncRandomDrawCount() - start;
        if (withEffects) {
            EXPECT_FALSE(fx->callsNamed("emitBlood").empty()) << "blood was shown";
            EXPECT_GT(sparks->getParticleCount(), 0) << "sparks were shown";
            EXPECT_FALSE(a->shadowBlobs.empty());
        }
        w->destroy(false);
        Game3DModel::sharedShadowSystem = nullptr;
        Game3DModel::sharedBloodEffects = nullptr;
        Game3DModel::sharedSparkEffects = nullptr;
        if (sparks) sparks->destroy();
        if (shadows) shadows->destroy();
        if (blood) blood->destroy();
        return run;
    };
    const Run with = script(true);
    const Run without = script(false);
    EXPECT_GT(with.draws, 0);
    EXPECT_EQ(with.draws, without.draws);
    EXPECT_EQ(with.points, without.points);
}

}  // namespace
}  // namespace keld

// --- The health bar on Mesa ----------------------------------------------------

namespace keld::testing {
namespace {

constexpr int kBarFrameSize = 128;
constexpr uint8_t kBarGrey = 100;

// A fighter without a body in the 3D layer of the application frame, whose
// camera shows z = 0 one unit per pixel; its bar is 80 wide, its holder at
// (64, 64). The screen pass clears to grey and renders the layer's queues.
class FighterHealthBarMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kBarFrameSize, kBarFrameSize);
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        if (fighter) fighter->destroy();
        fighter = nullptr;
        deleteDeferredObjects();
        delete app;
        app = nullptr;
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
        Game3DModel::resetUnitNumbers();
    }
    void afterGraphics() override {
        File::setResourceRoot("");
        // The drawable's size set the device's screen and stage too: the
        // picking tests after it read the start-up stage.
        resetDeviceValues();
    }

    void makeScene() {
        createShaderTypes();
        app = new KeldApplication();
        auto* layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        app->set3DLayer(layer);
        fighter = new Game3DModel();
        fighter->radius = 80.0f;
        fighter->centerOffset[1] = 20.0f;
        fighter->setPosition(64.0f, 24.0f, 0.0f);
        fighter->showHealthBar = 1;
        fighter->maxHp = 10.0f;
        layer->addChild(fighter);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(kBarGrey / 255.0f, kBarGrey / 255.0f, kBarGrey / 255.0f, 1.0f);
    }
    // The bar's update, 0.3 s of fades, then one frame read back.
    Bytes drawAt(float hp, const std::string& name) {
        fighter->hp = hp;
        fighter->updateHealthBar();
        globalAnimator().advanceBy(0.3f);
        fighter->updateHealthBar();
        app->runFrame();
        Bytes pixels = readScreen(kBarFrameSize, kBarFrameSize);
        keld::test::writeReadBackPng(pixels, kBarFrameSize, kBarFrameSize,
                                     ::testing::TempDir() + name + "_Es" + std::to_string(GetParam()) + ".png");
        return pixels;
    }
    static const uint8_t* at(const Bytes& pixels, int x, int y) {
        return &pixels[(size_t(y) * kBarFrameSize + size_t(x)) * 4];
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    Game3DModel* fighter = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, FighterHealthBarMesaTest, ::testing::Values(30), versionName);

TEST_P(FighterHealthBarMesaTest, AHurtFightersBarShowsItsHealthColourAndAHealedOneNothing) {
    makeScene();
    if (HasFatalFailure()) return;
    const Bytes hurt = drawAt(7.5f, "fighter_health_bar_hurt");
    const uint8_t* middle = at(hurt, 64, 64);
    EXPECT_NEAR(middle[0], 127, 3);
    EXPECT_NEAR(middle[1], 255, 3);
    EXPECT_NEAR(middle[2], 0, 3);

    // A new maximum rebuilds the bar's segments while it shows: still unlit.
    fighter->maxHp = 20.0f;
    const Bytes rebuilt = drawAt(15.0f, "fighter_health_bar_rebuilt");
    const uint8_t* again = at(rebuilt, 64, 64);
    EXPECT_NEAR(again[0], 127, 3);
    EXPECT_NEAR(again[1], 255, 3);
    EXPECT_NEAR(again[2], 0, 3);

    fighter->maxHp = 10.0f;
    const Bytes healed = drawAt(10.0f, "fighter_health_bar_healed");
    int changed = 0;
    for (int y = 0; y < kBarFrameSize; ++y) {
        for (int x = 0; x < kBarFrameSize; ++x) {
            const uint8_t* p = at(healed, x, y);
            if (p[0] != kBarGrey || p[1] != kBarGrey || p[2] != kBarGrey) ++changed;
        }
    }
    EXPECT_EQ(changed, 0) << "nothing of the bar is drawn";
}

}  // namespace
}  // namespace keld::testing
