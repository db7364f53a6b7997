// The spark burst in the kit: the trigger's sparks with their cores and the
// twelve plumes (size, colour ramp, facing and cells), the sparks' damping
// at 60 frames a second, both options off, a full pool, and the end when
// the last particle goes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math/Random.h"
#include "engine/particles/ParticleModule.h"
#include "game/effects/explosions/SparkExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Spark = SparkExplosionEffect;

class SparkExplosionEffectTest : public EffectKitTest {
protected:
    SparkExplosionEffect* burst(float size = 1.0f) {
        auto* e = kit().add(new SparkExplosionEffect(size));
        effect_.reset(e);
        return e;
    }
    static std::vector<Particle*> all(const ParticleSystem& s) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) out.push_back(static_cast<Particle*>(l));
        return out;
    }
    TypedReference<SparkExplosionEffect> effect_;
};

TEST_F(SparkExplosionEffectTest, TriggerMakesSparksWithCoresAndTwelvePlumes) {
    SparkExplosionEffect* e = burst(2.0f);
    EXPECT_EQ(e->getClassName(), "SparkExplosionEffect");
    EXPECT_EQ(e->color1, (Vector3{255.0f, 204.0f, 51.0f}));
    e->play(0.0f);
    std::vector<Particle*> ps = all(*e);
    ASSERT_EQ(ps.size(), 72u);
    const ParticleCensus c = particleCensus(*e);
    EXPECT_EQ(c.count(Spark::kSpark), 60);
    EXPECT_EQ(c.count(Spark::kPlume), 12);
    // Spark, core, spark, core ...: each core rides exactly with its spark.
    for (int i = 0; i < 30; ++i) {
        const Particle* spark = ps[size_t(2 * i)];
        const Particle* core = ps[size_t(2 * i + 1)];
        SCOPED_TRACE(i);
        EXPECT_EQ(spark->frame, 4);
        EXPECT_FLOAT_EQ(core->width, spark->width * 0.4f);
        EXPECT_FLOAT_EQ(core->height, spark->height * 0.4f);
        EXPECT_EQ(core->x, spark->x);
        EXPECT_EQ(core->velocityY, spark->velocityY);
        EXPECT_EQ(core->scaleRateX, spark->scaleRateX);
        EXPECT_EQ(core->alphaRate, -0.03f);
        EXPECT_EQ(int(core->red), 255);
        EXPECT_EQ(int(core->green), 255);
        EXPECT_EQ(int(core->blue), 255);
        EXPECT_GE(spark->width, 30.0f * 2.0f * 0.5f);
        EXPECT_LT(spark->width, 30.0f * 2.0f);
        EXPECT_GE(int(spark->red), 242);
    }
    // The plumes: 0-2 the primary colour, 11 the second exactly; 0-4 lie in
    // space, 5 faces the camera, 6-11 show cell 15; each smaller than the last.
    for (int i = 0; i < 12; ++i) {
        const Particle* p = ps[size_t(60 + i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(p->type, Spark::kPlume);
        EXPECT_EQ(int(p->billboardMode), i <= 4 ? 0 : 2);
        EXPECT_EQ(int(p->frame), i >= 6 ? 15 : 5);
        EXPECT_FLOAT_EQ(p->scaleX, 0.1f);
        const float grow = 0.6f + 0.4f * float(10 - i) / 10.0f;
        EXPECT_GE(p->width, 75.0f * 2.0f * grow * 0.999f);
        EXPECT_LE(p->width, 75.0f * 2.0f * 1.25f * grow * 1.001f);
        if (i <= 2) {
            EXPECT_EQ(int(p->green), 204);
            EXPECT_EQ(int(p->blue), 51);
        }
        if (i == 11) {
            EXPECT_EQ(int(p->green), 255);
            EXPECT_EQ(int(p->blue), 255);
        }
        if (i > 0 && i < 11) EXPECT_GE(int(ps[size_t(60 + i)]->blue), int(ps[size_t(59 + i)]->blue));
    }
}

TEST_F(SparkExplosionEffectTest, ASecondColourTintsTheCoresAndLatePlumes) {
    SparkExplosionEffect* e = burst();
    e->setColor1Packed(0x3366FF, 1.0f);
    e->setColor2(0, 0, 255, 1.0f);
    e->play(0.0f);
    std::vector<Particle*> ps = all(*e);
    ASSERT_EQ(ps.size(), 72u);
    EXPECT_EQ(int(ps[1]->red), 0) << "a core";
    EXPECT_EQ(int(ps[1]->blue), 255);
    EXPECT_EQ(int(ps[60]->green), 0x66) << "the first plume";
    EXPECT_EQ(int(ps[71]->green), 0) << "the last plume";
}

TEST_F(SparkExplosionEffectTest, SparkSpeedDecaysByTheSameAmountPerSecondAtAnyRate) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        SparkExplosionEffect* e = burst();
        e->withPlumes = false;
        e->play(0.0f);
        Particle* spark = all(*e).front();
        spark->velocityX = 10.0f;
        spark->scaleRateX = spark->scaleRateY = 0.0f;
        kit().stepFrames(1);
        EXPECT_NEAR(spark->velocityX, fps == 30.0f ? 8.0f : 8.944f, 1e-3f);
        kit().stepFrames(int(fps) - 1);
        EXPECT_NEAR(spark->velocityX, 10.0f * std::pow(0.8f, 30.0f), 1e-4f) << "after one second";
    }
}

