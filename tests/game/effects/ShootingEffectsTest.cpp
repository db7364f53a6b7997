// The battle's shots in the kit (30 frames a second, one ShootingEffects of
// size 1 in the 3D layer): construction, the crossed pairs, each drawing
// operation and its motion, the slide speeds, bolt lights riding and going
// with their particles, and shots that must draw nothing (equal or
// non-finite ends, no speed, no thickness, no travel time).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleModule.h"
#include "engine/scene/Light.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/shots/ShootingEffects.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Shots = ShootingEffects;

const Vector3 kLeft{-200.0f, 50.0f, 0.0f};
const Vector3 kRight{200.0f, 50.0f, 0.0f};

class ShootingEffectsTest : public EffectKitTest {
protected:
    Shots* shots() {
        if (!shots_) shots_.reset(kit().add(new Shots(1.0f)));
        return shots_.get();
    }
    static std::vector<Particle*> of(const ParticleSystem& s, int type = -1) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (type < 0 || p->type == type) out.push_back(p);
        }
        return out;
    }
    static int lightsInWorld(EffectKit& k) { return k.layer3D().attachedLightCount(); }

    TypedReference<Shots> shots_;
};

TEST_F(ShootingEffectsTest, ConstructedRunningKeptWhenEmpty) {
    Shots* e = shots();
    EXPECT_EQ(e->getClassName(), "ShootingEffects");
    EXPECT_EQ(e->timeGroup, 1);
    EXPECT_EQ(e->cullMode, 1);
    EXPECT_FALSE(e->cullingEnabled) << "no view test";
    EXPECT_FALSE(e->releaseOnFinish);
    EXPECT_EQ(e->integrationMode, 2);
    EXPECT_TRUE(e->started);
    EXPECT_EQ(e->flashDuration, 1.0f);
    EXPECT_EQ(e->blendMode, 1) << "the particle-system default";
    kit().stepFrames(5);
    EXPECT_FALSE(e->isFinished());
    EXPECT_TRUE(shots_) << "still there without particles";
}

TEST_F(ShootingEffectsTest, APairIsTwoTwinsAlongTheShot) {
    // Up and away: yaw from x and z, pitch from y.
    const Vector3 a{0.0f, 0.0f, 0.0f}, b{0.0f, 300.0f, 400.0f};
    shots()->beam(10, 20, 30, a, b, 6.0f, 0.9f, 8.0f);
    std::vector<Particle*> ps = of(*shots());
    ASSERT_EQ(ps.size(), 2u);
    const Particle& p = *ps[0];
    const Particle& q = *ps[1];
    EXPECT_NEAR(p.rotationY, -90.0f, 1e-4f);
    EXPECT_NEAR(p.rotationZ, std::asin(0.6f) * 57.29578f, 1e-3f);
    EXPECT_EQ(p.rotationOrder, 0);
    EXPECT_EQ(q.rotationOrder, 1);
    EXPECT_EQ(q.rotationX, -90.0f);
    EXPECT_EQ(q.rotationY, -p.rotationZ);
    EXPECT_EQ(q.rotationZ, p.rotationY);
    for (const Particle* r : ps) {
        EXPECT_EQ(r->width, 500.0f);
        EXPECT_EQ(r->height, 6.0f);
        EXPECT_EQ(r->pivotX, -250.0f);
        EXPECT_EQ(r->billboardMode, 0);
        EXPECT_EQ(r->red, 10);
        EXPECT_EQ(r->blue, 30);
        EXPECT_EQ(r->alpha, 0.9f);
        // Both quads' centres lie at the middle of the shot.
        const Vector3 c = Shots::particleCentre(*r);
        EXPECT_NEAR(c.x, 0.0f, 1e-3f);
        EXPECT_NEAR(c.y, 150.0f, 1e-3f);
        EXPECT_NEAR(c.z, 200.0f, 1e-3f);
    }
}

