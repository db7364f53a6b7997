// Blood in the kit (30 frames a second): a BloodEffects with landing on
// unless said, and a plain SplatterEffects. The drops' set-up, landing into
// a splat, a splash and four droplets (or a ground sprite), the battle's
// landing off, bleed's splash and its half-second limit on drop bursts,
// sizes with and without a source, and drops without a size.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/Layer3D.h"
#include "game/effects/blood/BloodEffects.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Splat = SplatterEffects;

class BloodEffectsTest : public EffectKitTest {
protected:
    BloodEffects* blood() {
        if (!blood_) blood_.reset(kit().add(new BloodEffects()));
        return blood_.get();
    }
    static std::vector<Particle*> of(const ParticleSystem& s, int type) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (p->type == type) out.push_back(p);
        }
        return out;
    }
    // Past the half second after creation: bursts are allowed.
    void ripen() { kit().stepFrames(16); }

    TypedReference<BloodEffects> blood_;
};

TEST_F(BloodEffectsTest, ConstructedRunningNormalBlendedUnlit) {
    BloodEffects* b = blood();
    EXPECT_EQ(b->getClassName(), "BloodEffects");
    EXPECT_EQ(b->blendMode, 0);
    EXPECT_EQ(b->gravity, -0.9f);
    EXPECT_EQ(b->splatScale, 1.0f);
    EXPECT_TRUE(b->landing);
    EXPECT_FALSE(b->withGroundSprites);
    EXPECT_EQ(b->ignoreLighting, 1);
    EXPECT_EQ(b->frameRows * b->frameColumns, 9);
    EXPECT_EQ(b->requestedWidth, 170.0f);
    EXPECT_EQ(b->clearInvisibleParticles, 1);
    EXPECT_FALSE(b->releaseOnFinish);
    EXPECT_TRUE(b->started);
    auto* plain = kit().add(new SplatterEffects());
    EXPECT_EQ(plain->getClassName(), "SplatterEffects");
    EXPECT_EQ(plain->gravity, -0.4f);
    EXPECT_EQ(plain->splatHold, 0.66f);
    EXPECT_EQ(plain->getBillboardMode(), 2);
    kit().stepFrames(3);
    EXPECT_FALSE(plain->isFinished()) << "kept when empty";
    kit().layer3D().destroyChild(plain);
}

TEST_F(BloodEffectsTest, BleedShowsASplashAndDropsAtMostEveryHalfSecond) {
    blood()->landing = false;
    blood()->bleed(6, 0, 40, 0, 3.0f, 200, 0, 0, 1.0f, 30.0f);
    EXPECT_EQ(of(*blood(), BloodEffects::kSplash).size(), 1u);
    EXPECT_TRUE(of(*blood(), Splat::kScatteredDrop).empty()) << "within half a second of creation";
    ripen();
    blood()->bleed(6, 0, 40, 0, 3.0f, 200, 0, 0, 1.0f, 30.0f);
    EXPECT_EQ(of(*blood(), Splat::kScatteredDrop).size(), 6u);
    EXPECT_EQ(blood()->framesSinceDrops, 0);
    kit().stepFrames(15);
    blood()->bleed(6, 0, 40, 0, 3.0f, 200, 0, 0, 1.0f, 30.0f);
    const ParticleCensus c = particleCensus(*blood());
    EXPECT_EQ(c.count(Splat::kScatteredDrop), 6) << "the second within 0.5 s: no drops";
    EXPECT_GE(c.count(BloodEffects::kSplash), 1);
    kit().stepFrames(1);
    blood()->bleed(6, 0, 40, 0, 3.0f, 200, 0, 0, 1.0f, 30.0f);
    EXPECT_EQ(particleCensus(*blood()).count(Splat::kScatteredDrop), 12);
}