TEST_F(SparkExplosionEffectTest, BothOptionsOffItFinishesOnItsNextActiveFrame) {
    SparkExplosionEffect* e = burst();
    e->withSparks = false;
    e->withPlumes = false;
    e->play(0.5f);
    kit().stepFrames(14);
    ASSERT_NE(effect_.get(), nullptr) << "waiting for its start";
    kit().stepFrames(3);
    EXPECT_EQ(effect_.get(), nullptr);
}

TEST_F(SparkExplosionEffectTest, ItEndsWhenTheLastParticleGoes) {
    SparkExplosionEffect* e = burst();
    e->play(0.0f);
    int frames = 0;
    while (effect_.get() && frames < 150) {
        const bool empty = e->getParticleCount() == 0;
        EXPECT_FALSE(empty) << "finished on the first frame without particles";
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
    // Plumes fade from 0.35 s at 0.03 a tick: gone about 1.1 s later.
    EXPECT_GT(frames, 40);
    EXPECT_LT(frames, 50);
}

TEST_F(SparkExplosionEffectTest, AFullPoolLeavesASparkWithoutItsCoreAndStopsThePlumes) {
    setMaxParticlesPerSystem(7);
    SparkExplosionEffect* e = burst();
    e->play(0.0f);
    // Three sparks with cores, the fourth alone; no plume.
    const ParticleCensus c = particleCensus(*e);
    EXPECT_EQ(c.count(Spark::kSpark), 7);
    EXPECT_EQ(c.count(Spark::kPlume), 0);
    std::vector<Particle*> ps = all(*e);
    EXPECT_FLOAT_EQ(ps[5]->width, ps[4]->width * 0.4f);
    EXPECT_GT(int(ps[6]->red) - int(ps[6]->blue), 100) << "the last is a spark, not a core";

    setMaxParticlesPerSystem(65);
    SparkExplosionEffect* f = burst();
    f->play(0.0f);
    EXPECT_EQ(particleCensus(*f).count(Spark::kPlume), 5);
    kit().stepFrames(60);
    EXPECT_EQ(effect_.get(), nullptr);
    resetParticleSettings();
    setDefaultBlendMode(1);
}

TEST_F(SparkExplosionEffectTest, ThreeSecondsStayOffTheSynchronisedStreamAndSeedsGiveTheirCensus) {
    const auto run = [&](int32_t seed) {
        useKit(60.0f, seed);
        SparkExplosionEffect* e = burst(0.7f);
        const int32_t before = syncRandomDrawCount();
        e->play(0.0f);
        const float vx = all(*e).front()->velocityX;
        kit().stepFrames(180);
        EXPECT_EQ(syncRandomDrawCount(), before);
        return vx;
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

}  // namespace
}  // namespace keld::testing