TEST_F(ShootingEffectsTest, MuzzleFlashLayersGlowsAndFlareHoldThenFade) {
    shots()->muzzleFlash(255, 153, 0, Vector3{0, 40, 0}, Vector3{100, 40, 0}, 30.0f);
    std::vector<Particle*> ps = of(*shots(), Shots::kFlashLayer);
    ASSERT_EQ(ps.size(), 12u);
    EXPECT_EQ(shots()->getParticleCount(), 12);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Particle* side = ps[size_t(3 * i)];
        const Particle* q = ps[size_t(3 * i + 1)];
        const Particle* r = ps[size_t(3 * i + 2)];
        EXPECT_EQ(side->frame, 7);
        EXPECT_GE(q->frame, 4);
        EXPECT_LE(q->frame, 6);
        EXPECT_EQ(r->frame, q->frame);
        EXPECT_FLOAT_EQ(side->scaleX, 1.2f);
        EXPECT_EQ(q->height, r->height);
        EXPECT_EQ(q->pivotX, -0.45f * q->width);
        EXPECT_EQ(r->pivotX, q->pivotX);
        EXPECT_NEAR(side->rotationY, q->rotationY + 90.0f, 1e-4f);
        if (i > 0) {
            EXPECT_GT(int(q->blue), 0) << "whiter inside";
        }
    }
    EXPECT_EQ(ps[9]->frame, 7);
    EXPECT_EQ(ps[9]->billboardMode, 2);
    EXPECT_EQ(ps[11]->frame, 11);
    EXPECT_GE(ps[11]->userData[0], 0.08f);
    EXPECT_LE(ps[11]->userData[0], 0.12f);
    // Faded in to its peak by 0.1 s and held; from 0.13 s fading.
    kit().stepFrames(3);
    for (const Particle* p : ps) EXPECT_NEAR(p->alpha, std::min(p->userData[0], 1.0f), 1e-6f);
    kit().stepFrames(1);
    for (const Particle* p : ps) EXPECT_NEAR(p->alphaRate, -0.3f * p->userData[0], 1e-6f);
    kit().stepFrames(1);
    for (const Particle* p : ps) EXPECT_LT(p->alpha, std::min(p->userData[0], 1.0f));
    kit().stepFrames(5);
    EXPECT_EQ(shots()->getParticleCount(), 0);
}

TEST_F(ShootingEffectsTest, TracerShorterThanItsReachDrawsNothing) {
    struct Case {
        float length;
        int particles;
    };
    // Lengths 100: drawn from a path of 150 up.
    for (const Case c : {Case{120.0f, 0}, Case{134.0f, 0}, Case{400.0f, 4}}) {
        SCOPED_TRACE(c.length);
        shots()->clearParticles();
        shots()->tracer(Vector3{0, 0, 0}, Vector3{c.length, 0, 0}, 100.0f, 100.0f, 8.0f, 20.0f);
        EXPECT_EQ(shots()->getParticleCount(), c.particles);
    }
}

TEST_F(ShootingEffectsTest, APairAsWideAsItsTravelIsDeadBeforeItsFirstFrame) {
    // Width 90 to 100 over 160: it has less than its width to travel.
    shots()->tracer(Vector3{0, 0, 0}, Vector3{160, 0, 0}, 100.0f, 100.0f, 8.0f, 20.0f);
    std::vector<Particle*> ps = of(*shots());
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(ps[0]->dead, 1);
    EXPECT_EQ(ps[1]->dead, 1);
    kit().stepFrames(1);
    EXPECT_EQ(shots()->getParticleCount(), 2) << "the narrower pair (0.8) still slides";
}

