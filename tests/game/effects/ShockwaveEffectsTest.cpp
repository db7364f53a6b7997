// The shockwave and the energy sphere in the kit: the tube's frame
// registered once, the ring's expansion and fade, the rim puffs by new
// circumference, the options, the sphere's pop and bulge with its glow, the
// plume offsets that grow with the size squared, and the ends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/resources/texture/AtlasFrames.h"
#include "engine/scene/primitive/Sphere.h"
#include "engine/scene/primitive/Tube.h"
#include "game/effects/explosions/EnergySphereExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Shockwave = ShockwaveExplosionEffect;
using Orb = EnergySphereExplosionEffect;

class ShockwaveEffectsTest : public EffectKitTest {
protected:
    template <class E>
    E* burst(E* e) {
        kit().add(e);
        effect_.reset(e);
        return e;
    }
    static std::vector<Particle*> ofType(const ParticleSystem& s, int type) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (p->type == type) out.push_back(p);
        }
        return out;
    }
    // Rim puffs made by this frame's update (not yet stepped).
    static int newPuffs(const ParticleSystem& s) {
        int n = 0;
        for (Particle* p : ofType(s, Shockwave::kRimPuff)) n += p->age == 0.0f ? 1 : 0;
        return n;
    }
    TypedReference<Effect> effect_;
};

TEST_F(ShockwaveEffectsTest, TheRingWidensToItsFullRadiusWithRimPuffsAndFades) {
    Shockwave* e = burst(new Shockwave(1.0f));
    EXPECT_EQ(e->getClassName(), "ShockwaveExplosionEffect");
    EXPECT_EQ(e->blendMode, 1);
    Tube* tube = e->tube();
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->parent, e);
    EXPECT_EQ(tube->segments, 40);
    EXPECT_EQ(tube->alpha, 0.0f);
    EXPECT_EQ(tube->scaleX, 0.0f);
    EXPECT_EQ(e->ringRadius(), 0.0f);
    e->play(0.0f);
    const ParticleCensus n = particleCensus(*e);
    EXPECT_EQ(n.count(Shockwave::kSpark), 20);
    EXPECT_EQ(n.count(Shockwave::kPlume), 10);
    EXPECT_EQ(n.count(Shockwave::kGlowDisc), 1);
    EXPECT_EQ(tube->y, 10.0f);
    int puffs = 0, frame = 0, most = 0;
    const auto step = [&](int until) {
        for (; frame < until; ++frame) {
            kit().stepFrames(1);
            const int made = newPuffs(*e);
            most = std::max(most, made);
            puffs += made;
        }
    };
    step(27);  // 0.9 s
    EXPECT_NEAR(tube->alpha, 0.6f, 1e-4f);
    Particle* disc = ofType(*e, Shockwave::kGlowDisc).at(0);
    EXPECT_NEAR(disc->alpha, 1.0f, 1e-4f);
    step(32);  // 1.067 s
    EXPECT_NEAR(tube->alpha, 0.6f * (1.0f - 0.5f / 0.9f), 0.03f);
    step(36);  // 1.2 s
    EXPECT_NEAR(e->ringRadius(), 200.0f, 0.5f);
    EXPECT_NEAR(tube->scaleZ, 1.0f, 1e-3f);
    EXPECT_LE(tube->alpha, 0.01f);
    EXPECT_EQ(ofType(*e, Shockwave::kGlowDisc).size(), 0u) << "the disc faded and went";
    EXPECT_NEAR(puffs, 226, 8);
    EXPECT_EQ(most, 8) << "capped";
    int frames = 36;
    while (effect_.get() && frames < 150) {
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
}