TEST_F(BloodEffectsTest, BleedScaleAndAngle) {
    struct Case {
        float scale, angle;
        float width;
    };
    blood()->splatScale = 1.5f;
    for (const Case c : {Case{0.0f, -1.0f, 42.0f}, Case{-2.0f, 10.0f, 42.0f}, Case{2.0f, 90.0f, 56.0f}}) {
        SCOPED_TRACE(c.scale);
        blood()->clearParticles();
        blood()->bleed(3, 5, 40, 0, 3.0f, 255, 0, 0, c.scale, c.angle);
        Particle* s = of(*blood(), BloodEffects::kSplash).at(0);
        EXPECT_FLOAT_EQ(s->width, c.width);
        EXPECT_FLOAT_EQ(s->pivotX, -0.16f * c.width);
        EXPECT_GE(s->frame, 2);
        EXPECT_LE(s->frame, 5);
        EXPECT_EQ(s->scaleX, 0.25f);
        EXPECT_EQ(s->billboardMode, 2);
        if (c.angle >= 0.0f) EXPECT_EQ(s->rotationZ, c.angle);
        EXPECT_EQ(blood()->splatScale, 1.5f) << "restored";
    }
    // A negative angle keeps the random rotation: two splashes differ.
    blood()->bleed(3, 5, 40, 0, 3.0f, 255, 0, 0, 1.0f, -1.0f);
    blood()->bleed(3, 5, 40, 0, 3.0f, 255, 0, 0, 1.0f, -1.0f);
    std::vector<Particle*> s = of(*blood(), BloodEffects::kSplash);
    EXPECT_NE(s[s.size() - 1]->rotationZ, s[s.size() - 2]->rotationZ);
}

TEST_F(BloodEffectsTest, SplashSwellsThenFades) {
    blood()->bleed(0, 0, 40, 0, 3.0f, 255, 0, 0, 1.0f, 0.0f);
    Particle* s = of(*blood(), BloodEffects::kSplash).at(0);
    kit().stepFrames(1);
    EXPECT_FLOAT_EQ(s->scaleX, 0.45f);
    EXPECT_NEAR(s->scaleRateX, 0.16f, 1e-6f);
    kit().stepFrames(3);
    EXPECT_EQ(s->alphaRate, 0.0f) << "until 0.165 s";
    kit().stepFrames(1);
    EXPECT_NEAR(s->alphaRate, -0.02f, 1e-6f);
    kit().stepFrames(12);
    EXPECT_TRUE(of(*blood(), BloodEffects::kSplash).empty());
}

TEST_F(BloodEffectsTest, ALandingDropBurstsIntoASplatASplashAndFourDroplets) {
    blood()->emitDrop(10, 0, 0, 4.0f, 200, 10, 10);
    Particle* drop = of(*blood(), Splat::kFallingDrop).at(0);
    EXPECT_LT(drop->velocityY, 0.0f);
    kit().stepFrames(1);
    ParticleCensus c = particleCensus(*blood());
    EXPECT_EQ(c.count(Splat::kFallingDrop), 0);
    EXPECT_EQ(c.count(Splat::kFlatSplat), 1);
    EXPECT_EQ(c.count(Splat::kUprightSplash), 1);
    EXPECT_EQ(c.count(Splat::kDroplet), 4);
    const Particle* flat = of(*blood(), Splat::kFlatSplat).at(0);
    EXPECT_EQ(flat->billboardMode, 0);
    EXPECT_EQ(flat->rotationX, 90.0f);
    EXPECT_EQ(flat->frame, 1);
    EXPECT_EQ(flat->x, 10.0f);
    EXPECT_LE(int(flat->red), 200);
    EXPECT_GE(int(flat->red), int(0.85f * 200.0f * 0.85f));
    // Droplets fly up, come down and vanish: no second landing.
    int mostFlat = 0;
    for (int i = 0; i < 60; ++i) {
        kit().stepFrames(1);
        c = particleCensus(*blood());
        mostFlat = std::max(mostFlat, c.count(Splat::kFlatSplat));
        EXPECT_EQ(c.count(Splat::kUprightSplash) + c.count(Splat::kFlatSplat) <= 2, true);
    }
    EXPECT_EQ(mostFlat, 1);
    EXPECT_EQ(particleCensus(*blood()).count(Splat::kDroplet), 0);
}