TEST_F(ShootingEffectsTest, SpeedIsUnitsPerTickOrAFractionOfThePath) {
    struct Case {
        float speed;
        int ticksToCross;
        float unitsPerTick;
    };
    // From 1 up the speed is units a tick.
    for (const Case c : {Case{0.5f, 2, 0.0f}, Case{20.0f, 0, 20.0f}, Case{1.0f, 0, 1.0f}}) {
        SCOPED_TRACE(c.speed);
        shots()->clearParticles();
        shots()->tracer(kLeft, kRight, 50.0f, 50.0f, 6.0f, c.speed);
        Particle* p = of(*shots())[0];
        const float travel = 400.0f - p->width;
        EXPECT_FLOAT_EQ(p->pivotX, travel / 2.0f);
        EXPECT_FLOAT_EQ(p->userData[0], -travel / 2.0f);
        if (c.ticksToCross) {
            kit().stepFrames(1);
            EXPECT_NEAR(p->pivotX, 0.0f, 1e-3f) << "half way";
            kit().stepFrames(1);
            EXPECT_EQ(shots()->getParticleCount(), 0);
        } else {
            const float before = p->pivotX;
            kit().stepFrames(1);
            EXPECT_FLOAT_EQ(before - p->pivotX, c.unitsPerTick);
        }
    }
}

TEST_F(ShootingEffectsTest, EnergyBoltHasAThinTracerNinePairsAndOneLight) {
    const int lightsBefore = lightsInWorld(kit());
    shots()->energyBolt(kLeft, kRight, 60.0f, 60.0f, 10.0f, 10.0f);
    const ParticleCensus c = particleCensus(*shots());
    EXPECT_EQ(c.count(Shots::kTracer), 4);
    EXPECT_LE(c.of(Shots::kTracer).height.max, 0.3f * 10.0f * 1.1f + 1e-4f);
    EXPECT_EQ(c.count(Shots::kBoltHead), 2);
    EXPECT_EQ(c.count(Shots::kBoltBody), 16);
    std::vector<Particle*> head = of(*shots(), Shots::kBoltHead);
    EXPECT_EQ(head[0]->red, 255);
    EXPECT_EQ(head[0]->green, 221);
    EXPECT_EQ(head[0]->blue, 51);
    std::vector<Particle*> body = of(*shots(), Shots::kBoltBody);
    EXPECT_EQ(body[0]->blue, 51) << "the outer body amber";
    EXPECT_EQ(body.back()->green, 255) << "the innermost white";
    EXPECT_EQ(body.back()->blue, 255);
    ASSERT_EQ(shots()->boltLights.size(), 1u);
    EXPECT_EQ(lightsInWorld(kit()), lightsBefore + 1);
    TypedReference<Light> light(shots()->boltLights[0].light.get());
    EXPECT_EQ(shots()->boltLights[0].particle, body[0]);
    EXPECT_EQ(light->brightness, 2.0f);
    EXPECT_EQ(light->ambientStrength, 0.0f);
    EXPECT_EQ(light->specularStrength, 0.2f);
    // It rides at the centre of its bolt, along the shot.
    for (int frame = 0; frame < 3; ++frame) {
        kit().stepFrames(1);
        const Vector3 at = Shots::particleCentre(*body[0]);
        ASSERT_TRUE(light);
        EXPECT_NEAR(light->position[0], at.x, 1e-3f);
        EXPECT_NEAR(light->position[1], 50.0f, 1e-3f);
    }
    kit().stepFrames(40);
    EXPECT_EQ(shots()->getParticleCount(), 0);
    EXPECT_TRUE(shots()->boltLights.empty());
    EXPECT_FALSE(light) << "gone with its particle";
    EXPECT_EQ(lightsInWorld(kit()), lightsBefore);
}

TEST_F(ShootingEffectsTest, BoltLightsGoWhenTheParticlesAreClearedOrTheEffectGoes) {
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        Shots* e = shots();
        e->energyBolt(kLeft, kRight, 60.0f, 60.0f, 10.0f, 10.0f);
        e->travellingBolt(0, 255, 0, kLeft, kRight, 80.0f, 6.0f, 1.0f, 1.0f);
        ASSERT_EQ(e->boltLights.size(), 2u);
        TypedReference<Light> a(e->boltLights[0].light.get()), b(e->boltLights[1].light.get());
        if (clear) {
            e->clearParticles();
            EXPECT_TRUE(e->boltLights.empty());
        } else {
            kit().layer3D().destroyChild(e);
        }
        kit().stepFrames(2);
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
        EXPECT_EQ(lightsInWorld(kit()), 0);
    }
}