TEST_F(ShockwaveEffectsTest, RimPuffsFollowTheGrowthNotTheFrameRate) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        Shockwave* e = burst(new Shockwave(1.0f));
        e->withSparks = e->withPlumes = false;
        e->play(0.0f);
        int puffs = 0;
        for (int f = 0; f < int(1.3f * fps); ++f) {
            kit().stepFrames(1);
            const int made = newPuffs(*e);
            EXPECT_LE(made, 8);
            puffs += made;
        }
        // (2 pi x 200 - the first frame's circumference) / 5.
        EXPECT_NEAR(puffs, 226, 6);
    }
}

TEST_F(ShockwaveEffectsTest, RimPuffsLieOnTheRing) {
    Shockwave* e = burst(new Shockwave(1.0f));
    e->withSparks = e->withPlumes = false;
    e->play(0.0f);
    EXPECT_EQ(particleCensus(*e).total, 1) << "the disc";
    kit().stepFrames(10);
    const ParticleCensus n = particleCensus(*e);
    EXPECT_EQ(n.total, n.count(Shockwave::kGlowDisc) + n.count(Shockwave::kRimPuff));
    const float r = e->ringRadius();
    for (Particle* p : ofType(*e, Shockwave::kRimPuff)) {
        if (p->age > 0.0f) continue;
        const float d = std::sqrt(p->x * p->x + p->z * p->z);
        EXPECT_NEAR(d, r - 0.25f * p->width, 0.01f);
        EXPECT_GE(p->y, 10.0f + 0.4f * 30.0f - 1e-3f);
        EXPECT_LE(p->y, 10.0f + 0.6f * 30.0f + 1e-3f);
        EXPECT_EQ(p->billboardMode, 0);
    }
}

TEST_F(ShockwaveEffectsTest, RimPuffCountByNewCircumference) {
    struct Case {
        float last, now, size;
        int puffs;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{100.0f, 112.0f, 1.0f, 2}, {100.0f, 104.9f, 1.0f, 0}, {100.0f, 140.0f, 1.0f, 8},
                          {0.0f, 1256.0f, 1.0f, 8},  {100.0f, 124.0f, 2.0f, 2}, {100.0f, 140.0f, 0.0f, 0},
                          {100.0f, 140.0f, -1.0f, 0}, {100.0f, inf, 1.0f, 8},   {100.0f, 90.0f, 1.0f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Shockwave::rimPuffCount(c.last, c.now, c.size), c.puffs) << c.last << " " << c.now << " " << c.size;
    }
}

TEST_F(ShockwaveEffectsTest, AShockwaveOfSizeZeroMakesNoRimPuff) {
    Shockwave* e = burst(new Shockwave(1.0f));
    e->withSparks = e->withPlumes = false;
    e->size = 0.0f;
    e->play(0.0f);
    kit().stepFrames(20);
    EXPECT_EQ(particleCensus(*e).count(Shockwave::kRimPuff), 0);
}

TEST_F(ShockwaveEffectsTest, TheTubeFrameIsRegisteredOnce) {
    delete new Shockwave(1.0f);
    const AtlasFrame* f = findAtlasFrame(Shockwave::kTubeFrame);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->sheet, kExplosionParticlesSheet);
    EXPECT_EQ(f->x, 384);
    EXPECT_EQ(f->y, 256);
    EXPECT_EQ(f->width, 128.0f);
    // A later shockwave keeps what it finds.
    registerAtlasFrame(Shockwave::kTubeFrame, "elsewhere.pvr", 64.0f, 64.0f, 0.0f, 0.0f, 1.0f);
    delete new Shockwave(1.0f);
    EXPECT_EQ(findAtlasFrame(Shockwave::kTubeFrame)->sheet, "elsewhere.pvr");
    registerAtlasFrame(Shockwave::kTubeFrame, kExplosionParticlesSheet, 128.0f, 128.0f, 384.0f, 256.0f, 1.0f);
}

