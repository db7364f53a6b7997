// The void burst in the kit: the sphere's growth, fade, collapse and spin on
// the global animator, the glow's named animations that stop with the glow,
// one wisp per active frame while `duration` lasts, the pause while world
// effects are off, and the end once the sphere is invisible and the last
// wisp has faded.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/scene/primitive/Sphere.h"
#include "game/effects/explosions/VoidExplosionEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Void = VoidExplosionEffect;

class VoidExplosionEffectTest : public EffectKitTest {
protected:
    Void* voidBurst(float size = 1.0f) {
        auto* e = kit().add(new Void(size));
        effect_.reset(e);
        return e;
    }
    static Particle* firstOfType(const ParticleSystem& s, int type) {
        for (ParticleLink* l = s.firstParticle; l; l = l->next) {
            auto* p = static_cast<Particle*>(l);
            if (p->type == type) return p;
        }
        return nullptr;
    }
    // Whether this frame's update made a wisp (the newest particle, not yet stepped).
    static bool madeWispThisFrame(const ParticleSystem& s) {
        const auto* last = static_cast<const Particle*>(s.lastParticle);
        return last && last->type == Void::kWisp && last->age == 0.0f;
    }
    TypedReference<Void> effect_;
};

TEST_F(VoidExplosionEffectTest, AtSixtyFramesASecondItGrowsStreamsCollapsesAndEndsWithTheLastWisp) {
    useKit(60.0f);
    Void* e = voidBurst();
    EXPECT_EQ(e->getClassName(), "VoidExplosionEffect");
    EXPECT_EQ(e->blendMode, 0);
    EXPECT_EQ(e->color1, (Vector3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(e->sphere()->getColor() & 0xFFFFFF, 0);
    Sphere* sphere = e->sphere();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->parent, e);
    EXPECT_EQ(sphere->alpha, 0.0f);
    e->play(0.0f);
    EXPECT_NEAR(sphere->scaleX, 0.1f, 1e-6f);
    int wisps = 0;
    int frame = 0;
    const auto step = [&](int until) {
        while (frame < until && effect_.get()) {
            kit().stepFrames(1);
            ++frame;
            if (!effect_.get()) break;
            if (madeWispThisFrame(*e)) ++wisps;
        }
    };
    step(6);
    EXPECT_NEAR(sphere->alpha, 1.0f, 1e-4f) << "faded in within 0.1 s";
    step(60);
    EXPECT_NEAR(sphere->scaleX, 1.0f, 1e-3f) << "grown over 1 s";
    EXPECT_NEAR(sphere->scaleZ, 1.0f, 1e-3f);
    EXPECT_NEAR(e->sphereRadius(), 120.0f, 0.2f);
    Particle* glow = firstOfType(*e, Void::kGlow);
    ASSERT_NE(glow, nullptr);
    EXPECT_NEAR(glow->scaleX, 1.0f, 1e-3f);
    EXPECT_NEAR(glow->alpha, 1.0f, 1e-4f);
    step(180);
    EXPECT_NEAR(sphere->scaleX, 1.0f, 1e-3f) << "the collapse starts at 3 s";
    step(192);
    EXPECT_NEAR(sphere->scaleX, 0.75f, 0.02f) << "half-way, easing in";
    step(200);
    EXPECT_NEAR(sphere->alpha, 1.0f, 1e-4f) << "visible until 3.34 s";
    step(204);
    EXPECT_NEAR(sphere->scaleX, 0.0f, 1e-4f);
    EXPECT_LE(sphere->alpha, 0.01f);
    EXPECT_EQ(wisps, 180);
    ASSERT_NE(effect_.get(), nullptr) << "its last wisps still fade";
    EXPECT_GT(e->getParticleCount(), 0);
    int left = 0;
    while (effect_.get() && left < 120) {
        EXPECT_GT(e->getParticleCount(), 0) << "finished with no particle on an earlier frame";
        step(frame + 1);
        ++left;
    }
    EXPECT_EQ(effect_.get(), nullptr);
    EXPECT_EQ(wisps, 180);
}

TEST_F(VoidExplosionEffectTest, WispsStartOnAShellAndArePulledInward) {
    Void* e = voidBurst(2.0f);
    e->withGlow = false;
    e->play(0.0f);
    kit().stepFrames(1);
    const Particle* w = firstOfType(*e, Void::kWisp);
    ASSERT_NE(w, nullptr);
    const float r = std::sqrt(w->x * w->x + w->y * w->y + w->z * w->z);
    // The sphere has hardly grown: 60-90 x S beyond its radius.
    EXPECT_GE(r, 0.1f * 2.0f * 120.0f + 120.0f - 1.0f);
    EXPECT_LE(r, 120.0f * 2.0f + 180.0f);
    EXPECT_EQ(w->frame, 4);
    EXPECT_NEAR(w->alpha, 0.01f, 1e-6f);
    EXPECT_GE(w->width, 25.0f);
    EXPECT_LT(w->width, 50.0f);
    const float pull = std::sqrt(w->userData[0] * w->userData[0] + w->userData[1] * w->userData[1] +
                                 w->userData[2] * w->userData[2]);
    EXPECT_GE(pull, 0.6f - 1e-4f);
    EXPECT_LE(pull, 1.0f + 1e-4f);
    // Each pull component points at the centre.
    EXPECT_GE(w->userData[0] * w->x, 0.0f);
    EXPECT_GE(w->userData[1] * w->y, 0.0f);
    EXPECT_GE(w->userData[2] * w->z, 0.0f);
    Particle* p = e->addParticle(Void::kWisp);
    const float x0 = p->x;
    kit().stepFrames(10);
    EXPECT_LT(std::fabs(p->x), std::fabs(x0) + 1e-3f) << "moving in";
}

TEST_F(VoidExplosionEffectTest, AShortDurationCollapsesBesideTheGrowth) {
    Void* e = voidBurst();
    e->duration = 0.5f;
    e->play(0.0f);
    Sphere* sphere = e->sphere();
    kit().stepFrames(21);  // 0.7 s: the collapse is half-way
    const float collapsing = sphere->scaleX;
    EXPECT_LT(collapsing, 0.95f);
    EXPECT_GT(collapsing, 0.3f);
    kit().stepFrames(8);  // 0.97 s: the collapse is over, the growth runs on
    EXPECT_LE(sphere->alpha, 0.01f);
    EXPECT_GT(sphere->scaleX, 0.9f) << "the growth was not stopped by the collapse";
}

TEST_F(VoidExplosionEffectTest, WithoutGlowAndALongDelayItWaitsThenGrowsAndCollapses) {
    Void* e = voidBurst();
    e->withGlow = false;
    e->duration = 0.5f;
    e->play(10.0f);
    kit().stepFrames(295);
    ASSERT_NE(effect_.get(), nullptr) << "finished before its trigger";
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_EQ(e->sphere()->alpha, 0.0f);
    kit().stepFrames(15);
    ASSERT_NE(effect_.get(), nullptr);
    EXPECT_EQ(particleCensus(*e).count(Void::kGlow), 0);
    EXPECT_GT(e->sphere()->scaleX, 0.3f) << "growing";
    EXPECT_NEAR(e->sphere()->alpha, 1.0f, 1e-4f);
    kit().stepFrames(20);
    EXPECT_LE(e->sphere()->alpha, 0.01f) << "collapsed";
}

TEST_F(VoidExplosionEffectTest, WhileWorldEffectsAreOffItsAnimationsStandStill) {
    Void* e = voidBurst();
    // As the battle's effects are: on the list the world switch walks.
    e->registerRunning();
    e->play(0.0f);
    kit().stepFrames(6);
    Sphere* sphere = e->sphere();
    Particle* glow = firstOfType(*e, Void::kGlow);
    ASSERT_NE(glow, nullptr);
    Effect::pauseAllEffects(false, true);
    // The animations' phase comes before the effects' update: the effect
    // stops them on its first inactive frame.
    kit().stepFrames(1);
    const float sphereScale = sphere->scaleX, spin = sphere->rotationY, glowScale = glow->scaleX;
    kit().stepFrames(30);
    EXPECT_FALSE(e->animationsRunning);
    EXPECT_EQ(sphere->scaleX, sphereScale);
    EXPECT_EQ(sphere->rotationY, spin);
    EXPECT_EQ(glow->scaleX, glowScale);
    Effect::resumeAllEffects(false, true);
    kit().stepFrames(2);
    EXPECT_TRUE(e->animationsRunning);
    EXPECT_GT(sphere->scaleX, sphereScale);
    EXPECT_NE(sphere->rotationY, spin);
    EXPECT_GT(glow->scaleX, glowScale);
}

TEST_F(VoidExplosionEffectTest, TheGlowsAnimationsStopWhenItIsClearedOrTheEffectGoes) {
    Void* e = voidBurst();
    e->play(0.0f);
    kit().stepFrames(3);
    Particle* glow = firstOfType(*e, Void::kGlow);
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(hasRunningAnimation(glow)) << "the glow is their target";
    e->clearParticles();
    EXPECT_FALSE(hasRunningAnimation(glow));
    // The pool's next particle may be the glow's block: nothing writes it.
    Particle* next = e->addParticle(Void::kWisp);
    next->scaleX = next->scaleY = 0.5f;
    next->scaleRateX = next->scaleRateY = 0.0f;
    next->alphaRate = 0.0f;
    next->alpha = 0.5f;
    kit().stepFrames(10);
    EXPECT_EQ(next->scaleX, 0.5f);
    EXPECT_EQ(next->alpha, 0.5f);

    Void* f = voidBurst();
    f->play(0.0f);
    kit().stepFrames(2);
    Particle* glow2 = firstOfType(*f, Void::kGlow);
    ASSERT_NE(glow2, nullptr);
    EXPECT_TRUE(hasRunningAnimation(glow2));
    f->destroy(false);
    EXPECT_EQ(effect_.get(), nullptr);
    EXPECT_FALSE(hasRunningAnimation(glow2));
    kit().stepFrames(2);
}

TEST_F(VoidExplosionEffectTest, TheColourTintsWispsGlowAndSphere) {
    Void* e = voidBurst();
    e->setColor1(40, 0, 200, 1.0f);
    EXPECT_EQ(e->color1, (Vector3{40.0f, 0.0f, 200.0f}));
    EXPECT_EQ(e->sphere()->getColor() & 0xFFFFFF, 0x2800C8);
    EXPECT_EQ(e->sphere()->alpha, 0.0f) << "the alpha is kept";
    e->play(0.0f);
    kit().stepFrames(1);
    const ParticleCensus c = particleCensus(*e);
    EXPECT_EQ(c.of(Void::kGlow).blue.min, 200.0f);
    EXPECT_GE(c.of(Void::kWisp).blue.min, 180.0f);
    EXPECT_EQ(c.of(Void::kWisp).green.max, 0.0f);
}

TEST_F(VoidExplosionEffectTest, AStartedAnimationPausedAtTheTriggerWaitsForTheNextActiveFrame) {
    Void* e = voidBurst();
    e->animationsRunning = false;
    e->play(0.0f);
    Sphere* sphere = e->sphere();
    globalAnimator().advanceBy(0.5f);
    EXPECT_NEAR(sphere->scaleX, 0.1f, 1e-6f) << "paused at once";
    kit().stepFrames(2);
    EXPECT_TRUE(e->animationsRunning);
    EXPECT_GT(sphere->scaleX, 0.1f);
}

}  // namespace
}  // namespace keld::testing