TEST_F(ShootingEffectsTest, OrbFlickersAndStopsAtTheEnd) {
    // 400 to go less 2 x 10: 380 at 20 a tick.
    shots()->orbBolt(kLeft, kRight, 60.0f, 60.0f, 10.0f, 20.0f);
    std::vector<Particle*> orbs = of(*shots(), Shots::kOrb);
    ASSERT_EQ(orbs.size(), 1u);
    Particle* orb = orbs[0];
    EXPECT_EQ(orb->width, 20.0f);
    EXPECT_EQ(orb->billboardMode, 2);
    EXPECT_FLOAT_EQ(orb->x, kLeft.x + 10.0f);
    EXPECT_FLOAT_EQ(orb->userData[0], 380.0f);
    EXPECT_FLOAT_EQ(orb->velocityX, 20.0f);
    EXPECT_EQ(shots()->boltLights.size(), 1u) << "the energy bolt's";
    FieldRange scale, alpha;
    for (int i = 0; i < 18; ++i) {
        kit().stepFrames(1);
        ASSERT_EQ(of(*shots(), Shots::kOrb).size(), 1u) << i;
        scale.add(orb->scaleX);
        alpha.add(orb->alpha);
        EXPECT_EQ(orb->scaleY, orb->scaleX);
    }
    EXPECT_GE(scale.min, 0.7f);
    EXPECT_LE(scale.max, 1.1f);
    EXPECT_LT(scale.min, scale.max);
    EXPECT_GE(alpha.min, 0.2f);
    EXPECT_LE(alpha.max, 0.7f);
    kit().stepFrames(1);
    EXPECT_TRUE(of(*shots(), Shots::kOrb).empty()) << "after 19 ticks";
}

TEST_F(ShootingEffectsTest, BeamsHoldThenFadeAtTheirRates) {
    struct Case {
        std::function<void(Shots&)> fire;
        float holdFrames;
        float rate;
    };
    const Case cases[] = {
        {[](Shots& s) { s.beam(255, 255, 255, kLeft, kRight, 8.0f, 1.0f, 8.0f); }, 240, -0.15f},
        {[](Shots& s) { s.slowFadeBeam(255, 255, 255, kLeft, kRight, 8.0f, 1.0f, 8.0f); }, 240, -0.08f},
        {[](Shots& s) { s.segmentedBeam(255, 255, 255, kLeft, kRight, 8.0f, 1.0f, 0.5f); }, 15, -0.15f},
    };
    for (const Case& c : cases) {
        shots()->clearParticles();
        c.fire(*shots());
        Particle* p = of(*shots())[0];
        kit().stepFrames(int(c.holdFrames));
        EXPECT_EQ(p->alphaRate, 0.0f);
        EXPECT_EQ(p->alpha, 1.0f);
        kit().stepFrames(1);
        EXPECT_EQ(p->alphaRate, c.rate);
        kit().stepFrames(1);
        EXPECT_NEAR(p->alpha, 1.0f + c.rate, 1e-5f);
        kit().stepFrames(int(std::ceil(-1.0f / c.rate)));
        EXPECT_EQ(shots()->getParticleCount(), 0);
    }
}

TEST_F(ShootingEffectsTest, FadingBeamWithoutDurationShowsOneTick) {
    struct Case {
        float duration;
        int shownAfter, goneAfter;
    };
    // Half a second is 15 ticks of 1/15 (the float sum may leave a rest).
    for (const Case c : {Case{0.0f, 0, 1}, Case{-2.0f, 0, 1}, Case{0.5f, 14, 16}}) {
        SCOPED_TRACE(c.duration);
        shots()->fadingBeam(255, 128, 0, kLeft, kRight, 6.0f, 1.0f, c.duration);
        Particle* p = of(*shots())[0];
        EXPECT_EQ(p->frame, 10);
        EXPECT_EQ(p->width, 400.0f);
        kit().stepFrames(c.shownAfter);
        EXPECT_EQ(shots()->getParticleCount(), 2);
        kit().stepFrames(c.goneAfter - c.shownAfter);
        EXPECT_EQ(shots()->getParticleCount(), 0);
    }
}

