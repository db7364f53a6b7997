// Sparks and flames in the kit (30 frames a second unless a test says): the
// spark count by size (held to the room), a spark's set-up and its
// orientation along its flight, per-frame rates at 60 frames a second, the
// end with the last spark; the flame's size and particles a frame, its
// colours, one and four tongues, its particles' set-up and steps, a delayed
// start, the scheduled stop and the release after it, pause and the world
// switch, a target followed and lost, the tongues redrawn now and then, and
// a full pool.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleModule.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

std::vector<Particle*> flameParticles(const ParticleSystem& s, int type = -1) {
    std::vector<Particle*> out;
    for (ParticleLink* l = s.firstParticle; l; l = l->next) {
        auto* p = static_cast<Particle*>(l);
        if (type < 0 || p->type == type) out.push_back(p);
    }
    return out;
}

class SparkEffectTest : public EffectKitTest {
protected:
    SparkEffect* sparks(float size, float x = 0.0f) {
        auto* e = kit().add(new SparkEffect(size), x, 20.0f, 0.0f);
        e->setColor1(255, 200, 100, 1.0f);
        sparks_.reset(e);
        return e;
    }
    TypedReference<SparkEffect> sparks_;
};

TEST_F(SparkEffectTest, OneBurstOfTwentyTimesTheSizeHeldToTheRoom) {
    struct Row {
        const char* name;
        float size;
        int count;
    };
    const Row rows[] = {{"size 1", 1.0f, 20},
                        {"size 2.5", 2.5f, 50},
                        {"size 0.04", 0.04f, 0},
                        {"negative", -3.0f, 0},
                        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
                        {"huge", 1.0e12f, 7500}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SparkEffect* e = sparks(r.size);
        EXPECT_EQ(e->getClassName(), "SparkEffect");
        EXPECT_EQ(e->integrationMode, 0);
        EXPECT_EQ(e->blendMode, 1);
        e->play(0.0f);
        EXPECT_EQ(e->getParticleCount(), r.count);
        if (r.count == 0) {
            kit().stepFrames(1);
            EXPECT_FALSE(sparks_) << "finished on its first active frame";
        } else {
            kit().layer3D().destroyChild(e);
            kit().stepFrames(1);
        }
    }
}

TEST_F(SparkEffectTest, EachSparkTrailsAlongItsFlightInTheEffectsColour) {
    SparkEffect* e = sparks(2.0f);
    e->play(0.0f);
    ASSERT_EQ(e->getParticleCount(), 40);
    for (const Particle* p : flameParticles(*e)) {
        EXPECT_EQ(p->billboardMode, 0);
        EXPECT_GE(p->width, 20.0f);
        EXPECT_LT(p->width, 100.0f);
        EXPECT_GE(p->height, 16.0f);
        EXPECT_LT(p->height, 28.0f);
        EXPECT_FLOAT_EQ(p->pivotX, -p->width / 2.0f);
        EXPECT_LE(p->alphaRate, -0.01f);
        EXPECT_GT(p->alphaRate, -0.03f);
        EXPECT_EQ(p->scaleRateX, p->scaleRateY);
        EXPECT_GE(int(p->red), 204);
        EXPECT_LE(int(p->green), 200);
        EXPECT_GE(std::fabs(p->velocityX), 2.0f);
        EXPECT_LT(std::fabs(p->velocityX), 8.0f);
        EXPECT_GE(p->velocityY, -2.0f);
        EXPECT_LT(p->velocityY, 6.0f);
        // Already turned along its velocity.
        EXPECT_EQ(p->rotationY < 0.0f, p->velocityZ > 0.0f);
    }
}