TEST_F(BloodEffectsTest, WithLandingOffDropsFallThroughAndFade) {
    blood()->landing = false;
    ripen();
    for (int i = 0; i < 3; ++i) blood()->bleed(8, 0, 30, 0, 3.0f, 180, 0, 0, 1.0f, -1.0f);
    blood()->emitDrop(0, 5, 0, 3.0f, 180, 0, 0);
    FieldRange lowest;
    for (int i = 0; i < 200; ++i) {
        kit().stepFrames(1);
        const ParticleCensus c = particleCensus(*blood());
        ASSERT_EQ(c.count(Splat::kFlatSplat) + c.count(Splat::kUprightSplash) + c.count(Splat::kDroplet), 0);
        lowest.add(c.of(Splat::kScatteredDrop).y.min);
    }
    EXPECT_LT(lowest.min, -20.0f) << "below the ground";
    EXPECT_EQ(blood()->getParticleCount(), 0) << "faded out";
}

TEST_F(BloodEffectsTest, GroundSpritesReplaceTheSplats) {
    blood()->withGroundSprites = true;
    blood()->emitDrop(20, 0, -10, 4.0f, 150, 0, 0);
    const float dropWidth = of(*blood(), Splat::kFallingDrop).at(0)->width;
    kit().stepFrames(1);
    EXPECT_EQ(blood()->getParticleCount(), 0);
    ASSERT_EQ(blood()->getNumChildren(), 1);
    TypedReference<DisplayObject> sprite(blood()->getChildAt(0));
    EXPECT_EQ(sprite->x, 20.0f);
    EXPECT_EQ(sprite->y, 1.0f);
    EXPECT_EQ(sprite->rotationX, 90.0f);
    EXPECT_GE(sprite->width, 3.2f * dropWidth * 0.999f);
    EXPECT_LE(sprite->width, 3.6f * dropWidth * 1.001f);
    EXPECT_NEAR(sprite->scaleX, 0.6f, 0.05f);
    kit().stepFrames(9);
    EXPECT_NEAR(sprite->scaleX, 1.0f, 1e-4f) << "grown back over 0.3 s";
    EXPECT_GT(sprite->alpha, 0.0f);
    kit().stepFrames(8);
    EXPECT_FALSE(sprite) << "released once faded";
}

TEST_F(BloodEffectsTest, TheFlatSplatStopsGrowingTheSplashCollapses) {
    blood()->landing = false;
    blood()->setSplatParams(255, 0, 0, 0, 10, 0, 0, 0, 0, 3.0f);
    Particle* flat = blood()->emitSplat(Splat::kFlatSplat, nullptr);
    Particle* upright = blood()->emitSplat(Splat::kUprightSplash, nullptr);
    EXPECT_FLOAT_EQ(flat->scaleRateX, 0.35f);
    kit().stepFrames(8);
    EXPECT_EQ(flat->scaleRateX, 0.0f) << "grown";
    EXPECT_EQ(flat->scaleRateY, 0.0f);
    const float grown = flat->scaleX;
    EXPECT_LT(upright->scaleRateX, 0.0f) << "collapsing";
    kit().stepFrames(4);
    EXPECT_EQ(flat->scaleX, grown);
    EXPECT_EQ(flat->alphaRate, 0.0f) << "held until 0.66 s";
    kit().stepFrames(9);
    EXPECT_LT(flat->alphaRate, 0.0f);
    EXPECT_GE(upright->scaleX, 0.01f) << "never below 0.01";
}