TEST_F(ShockwaveEffectsTest, ColourTintsTheSubObjects) {
    Shockwave* e = burst(new Shockwave(1.0f));
    EXPECT_EQ(e->tube()->getColor() & 0xFFFFFF, 0x6DFFF0);
    e->setColor1(255, 16, 0, 1.0f);
    EXPECT_EQ(e->tube()->getColor() & 0xFFFFFF, 0xFF1000);
    EXPECT_EQ(e->tube()->alpha, 0.0f);
    Orb* o = burst(new Orb(1.0f));
    EXPECT_EQ(o->sphere()->getColor() & 0xFFFFFF, 0x6DFFF0);
    o->setColor1(1, 2, 3, 1.0f);
    EXPECT_EQ(o->sphere()->getColor() & 0xFFFFFF, 0x010203);
}

TEST_F(ShockwaveEffectsTest, TheEnergySpherePopsBulgesAndVanishes) {
    Orb* e = burst(new Orb(1.0f));
    EXPECT_EQ(e->getClassName(), "EnergySphereExplosionEffect");
    Sphere* sphere = e->sphere();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->segments, 12);
    EXPECT_EQ(sphere->radius, 120.0f);
    e->play(0.0f);
    const ParticleCensus n = particleCensus(*e);
    EXPECT_EQ(n.count(Orb::kSpark), 30);
    EXPECT_EQ(n.count(Orb::kPlume), 10);
    EXPECT_EQ(n.count(Orb::kGlow), 1);
    std::vector<Particle*> plumes = ofType(*e, Orb::kPlume);
    for (int j = 0; j < 10; ++j) {
        const Particle& p = *plumes[size_t(j)];
        SCOPED_TRACE(j);
        const bool centred = p.billboardMode == 0 && p.x == 0.0f && p.y == 0.0f && p.z == 0.0f;
        EXPECT_EQ(centred, j < 4);
        const float t = std::clamp(float(j - 2) * 0.1f, 0.0f, 1.0f);
        EXPECT_EQ(int(p.red), int(109.0f + (255.0f - 109.0f) * t));
    }
    Particle* glow = ofType(*e, Orb::kGlow).at(0);
    kit().stepFrames(12);  // 0.4 s
    EXPECT_NEAR(sphere->alpha, 0.3f, 1e-4f);
    EXPECT_NEAR(glow->alpha, 0.5f, 1e-4f);
    kit().stepFrames(12);  // 0.8 s
    EXPECT_NEAR(sphere->scaleX, 1.0f, 1e-3f);
    EXPECT_NEAR(glow->scaleX, 1.0f, 1e-3f);
    kit().stepFrames(9);  // 1.1 s
    EXPECT_NEAR(sphere->scaleX, 1.2f, 1e-3f);
    EXPECT_LE(sphere->alpha, 1e-4f);
    int frames = 33;
    while (effect_.get() && frames < 150) {
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
}

TEST_F(ShockwaveEffectsTest, PlumeOffsetsGrowWithTheSizeSquared) {
    // Offsets reach 0.2 x the drawn width x S; the drawn width already holds
    // S (the sphere's plumes shrink after the draw).
    struct Case {
        int kind;
        float widestAtSizeOne;
    };
    for (const Case& c : {Case{0, 35.0f * 1.25f}, Case{1, 96.0f * 1.1f}}) {
        SCOPED_TRACE(c.kind);
        const float s = 2.0f;
        GameEffect* e = c.kind == 0 ? static_cast<GameEffect*>(burst(new Shockwave(s)))
                                    : static_cast<GameEffect*>(burst(new Orb(s)));
        e->play(0.0f);
        float largest = 0.0f;
        for (Particle* p : ofType(*e, c.kind == 0 ? int(Shockwave::kPlume) : int(Orb::kPlume))) {
            for (float v : {p->x, p->y, p->z}) largest = std::max(largest, std::fabs(v));
        }
        EXPECT_LE(largest, 0.2f * c.widestAtSizeOne * s * s);
        EXPECT_GT(largest, 0.2f * c.widestAtSizeOne * s) << "beyond a bound that holds S once";
    }
}

}  // namespace
}  // namespace keld::testing