TEST_F(SparkEffectTest, OrientationFollowsTheVelocity) {
    struct Row {
        float vx, vy, vz;
        float rotationY, rotationZ;
    };
    const Row rows[] = {{3, 0, 4, -53.1301f, 0.0f},
                        {3, 0, -4, 53.1301f, 0.0f},
                        {-5, 0, 0, 180.0f, 0.0f},
                        {0, 5, 5, -90.0f, 45.0f},
                        {4, -3, 0, 0.0f, -36.8699f}};
    for (const Row& r : rows) {
        Particle p{};
        p.velocityX = r.vx, p.velocityY = r.vy, p.velocityZ = r.vz;
        SparkEffect::orientAlongFlight(&p);
        EXPECT_NEAR(p.rotationY, r.rotationY, 1e-3f) << r.vx << " " << r.vy << " " << r.vz;
        EXPECT_NEAR(p.rotationZ, r.rotationZ, 1e-3f) << r.vx << " " << r.vy << " " << r.vz;
    }
}

TEST_F(SparkEffectTest, RatesApplyPerFrameSoSixtyFramesASecondRunTwiceAsFast) {
    float travelled[2] = {};
    float fallen[2] = {};
    const float rates[2] = {30.0f, 60.0f};
    for (int i = 0; i < 2; ++i) {
        useKit(rates[i]);
        SparkEffect* e = sparks(1.0f);
        e->play(0.0f);
        auto* p = static_cast<Particle*>(e->firstParticle);
        p->velocityX = 1.0f;
        p->velocityY = 0.0f;
        p->scaleRateX = p->scaleRateY = -0.001f;
        p->alphaRate = -0.001f;
        const float x0 = p->x;
        kit().stepFrames(int(rates[i] / 3.0f));
        travelled[i] = p->x - x0;
        fallen[i] = -p->velocityY;
    }
    EXPECT_NEAR(travelled[1], 2.0f * travelled[0], 1e-3f) << "a third of a second";
    EXPECT_NEAR(fallen[0], 0.35f * 10.0f, 1e-3f);
    EXPECT_NEAR(fallen[1], 2.0f * fallen[0], 1e-3f);
}

