// The dirt and snow bursts in the kit: the triggers' counts and shapes, the
// spikes, the waiting clouds, the dirt colour rule, the flake shower that
// follows the frame rate, the flakes' sphere, and the lit particles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/SnowExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Dirt = DirtExplosionEffect;
using Snow = SnowExplosionEffect;

class GroundBurstEffectsTest : public EffectKitTest {
protected:
    template <class E>
    E* burst(E* e) {
        kit().add(e);
        effect_.reset(e);
        return e;
    }
    template <class F>
    static int countIf(const ParticleSystem& s, F&& f) {
        int n = 0;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) n += f(*static_cast<Particle*>(l)) ? 1 : 0;
        return n;
    }
    TypedReference<Effect> effect_;
};

TEST_F(GroundBurstEffectsTest, DirtDefaultsAndSpikes) {
    struct Case {
        bool spikes;
        int clods, plumes;
    };
    for (const Case& c : {Case{false, 25, 18}, Case{true, 35, 22}}) {
        SCOPED_TRACE(c.spikes);
        Dirt* e = burst(new Dirt(1.0f));
        EXPECT_EQ(e->getClassName(), "DirtExplosionEffect");
        EXPECT_EQ(e->blendMode, 0);
        EXPECT_EQ(e->ignoreLighting, 0) << "lit";
        EXPECT_EQ(e->color1, (Vector3{73.0f, 51.0f, 38.0f}));
        e->withSpikes = c.spikes;
        e->play(0.0f);
        const ParticleCensus n = particleCensus(*e);
        EXPECT_EQ(n.count(Dirt::kClod), c.clods);
        EXPECT_EQ(n.count(Dirt::kSoilPlume), c.plumes);
        EXPECT_EQ(n.count(Dirt::kDustCloud), 10);
        EXPECT_EQ(n.count(Dirt::kGlowDisc), 1);
        EXPECT_EQ(n.total, c.clods + c.plumes + 11);
        EXPECT_EQ(countIf(*e, [](const Particle& p) {
                      return p.type == Dirt::kSoilPlume && p.rotationX == 88.0f && p.billboardMode == 0 &&
                             p.width == 40.0f && p.pivotY == -14.0f;
                  }),
                  4)
            << "flat splashes";
        EXPECT_EQ(countIf(*e, [](const Particle& p) {
                      return p.type == Dirt::kDustCloud && p.rotationX == 90.0f && p.billboardMode == 0;
                  }),
                  4)
            << "flat clouds";
        const int spikes = countIf(*e, [](const Particle& p) {
            return p.type == Dirt::kSoilPlume && p.rotationX == 0.0f && p.billboardMode == 0 && p.width >= 50.0f &&
                   p.width < 70.0f && p.height >= 1.5f * p.width && p.height < 2.5f * p.width &&
                   std::fabs(p.pivotY + 0.4f * p.height) < 1e-3f;
        });
        EXPECT_EQ(spikes, c.spikes ? 4 : 0);
        // Extra clods fly higher: up to 15 x 2.5.
        EXPECT_EQ(countIf(*e, [](const Particle& p) { return p.type == Dirt::kClod && p.velocityY > 15.0f; }) > 0,
                  c.spikes);
        EXPECT_LT(n.of(Dirt::kClod).speed.max, 15.0f * 2.5f + 15.0f);
        EXPECT_EQ(n.of(Dirt::kClod).alpha.max, 0.0f) << "clods fade in";
    }
}

TEST_F(GroundBurstEffectsTest, DirtOptionsOffLeaveOnlyThePlumes) {
    Dirt* e = burst(new Dirt(1.0f));
    e->withClods = e->withDustClouds = e->withGroundDisc = false;
    e->withSpikes = true;
    e->play(0.0f);
    const ParticleCensus n = particleCensus(*e);
    EXPECT_EQ(n.total, 22);
    EXPECT_EQ(n.count(Dirt::kSoilPlume), 22);
}