TEST_F(BloodEffectsTest, ASprayWithoutDirectionIsThrownUp) {
    blood()->emitSpray(20, 0, 10, 0, 0, 0, 0, 5.0f, 3.0f, 200, 0, 0);
    std::vector<Particle*> drops = of(*blood(), Splat::kDirectedDrop);
    ASSERT_EQ(drops.size(), 20u);
    for (const Particle* p : drops) EXPECT_GT(p->velocityY, 0.0f);
    EXPECT_EQ(blood()->splatVelocity.x, 0.0f);
    blood()->emitSpray(1, 0, 10, 0, 3, 0, 4, 5.0f, 3.0f, 200, 0, 0);
    EXPECT_FLOAT_EQ(blood()->splatVelocity.x, 3.0f);
    EXPECT_FLOAT_EQ(blood()->splatVelocity.z, 4.0f);
}

TEST_F(BloodEffectsTest, SplatSizesWithAndWithoutASource) {
    blood()->splatScale = 2.0f;
    blood()->setSplatParams(255, 0, 0, 0, 10, 0, 0, 0, 0, 3.0f);
    Particle* lone = blood()->emitSplat(Splat::kFlatSplat, nullptr);
    EXPECT_GE(lone->width, 6.0f);
    EXPECT_LE(lone->width, 8.0f);
    Particle source{};
    source.width = 10.0f;
    Particle* sourced = blood()->emitSplat(Splat::kUprightSplash, &source);
    EXPECT_GE(sourced->width, 32.0f);
    EXPECT_LE(sourced->width, 36.0f);
    EXPECT_EQ(sourced->rotationX, 0.0f);
    EXPECT_GE(sourced->y, 11.0f);
    EXPECT_LE(sourced->y, 12.0f);
    // A plain splatter's single-cell texture: cell 0.
    auto* plain = kit().add(new SplatterEffects());
    plain->setSplatParams(255, 0, 0, 0, 10, 0, 0, 0, 0, 3.0f);
    EXPECT_EQ(plain->emitSplat(Splat::kFlatSplat, nullptr)->frame, 0);
    EXPECT_EQ(plain->emitSplat(Splat::kUprightSplash, nullptr)->frame, 0);
    kit().layer3D().destroyChild(plain);
}

TEST_F(BloodEffectsTest, DropsWithoutSizeAreNotMadeColoursAreHeld) {
    ripen();
    const float nan = std::nanf("");
    for (float size : {0.0f, -2.0f, nan}) {
        SCOPED_TRACE(size);
        blood()->clearParticles();
        blood()->framesSinceDrops = 100;
        blood()->bleed(5, 0, 20, 0, size, 255, 0, 0, 1.0f, -1.0f);
        blood()->emitDrop(0, 20, 0, size, 255, 0, 0);
        blood()->emitSpray(3, 0, 20, 0, 1, 0, 0, 5.0f, size, 255, 0, 0);
        EXPECT_EQ(blood()->getParticleCount(), 1) << "the splash only";
        EXPECT_EQ(of(*blood(), BloodEffects::kSplash).size(), 1u);
        kit().stepFrames(1);
    }
    blood()->clearParticles();
    blood()->emitBurst(10, 0, 20, 0, 3.0f, 999, -40, 300);
    for (const Particle* p : of(*blood(), Splat::kScatteredDrop)) {
        EXPECT_GE(int(p->red), 216);
        EXPECT_EQ(int(p->green), 0);
        EXPECT_GE(int(p->blue), 216);
    }
}

TEST_F(BloodEffectsTest, ScatteredDropsFlyUpOrDown) {
    blood()->emitBurst(40, 0, 20, 0, 3.0f, 200, 0, 0);
    int up = 0, down = 0;
    for (const Particle* p : of(*blood(), Splat::kScatteredDrop)) {
        (p->velocityY > 0.0f ? up : down)++;
        EXPECT_EQ(p->scaleRateX, -0.01f);
        EXPECT_EQ(p->alphaRate, -0.0025f);
        EXPECT_GE(p->width, 1.35f);
        EXPECT_LE(p->width, 2.75f);
    }
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
}

}  // namespace
}  // namespace keld::testing