TEST_F(SparkEffectTest, ItEndsWithItsLastSpark) {
    SparkEffect* e = sparks(1.0f);
    e->play(0.0f);
    int frames = 0;
    while (sparks_ && frames < 120) {
        EXPECT_GT(e->getParticleCount(), 0) << "frame " << frames;
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_FALSE(sparks_);
    // Shrunk to nothing in 25 to 50 frames, unless faded first.
    EXPECT_LE(frames, 52);
    EXPECT_GE(frames, 26);
}

TEST_F(SparkEffectTest, AFullPoolStopsTheBurst) {
    setMaxParticlesPerSystem(7);
    SparkEffect* e = sparks(3.0f);
    e->play(0.0f);
    EXPECT_EQ(e->getParticleCount(), 7);
    kit().stepFrames(60);
    EXPECT_FALSE(sparks_);
    resetParticleSettings();
    setDefaultBlendMode(1);
}

// --- Flames ------------------------------------------------------------------------------------

class FlameEffectTest : public EffectKitTest {
protected:
    FlameEffect* flame(float size = 20.0f, float strength = 0.13f, bool four = false) {
        auto* e = kit().add(new FlameEffect(size, strength, -1.0f), 0.0f, 0.0f, 0.0f);
        e->fourTongues = uint8_t(four);
        flame_.reset(e);
        return e;
    }
    TypedReference<FlameEffect> flame_;
};

TEST_F(FlameEffectTest, SizeParticlesAFrameAndColours) {
    FlameEffect* e = flame();
    EXPECT_EQ(e->getClassName(), "FlameEffect");
    EXPECT_FLOAT_EQ(e->size, 7.95f);
    EXPECT_EQ(e->particlesPerFrame, 6);
    EXPECT_TRUE(e->releaseOnFinish);
    EXPECT_TRUE(e->isRegistered());
    EXPECT_EQ(e->blendMode, 1) << "the default, additive";
    // One orange between (204, 102, 0) and (255, 153, 0).
    EXPECT_GE(e->color1.x, 204.0f);
    EXPECT_LE(e->color1.x, 255.0f);
    EXPECT_EQ(e->color1.x - e->color1.y, 102.0f);
    EXPECT_EQ(e->color1.z, 0.0f);
    EXPECT_LT(e->color2.x, 0.0f) << "unset";
    EXPECT_EQ(kit().add(new FlameEffect(100.0f, 0.5f, 12.0f))->size, 12.0f) << "a size given";

    struct Row {
        float size;
        int perFrame;
    };
    for (const Row& r : {Row{20.0f, 6}, Row{0.0f, 5}, Row{-200.0f, 0}, Row{-99.0f, 0},
                         Row{std::numeric_limits<float>::quiet_NaN(), 0}, Row{1.0e12f, 7500}}) {
        EXPECT_EQ(FlameEffect::particlesFor(r.size, 7500), r.perFrame) << r.size;
    }
}

TEST_F(FlameEffectTest, TheSecondColourComesFromThePrimaryOnTheFirstActiveFrame) {
    struct Row {
        int r, g, b;
        Vector3 second;
    };
    for (const Row& row : {Row{230, 128, 0, {255, 192, 0}}, Row{100, 40, 10, {150, 60, 15}},
                           Row{-1, -1, -1, {255, 255, 0}}}) {
        FlameEffect* e = flame();
        e->setColor1(row.r, row.g, row.b, 1.0f);
        e->play(0.5f);
        kit().stepFrames(3);
        EXPECT_LT(e->color2.x, 0.0f) << "not before it runs";
        kit().stepFrames(20);
        EXPECT_EQ(e->color2, row.second) << row.r;
        kit().layer3D().destroyChild(e);
        kit().stepFrames(1);
    }
}

TEST_F(FlameEffectTest, OneTongueEmitsRisingFlameParticlesAndNowAndThenASpark) {
    FlameEffect* e = flame();
    e->setColor1(230, 128, 0, 1.0f);
    e->play(0.0f);
    int sparks = 0;
    constexpr int kFrames = 200;
    for (int i = 0; i < kFrames; ++i) {
        e->clearParticles();
        kit().stepFrames(1);
        const std::vector<Particle*> all = flameParticles(*e);
        const std::vector<Particle*> flames = flameParticles(*e, FlameEffect::kFlameType);
        ASSERT_EQ(flames.size(), 6u);
        sparks += int(all.size() - flames.size());
        ASSERT_LE(all.size(), 7u);
        for (const Particle* p : flames) {
            EXPECT_GT(p->velocityY, 0.0f);
            EXPECT_LT(p->scaleRateX, 0.0f);
            EXPECT_EQ(p->scaleRateX, p->scaleRateZ);
            // Type 0's fade times 1.25 / strength.
            EXPECT_LE(p->alphaRate, -0.02f * 1.25f / 0.13f * 0.999f);
            EXPECT_GE(p->alphaRate, -0.03f * 1.25f / 0.13f * 1.001f);
            EXPECT_GE(p->width, 0.9f * 7.95f * 0.999f);
            EXPECT_LE(p->width, 7.95f);
            EXPECT_LE(int(p->red), 230);
            EXPECT_GE(int(p->red), int(230 * 0.81f));
            EXPECT_EQ(int(p->blue), 0);
        }
        if (all.size() == 7u) {
            // Newest first: the later flames, the spark, then the first
            // flame, which it rides with.
            const Particle* s = all[5];
            const Particle* f = all[6];
            EXPECT_EQ(s->type, FlameEffect::kSparkType);
            EXPECT_EQ(s->x, f->x);
            EXPECT_EQ(s->y, f->y);
            EXPECT_FLOAT_EQ(s->velocityY, 2.0f * f->velocityY);
            EXPECT_EQ(int(s->green) <= 192, true);
        }
    }
    EXPECT_NEAR(float(sparks) / float(kFrames), 0.5f, 0.1f);
}

TEST_F(FlameEffectTest, FourTonguesEmitThreeEachAroundTheCentre) {
    FlameEffect* e = flame(20.0f, 0.13f, true);
    EXPECT_EQ(e->tongueCount(), 4);
    e->play(0.0f);
    kit().stepFrames(1);
    ASSERT_EQ(e->tongues.size(), 4u);
    const std::vector<Particle*> flames = flameParticles(*e, FlameEffect::kFlameType);
    EXPECT_EQ(flames.size(), 12u);
    for (const Particle* p : flames) {
        EXPECT_GE(p->width, 0.9f * 6.36f * 0.999f);
        EXPECT_LE(p->width, 6.36f * 1.001f);
    }
    for (const FlameEffect::Tongue& t : e->tongues) {
        const float reach = std::sqrt(t.offset.x * t.offset.x + t.offset.z * t.offset.z);
        EXPECT_GE(reach, 20.0f * 0.4f * 0.999f);
        EXPECT_LE(reach, 20.0f * 0.55f * 1.001f);
        EXPECT_EQ(t.offset.y, 0.0f);
        EXPECT_GE(t.size, 16.0f);
        EXPECT_LT(t.size, 24.0f);
    }
    // Kept frame to frame until drawn anew.
    const Vector3 first = e->tongues[0].offset;
    kit().stepFrames(1);
    if (e->tongues.size() == 4u) EXPECT_EQ(e->tongues[0].offset, first);
}

TEST_F(FlameEffectTest, TonguesAreDrawnAnewAboutOnceInFourSeconds) {
    FlameEffect* e = flame(20.0f, 0.13f, true);
    e->play(0.0f);
    int redraws = 0;
    constexpr int kFrames = 1200;  // 40 s
    for (int i = 0; i < kFrames; ++i) {
        e->clearParticles();
        kit().stepFrames(1);
        // Emptied at the end of a frame, drawn again in the next.
        redraws += e->tongues.size() != 4u;
    }
    EXPECT_GE(redraws, 4);
    EXPECT_LE(redraws, 18);
}

TEST_F(FlameEffectTest, FlameParticlesShrinkFasterAndSlowPerStepAtAnyRate) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        FlameEffect* e = flame();
        e->play(0.0f);
        kit().stepFrames(1);
        auto* p = flameParticles(*e, FlameEffect::kFlameType).back();
        p->alphaRate = 0.0f;
        p->scaleRateX = p->scaleRateY = p->scaleRateZ = -0.001f;
        p->velocityX = 1.0f, p->velocityY = 1.0f, p->velocityZ = 1.0f;
        e->stop();
        kit().stepFrames(2);
        EXPECT_NEAR(p->scaleRateX, -0.001f * 1.08f * 1.08f, 1e-7f);
        EXPECT_NEAR(p->velocityX, 0.81f, 1e-5f);
        EXPECT_NEAR(p->velocityY, 0.99f * 0.99f, 1e-5f);
        kit().layer3D().destroyChild(e);
        kit().stepFrames(1);
    }
}