TEST_F(ShootingEffectsTest, SegmentedBeamIsEvenArcsSwitchingCells) {
    struct Case {
        float length, thickness;
        int segments;
        float segment;
    };
    const Case cases[] = {{100.0f, 4.0f, 10, 10.0f}, {3.0f, 4.0f, 1, 3.0f}, {100.0f, 0.0f, 0, 0.0f},
                          {100.0f, -3.0f, 0, 0.0f}, {101.0f, 4.0f, 10, 10.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SCOPED_TRACE(c.thickness);
        shots()->clearParticles();
        shots()->segmentedBeam(0, 128, 255, Vector3{0, 10, 0}, Vector3{c.length, 10, 0}, c.thickness, 1.0f, 1.0f);
        std::vector<Particle*> ps = of(*shots(), Shots::kSegment);
        ASSERT_EQ(int(ps.size()), 2 * c.segments);
        for (int i = 0; i < c.segments; ++i) {
            EXPECT_NEAR(ps[size_t(2 * i)]->x, float(i) * c.segment, 1e-4f);
            EXPECT_NEAR(ps[size_t(2 * i)]->width, c.segment, 1e-4f);
            EXPECT_EQ(ps[size_t(2 * i)]->frame, 2);
        }
        if (ps.empty()) continue;
        kit().stepFrames(1);
        EXPECT_EQ(ps[0]->frame, 3);
        kit().stepFrames(1);
        EXPECT_EQ(ps[0]->frame, 2);
    }
}

TEST_F(ShootingEffectsTest, AHairThinArcStopsAtTheFullPoolAndKeepsItsSegmentsWithinTheShot) {
    // A thickness this small asks for more segments than a float holds.
    setMaxParticlesPerSystem(7);
    shots()->segmentedBeam(0, 128, 255, Vector3{0, 10, 0}, Vector3{1000, 10, 0}, 1e-38f, 1.0f, 1.0f);
    std::vector<Particle*> ps = of(*shots(), Shots::kSegment);
    EXPECT_EQ(ps.size(), 7u) << "the loop ended at the first refused particle";
    for (const Particle* p : ps) {
        EXPECT_TRUE(std::isfinite(p->width));
        EXPECT_GT(p->width, 0.0f);
        EXPECT_GE(p->x, 0.0f);
        EXPECT_LT(p->x, 1000.0f);
    }
}

TEST_F(ShootingEffectsTest, TravellingBoltGrowsFliesAndShrinks) {
    // Length 80 x 0.8 to 1.2 over 400 in one second.
    shots()->travellingBolt(0, 255, 0, kLeft, kRight, 80.0f, 6.0f, 1.0f, 1.0f);
    std::vector<Particle*> ps = of(*shots(), Shots::kTravellingBolt);
    ASSERT_EQ(ps.size(), 2u);
    Particle* p = ps[0];
    const float len = p->userData[1];
    EXPECT_EQ(p->width, 0.0f);
    EXPECT_EQ(shots()->boltLights.size(), 1u);
    kit().stepFrames(1);
    const float s1 = 400.0f / 30.0f;
    EXPECT_NEAR(p->pivotX, -s1, 1e-3f);
    EXPECT_NEAR(p->width, 2.0f * s1, 1e-3f) << "growing out of A";
    kit().stepFrames(14);
    EXPECT_NEAR(p->width, len, 1e-3f) << "flying";
    kit().stepFrames(14);
    const float s29 = 400.0f * 29.0f / 30.0f;
    EXPECT_NEAR(p->width, 2.0f * (400.0f - s29), 1e-2f) << "shrinking into B";
    kit().stepFrames(2);
    EXPECT_EQ(shots()->getParticleCount(), 0) << "past its travel time";
    EXPECT_TRUE(shots()->boltLights.empty());
}

TEST_F(ShootingEffectsTest, SmokeBurstStreakAndPuffsDriftInColour) {
    shots()->smokeBurst(255, 200, 100, 55, 200, 200, true, kLeft, kRight, 100.0f, 20.0f);
    const ParticleCensus c = particleCensus(*shots());
    EXPECT_EQ(c.count(Shots::kSmokeStreak), 2);
    EXPECT_EQ(c.count(Shots::kSmokePuff), 3);
    EXPECT_FLOAT_EQ(c.of(Shots::kSmokeStreak).width.max, 18.0f);
    for (Particle* p : of(*shots())) {
        EXPECT_FLOAT_EQ(p->userData[0], -10.0f);
        EXPECT_FLOAT_EQ(p->userData[1], 0.0f);
        EXPECT_FLOAT_EQ(p->userData[2], 5.0f);
    }
    Particle* puff = of(*shots(), Shots::kSmokePuff)[0];
    Particle* streak = of(*shots(), Shots::kSmokeStreak)[0];
    kit().stepFrames(2);
    EXPECT_EQ(puff->red, 235);
    EXPECT_EQ(puff->green, 200);
    EXPECT_EQ(puff->blue, 110);
    // While its age is below 0.6 s (17 ticks), then the colour stays.
    kit().stepFrames(17);
    const uint8_t red = puff->red;
    EXPECT_EQ(red, 255 - 10 * 17);
    kit().stepFrames(3);
    EXPECT_EQ(puff->red, red);
    EXPECT_EQ(puff->alphaRate, 0.1f) << "fading in until 0.75 s";
    kit().stepFrames(1);
    EXPECT_EQ(puff->alphaRate, -0.05f);
    shots()->clearParticles();
    shots()->smokeBurst(255, 200, 100, 55, 200, 200, true, kLeft, kRight, 100.0f, 20.0f);
    streak = of(*shots(), Shots::kSmokeStreak)[0];
    kit().stepFrames(8);
    EXPECT_EQ(streak->alphaRate, 0.1f);
    EXPECT_NEAR(streak->scaleY, 1.0f - 0.6f * std::pow(0.8f, 8.0f), 1e-4f) << "opening up";
    kit().stepFrames(2);
    EXPECT_EQ(streak->alphaRate, -0.03f) << "from 0.3 s";
    shots()->clearParticles();
    shots()->smokeBurst(255, 200, 100, 55, 200, 200, false, kLeft, kRight, 100.0f, 20.0f);
    EXPECT_EQ(shots()->getParticleCount(), 3) << "without the streak";
}

TEST_F(ShootingEffectsTest, ShotsWithoutLengthSpeedOrTimeDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 p{10.0f, 20.0f, 30.0f};
    const Vector3 bad{nan, 0.0f, 0.0f};
    const Vector3 far{inf, 0.0f, 0.0f};
    const std::function<void(Shots&, const Vector3&, const Vector3&)> every[] = {
        [](Shots& s, const Vector3& a, const Vector3& b) { s.muzzleFlash(255, 255, 255, a, b, 20.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.tracer(a, b, 10.0f, 20.0f, 4.0f, 20.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.energyBolt(a, b, 10.0f, 20.0f, 4.0f, 20.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.orbBolt(a, b, 10.0f, 20.0f, 4.0f, 20.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.fadingBeam(255, 0, 0, a, b, 4.0f, 1.0f, 1.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.beam(255, 0, 0, a, b, 4.0f, 1.0f, 1.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.slowFadeBeam(255, 0, 0, a, b, 4.0f, 1.0f, 1.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.travellingBolt(0, 255, 0, a, b, -1.0f, 4.0f, 1.0f, 1.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.segmentedBeam(0, 0, 255, a, b, 4.0f, 1.0f, 1.0f); },
        [](Shots& s, const Vector3& a, const Vector3& b) { s.smokeBurst(90, 90, 90, 9, 9, 9, true, a, b, 40.0f, 9.0f); },
    };
    for (size_t i = 0; i < std::size(every); ++i) {
        SCOPED_TRACE(i);
        const Vector3 ends[3][2] = {{p, p}, {Vector3{0, 0, 0}, bad}, {far, Vector3{0, 0, 0}}};
        for (const auto& end : ends) {
            every[i](*shots(), end[0], end[1]);
            EXPECT_EQ(shots()->getParticleCount(), 0);
        }
        // The same operation over a real path draws.
        every[i](*shots(), Vector3{0, 0, 0}, Vector3{0, 0, 400});
        EXPECT_GT(shots()->getParticleCount(), 0);
        shots()->clearParticles();
    }
    // Streaks that would never arrive.
    for (float speed : {0.0f, -5.0f, nan, inf}) {
        SCOPED_TRACE(speed);
        shots()->tracer(kLeft, kRight, 20.0f, 20.0f, 4.0f, speed);
        shots()->energyBolt(kLeft, kRight, 20.0f, 20.0f, 4.0f, speed);
        shots()->orbBolt(kLeft, kRight, 20.0f, 20.0f, 4.0f, speed);
        shots()->travellingBolt(0, 255, 0, kLeft, kRight, 20.0f, 4.0f, 1.0f, speed);
        EXPECT_EQ(shots()->getParticleCount(), 0);
    }
    EXPECT_TRUE(shots()->boltLights.empty());
}

TEST_F(ShootingEffectsTest, AFiveSecondBarrageAndBleedingDrawOnlyLocally) {
    auto* blood = kit().add(new BloodEffects());
    const int32_t before = syncRandomDrawCount();
    for (int frame = 0; frame < 150; ++frame) {
        if (frame % 15 == 0) {
            Shots* s = shots();
            s->muzzleFlash(255, 153, 0, kLeft, kRight, 30.0f);
            s->tracer(kLeft, kRight, 30.0f, 40.0f, 6.0f, 0.2f);
            s->energyBolt(kLeft, kRight, 30.0f, 40.0f, 8.0f, 0.2f);
            s->orbBolt(kLeft, kRight, 30.0f, 40.0f, 8.0f, 0.2f);
            s->fadingBeam(255, 0, 0, kLeft, kRight, 6.0f, 1.0f, 0.3f);
            s->beam(255, 0, 0, kLeft, kRight, 6.0f, 1.0f, 0.3f);
            s->slowFadeBeam(255, 0, 0, kLeft, kRight, 6.0f, 1.0f, 0.3f);
            s->travellingBolt(0, 255, 0, kLeft, kRight, 40.0f, 6.0f, 1.0f, 0.4f);
            s->segmentedBeam(0, 0, 255, kLeft, kRight, 8.0f, 1.0f, 0.3f);
            s->smokeBurst(200, 200, 200, 90, 90, 90, true, kLeft, kRight, 60.0f, 20.0f);
        }
        if (frame % 3 == 0) blood->bleed(6, 0.0f, 30.0f, 0.0f, 3.0f, 200, 0, 0, 1.0f, -1.0f);
        kit().stepFrames(1);
    }
    EXPECT_GT(blood->getParticleCount(), 0);
    EXPECT_EQ(syncRandomDrawCount(), before);
    kit().layer3D().destroyChild(blood);
}

TEST_F(ShootingEffectsTest, ColoursOutOfRangeAreHeld) {
    shots()->beam(300, -5, 128, kLeft, kRight, 4.0f, 1.0f, 1.0f);
    shots()->muzzleFlash(999, -999, 999, kLeft, kRight, 20.0f);
    for (const Particle* p : of(*shots())) {
        EXPECT_GE(int(p->red), 200);
        EXPECT_EQ(p == of(*shots())[0] ? int(p->green) : 0, 0);
    }
    EXPECT_EQ(of(*shots())[0]->red, 255);
    EXPECT_EQ(of(*shots())[0]->blue, 128);
}

}  // namespace
}  // namespace keld::testing