TEST_F(GroundBurstEffectsTest, DustCloudsWaitInvisibleAndStillThenRise) {
    Dirt* e = burst(new Dirt(1.0f));
    e->play(0.0f);
    kit().stepFrames(13);  // 0.43 s
    ParticleCensus n = particleCensus(*e);
    EXPECT_EQ(n.count(Dirt::kDustCloud), 10) << "not released while waiting";
    EXPECT_EQ(n.of(Dirt::kDustCloud).alpha.max, 0.0f);
    EXPECT_EQ(n.of(Dirt::kDustCloud).speed.max, 0.0f);
    EXPECT_GE(n.of(Dirt::kDustCloud).y.min, -40.0f);
    kit().stepFrames(5);  // 0.6 s
    n = particleCensus(*e);
    EXPECT_EQ(n.count(Dirt::kDustCloud), 10);
    EXPECT_GT(n.of(Dirt::kDustCloud).alpha.min, 0.0f) << "every cloud has started";
    EXPECT_EQ(countIf(*e, [](const Particle& p) { return p.type == Dirt::kDustCloud && p.velocityY <= 0.0f; }), 0);
    // It ends when the last cloud has faded (from 1.65 s, 0.05 a tick).
    int frames = 18;
    while (effect_.get() && frames < 150) {
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
    EXPECT_GT(frames, 60);
}

TEST_F(GroundBurstEffectsTest, DirtColourKeepsTheSecondEqualAndDarkensTheClouds) {
    struct Case {
        bool ownSecond;
        float minFactor, maxFactor;
    };
    for (const Case& c : {Case{false, 0.6f, 0.9f}, Case{true, 0.9f, 1.0f}}) {
        SCOPED_TRACE(c.ownSecond);
        Dirt* e = burst(new Dirt(1.0f));
        e->setColor1(200, 100, 250, 1.0f);
        EXPECT_EQ(e->color2, e->color1);
        if (c.ownSecond) e->setColor2(200, 100, 250, 0.5f);
        const Vector3 second = e->color2;
        e->play(0.0f);
        const ParticleCensus cloudsCensus = particleCensus(*e);
        const TypeCensus& clouds = cloudsCensus.of(Dirt::kDustCloud);
        EXPECT_GE(clouds.red.min, std::floor(second.x * c.minFactor) - 1.0f);
        EXPECT_LE(clouds.red.max, second.x * c.maxFactor);
        EXPECT_GE(clouds.blue.min, std::floor(second.z * c.minFactor) - 1.0f);
        EXPECT_LE(clouds.blue.max, second.z * c.maxFactor);
    }
}

TEST_F(GroundBurstEffectsTest, SnowShowerFollowsTheFrameRate) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        Snow* e = burst(new Snow(1.0f));
        EXPECT_EQ(e->getClassName(), "SnowExplosionEffect");
        EXPECT_EQ(e->ignoreLighting, 0) << "lit";
        e->play(0.0f);
        const ParticleCensus n = particleCensus(*e);
        EXPECT_EQ(n.count(Snow::kChunk), 15);
        EXPECT_EQ(n.count(Snow::kCloud), 12);
        EXPECT_EQ(n.count(Snow::kFlake), 50);
        EXPECT_EQ(countIf(*e, [](const Particle& p) { return p.type == Snow::kCloud && p.rotationX == 90.0f; }), 5);
        const float limit = 75.0f * 75.0f * 1.0001f;
        const auto inside = [&](const Particle& p) { return p.x * p.x + p.y * p.y + p.z * p.z <= limit; };
        EXPECT_EQ(countIf(*e, [&](const Particle& p) { return p.type == Snow::kFlake && !inside(p); }), 0);
        int shower = 0;
        for (int frame = 0; frame < int(4.0f * fps) && effect_.get(); ++frame) {
            kit().stepFrames(1);
            const auto* last = static_cast<const Particle*>(e->lastParticle);
            if (last && last->type == Snow::kFlake && last->age == 0.0f) {
                ++shower;
                EXPECT_TRUE(inside(*last));
            }
        }
        EXPECT_EQ(shower, int(3.0f * fps));
    }
}

TEST_F(GroundBurstEffectsTest, SnowWithoutChunksAndItsEnd) {
    Snow* e = burst(new Snow(1.0f));
    e->withChunks = false;
    e->play(0.0f);
    EXPECT_EQ(particleCensus(*e).count(Snow::kChunk), 0);
    int frames = 0;
    while (effect_.get() && frames < 300) {
        EXPECT_EQ(particleCensus(*e).count(Snow::kChunk), 0);
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
    EXPECT_GT(frames, 90) << "three seconds of flakes first";
}

TEST_F(GroundBurstEffectsTest, AFlakeThatNoDrawPlacesTakesTheCentre) {
    Snow* e = burst(new Snow(1.0f));
    for (float s : {std::numeric_limits<float>::quiet_NaN(), 0.0f}) {
        e->size = s;
        Particle* p = e->addParticle(Snow::kFlake);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->x, 0.0f);
        EXPECT_EQ(p->y, 0.0f);
        EXPECT_EQ(p->z, 0.0f);
    }
}

TEST_F(GroundBurstEffectsTest, WaitingSnowCloudsStayUntilTheirStart) {
    Snow* e = burst(new Snow(1.0f));
    e->withChunks = false;
    e->play(0.0f);
    for (ParticleLink* l = e->firstParticle; l; l = l->next) {
        auto* p = static_cast<Particle*>(l);
        if (p->type == Snow::kCloud) p->userData[0] = 1.0f;
    }
    kit().stepFrames(25);
    const ParticleCensus cloudsCensus = particleCensus(*e);
        const TypeCensus& clouds = cloudsCensus.of(Snow::kCloud);
    EXPECT_EQ(clouds.count, 12);
    EXPECT_EQ(clouds.alpha.max, 0.0f);
    EXPECT_EQ(clouds.speed.max, 0.0f);
    kit().stepFrames(10);
    EXPECT_GT(particleCensus(*e).of(Snow::kCloud).alpha.min, 0.0f);
}

}  // namespace
}  // namespace keld::testing