TEST_F(FlameEffectTest, ADelayedStartHoldsItBack) {
    FlameEffect* e = flame();
    kit().stepFrames(3);
    EXPECT_EQ(e->getParticleCount(), 0) << "not before play";
    e->play(1.0f);
    kit().stepFrames(29);
    EXPECT_EQ(e->getParticleCount(), 0);
    kit().stepFrames(2);
    EXPECT_GT(e->getParticleCount(), 0);
}

TEST_F(FlameEffectTest, AScheduledStopRestartsAndTheReleaseFollowsThreeSecondsLater) {
    FlameEffect* e = flame();
    e->play(0.0f);
    e->scheduleStop(2.0f);
    kit().stepFrames(30);
    e->scheduleStop(2.0f);
    kit().stepFrames(59);
    EXPECT_FALSE(e->isStopping(false)) << "2.97 s after the first call";
    kit().stepFrames(1);
    EXPECT_TRUE(e->isStopping(false)) << "3 s after the first call";
    EXPECT_FALSE(e->isRegistered());
    kit().stepFrames(20);
    EXPECT_EQ(e->getParticleCount(), 0) << "faded, nothing emitted";
    kit().stepFrames(69);
    EXPECT_TRUE(flame_) << "2.97 s after the stop";
    kit().stepFrames(1);
    EXPECT_FALSE(flame_) << "released 3 s after it";
}

