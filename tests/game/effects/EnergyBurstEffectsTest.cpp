// The energy and light bursts in the kit: the energy trigger with and
// without flame tongues (the plume column's upright plumes, late sparks and
// colour ramp), the light rays that show once, setDuration, the stop that
// fades everything at once, the shared class name and the ends.
#include <gtest/gtest.h>

#include <vector>

#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Energy = EnergyExplosionEffect;
using Beam = LightBeamExplosionEffect;

constexpr float kShownMark = 9999999.0f;

class EnergyBurstEffectsTest : public EffectKitTest {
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
    static bool upright(const Particle& p) {
        return p.billboardMode == 0 && p.y == 0.0f && p.rotationX >= 80.0f && p.rotationX < 90.0f &&
               p.rotationZ == 0.0f && p.rotationRateZ == 0.0f;
    }
    TypedReference<Effect> effect_;
};

TEST_F(EnergyBurstEffectsTest, EnergyTriggerWithAndWithoutTongues) {
    struct Case {
        bool rays;
        int sparks, tongues;
    };
    for (const Case& c : {Case{true, 25, 12}, Case{false, 40, 0}}) {
        SCOPED_TRACE(c.rays);
        Energy* e = burst(new Energy(1.0f));
        EXPECT_EQ(e->getClassName(), "EnergyExplosionEffect");
        EXPECT_EQ(e->blendMode, 1);
        e->withRays = c.rays;
        e->play(0.0f);
        const ParticleCensus n = particleCensus(*e);
        EXPECT_EQ(n.count(Energy::kShockRing), 1);
        EXPECT_EQ(n.count(Energy::kSpark), c.sparks);
        EXPECT_EQ(n.count(Energy::kTongue), c.tongues);
        EXPECT_EQ(n.count(Energy::kPlume), 28);
        EXPECT_EQ(n.count(Energy::kGlowDisc), 3);
        std::vector<Particle*> tongues = ofType(*e, Energy::kTongue);
        for (size_t i = 0; i < tongues.size(); ++i) EXPECT_EQ(upright(*tongues[i]), i < 4) << "tongue " << i;
        if (!tongues.empty()) EXPECT_NEAR(tongues[2]->rotationY, 120.0f, 10.0f);
        std::vector<Particle*> plumes = ofType(*e, Energy::kPlume);
        ASSERT_EQ(plumes.size(), 28u);
        for (int i = 0; i < 28; ++i) {
            const Particle& p = *plumes[size_t(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(upright(p), i < 6);
            if (i < 6) EXPECT_NEAR(p.rotationY, 60.0f * float(i), 10.0f);
            EXPECT_EQ(p.frame, i >= 23 ? 4 : 7);
            if (i >= 23) {
                EXPECT_EQ(p.pivotY, 0.0f);
                EXPECT_EQ(p.billboardMode, 2);
            } else {
                EXPECT_NEAR(p.pivotY, -0.35f * p.height / (0.6f + 0.4f * float(20 - i) / 20.0f), 1e-2f);
            }
            const float grow = 0.6f + 0.4f * float(20 - i) / 20.0f;
            EXPECT_GE(p.width, 75.0f * grow * 0.999f);
            EXPECT_LE(p.width, 75.0f * 1.25f * grow * 1.001f);
            // Toward white: red from 109 by (i - 2) x 0.05.
            const float t = std::clamp(float(i - 2) * 0.05f, 0.0f, 1.0f);
            EXPECT_EQ(int(p.red), int(109.0f + (255.0f - 109.0f) * t));
        }
        const TypeCensus& ring = n.of(Energy::kShockRing);
        EXPECT_GE(ring.red.min, 109.0f);
        EXPECT_LE(ring.green.max, 254.0f);
        EXPECT_EQ(ring.alpha.max, 0.2f);
    }
}

TEST_F(EnergyBurstEffectsTest, EnergyEndsWhenTheLastPlumeHasFaded) {
    Energy* e = burst(new Energy(1.0f));
    e->play(0.0f);
    int frames = 0;
    while (effect_.get() && frames < 120) {
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
    // Plumes fade from 0.35 s at 0.03 a tick.
    EXPECT_GT(frames, 40);
    EXPECT_LT(frames, 60);
}

TEST_F(EnergyBurstEffectsTest, LightBeamBuildReportsTheEnergyName) {
    Beam* e = burst(new Beam(1.0f));
    EXPECT_EQ(e->getClassName(), "EnergyExplosionEffect");
    EXPECT_EQ(e->duration(), 2.0f);
    e->play(0.0f);
    const ParticleCensus n = particleCensus(*e);
    EXPECT_EQ(n.count(Beam::kRing), 1);
    EXPECT_EQ(n.count(Beam::kSpark), 30);
    EXPECT_EQ(n.count(Beam::kRay), 10);
    EXPECT_EQ(n.count(Beam::kPlume), 20);
    EXPECT_EQ(n.of(Beam::kRay).alpha.max, 0.0f);
    std::vector<Particle*> plumes = ofType(*e, Beam::kPlume);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(plumes[size_t(i)]->frame, i >= 17 ? 4 : 7) << i;
    for (Particle* r : ofType(*e, Beam::kRay)) {
        EXPECT_GE(r->userData[0], 0.0f);
        EXPECT_LT(r->userData[0], 0.5f);
        EXPECT_GE(r->userData[1], 2.0f);
        EXPECT_LT(r->userData[1], 2.1f);
        EXPECT_NEAR(r->width, 0.2f * r->height, 1e-3f);
        EXPECT_GE(r->height, 600.0f);
        EXPECT_LT(r->height, 750.0f);
    }
}

TEST_F(EnergyBurstEffectsTest, RaysShowOnceAtTheirTime) {
    struct Case {
        float duration;
        int framesToShowAll;
    };
    for (const Case& c : {Case{0.1f, 1}, Case{0.05f, 1}, Case{2.0f, 16}}) {
        SCOPED_TRACE(c.duration);
        Beam* e = burst(new Beam(1.0f));
        e->setDuration(c.duration);
        e->play(0.0f);
        kit().stepFrames(c.framesToShowAll);
        for (Particle* r : ofType(*e, Beam::kRay)) {
            EXPECT_GE(r->alpha, 0.7f * 0.95f);
            EXPECT_EQ(r->userData[0], kShownMark);
        }
    }
}

TEST_F(EnergyBurstEffectsTest, SetDurationGivesEveryRayANewEndAndHoldsAtZero) {
    Beam* e = burst(new Beam(1.0f));
    e->play(0.0f);
    e->setDuration(3.0f);
    EXPECT_EQ(e->duration(), 3.0f);
    for (Particle* r : ofType(*e, Beam::kRay)) {
        EXPECT_GE(r->userData[1], 3.0f);
        EXPECT_LT(r->userData[1], 3.1f);
    }
    e->setDuration(-1.0f);
    EXPECT_EQ(e->duration(), 0.0f);
}

TEST_F(EnergyBurstEffectsTest, StoppedBeforeARayShowsThatRayDiesUnseen) {
    Beam* e = burst(new Beam(1.0f));
    e->play(0.0f);
    kit().stepFrames(4);
    int shown = 0, waiting = 0;
    for (Particle* r : ofType(*e, Beam::kRay)) (r->userData[0] == kShownMark ? shown : waiting)++;
    ASSERT_GT(waiting, 0);
    ASSERT_GT(shown, 0);
    e->stop();
    EXPECT_EQ(e->duration(), 0.0f);
    kit().stepFrames(1);
    for (Particle* p : ofType(*e, Beam::kPlume)) EXPECT_LT(p->alphaRate, 0.0f);
    for (Particle* p : ofType(*e, Beam::kRing)) EXPECT_LT(p->alphaRate, 0.0f);
    for (int f = 0; f < 12; ++f) {
        int nowShown = 0;
        for (Particle* r : ofType(*e, Beam::kRay)) {
            if (r->userData[0] == kShownMark) {
                ++nowShown;
                EXPECT_LT(r->alphaRate, 0.0f) << "fading";
            } else {
                EXPECT_EQ(r->alpha, 0.0f);
            }
        }
        EXPECT_LE(nowShown, shown) << "a waiting ray showed after the stop";
        kit().stepFrames(1);
    }
    int left = 0;
    for (Particle* r : ofType(*e, Beam::kRay)) left += r->userData[0] == kShownMark ? 0 : 1;
    EXPECT_EQ(left, 0) << "the waiting rays died";
    int frames = 0;
    while (effect_.get() && frames < 90) {
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
}

TEST_F(EnergyBurstEffectsTest, ALightBurstLastsItsDuration) {
    Beam* e = burst(new Beam(1.0f));
    e->setDuration(1.0f);
    e->play(0.0f);
    kit().stepFrames(29);
    EXPECT_EQ(particleCensus(*e).count(Beam::kRay), 10) << "rays last the duration";
    int frames = 29;
    while (effect_.get() && frames < 200) {
        kit().stepFrames(1);
        ++frames;
    }
    EXPECT_EQ(effect_.get(), nullptr);
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 75);
}

}  // namespace
}  // namespace keld::testing