TEST_F(FlameEffectTest, PauseDoesNotHaltItTheWorldSwitchDoes) {
    FlameEffect* e = flame();
    e->play(0.0f);
    kit().stepFrames(5);
    e->pause();
    kit().stepFrames(1);
    EXPECT_TRUE(e->isRunning()) << "paused, it burns on";
    const int burning = e->getParticleCount();
    EXPECT_GT(burning, 0);

    Effect::pauseAllEffects(false, true);
    EXPECT_FALSE(e->isRunning());
    const auto* p = static_cast<const Particle*>(e->firstParticle);
    const float y = p->y, age = p->age;
    kit().stepFrames(10);
    EXPECT_EQ(e->getParticleCount(), burning) << "no emission";
    EXPECT_EQ(p->y, y) << "no motion";
    EXPECT_EQ(p->age, age);
    Effect::resumeAllEffects(false, true);
    kit().stepFrames(10);
    EXPECT_NE(static_cast<const Particle*>(e->firstParticle), p) << "burning again";
}

TEST_F(FlameEffectTest, ItEmitsAtItsTargetAndWhereTheTargetWasOnceGone) {
    auto* torch = new DisplayObject();
    torch->setPosition(100.0f, 0.0f, 50.0f);
    kit().layer3D().addChild(torch);
    FlameEffect* e = flame();
    e->setPosition(7.0f, 7.0f, 7.0f);
    e->setEmitterTarget(torch, 0.0f, 10.0f, 0.0f);
    EXPECT_EQ(e->getPosition(), (Vector3{0, 0, 0}));
    e->play(0.0f);
    kit().stepFrames(1);
    EXPECT_EQ(e->emitterCentre, (Vector3{100, 10, 50}));
    torch->setPosition(120.0f, 0.0f, 50.0f);
    kit().stepFrames(1);
    EXPECT_EQ(e->emitterCentre, (Vector3{120, 10, 50}));
    kit().layer3D().destroyChild(torch);
    kit().stepFrames(3);
    EXPECT_EQ(e->emitterCentre, (Vector3{120, 10, 50}));
    const Particle* newest = flameParticles(*e, FlameEffect::kFlameType).front();
    EXPECT_NEAR(newest->x, 120.0f, 25.0f);
    EXPECT_NEAR(newest->z, 50.0f, 25.0f);
    e->setEmitterTarget(nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(e->emitterTarget);
}

TEST_F(FlameEffectTest, AFullPoolStopsTheFramesEmission) {
    setMaxParticlesPerSystem(10);
    FlameEffect* e = flame(20.0f, 0.13f, true);
    e->play(0.0f);
    for (int i = 0; i < 30; ++i) {
        kit().stepFrames(1);
        EXPECT_LE(e->getParticleCount(), 10);
    }
    // Full and kept full: the frame's emission stops at its first refusal,
    // with one particle's draws.
    for (ParticleLink* l = e->firstParticle; l; l = l->next) {
        auto* p = static_cast<Particle*>(l);
        p->alphaRate = 0.0f;
        p->scaleRateX = p->scaleRateY = p->scaleRateZ = 0.0f;
    }
    kit().stepFrames(1);
    ASSERT_EQ(e->getParticleCount(), 10);
    const int32_t draws = localRandomDrawCount();
    kit().stepFrames(1);
    EXPECT_LE(localRandomDrawCount() - draws, 16);
    kit().layer3D().destroyChild(e);
    kit().stepFrames(1);

    FlameEffect* big = flame(1.0e12f, 0.13f);
    EXPECT_EQ(big->particlesPerFrame, 10);
    big->play(0.0f);
    kit().stepFrames(1);
    EXPECT_EQ(big->getParticleCount(), 10);
    resetParticleSettings();
    setDefaultBlendMode(1);
}

TEST_F(FlameEffectTest, FiveSecondsOfFlamesStayOffTheSynchronisedStream) {
    const int32_t before = syncRandomDrawCount();
    flame(20.0f, 0.13f, true)->play(0.0f);
    FlameEffect* one = flame(30.0f, 0.3f);
    one->play(0.0f);
    one->scheduleStop(2.0f);
    kit().stepFrames(150);
    EXPECT_EQ(syncRandomDrawCount(), before);
}

}  // namespace
}  // namespace keld::testing
