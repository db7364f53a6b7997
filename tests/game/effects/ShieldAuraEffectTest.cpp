// The shield in the kit (30 frames a second, size 1): the sphere's opening
// (radius, grow with Back.easeOut, fade in) and its halo, the stop that
// swells and fades from where the opening was, the end once the sphere is
// invisible and no particle is left, the halo switch, the colours, the
// types it makes, and the halo's animations and reference, which end when
// the halo goes.
#include <gtest/gtest.h>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/scene/primitive/Sphere.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

using Shield = ShieldAuraEffect;

class ShieldAuraEffectTest : public EffectKitTest {
protected:
    Shield* shield() {
        auto* e = kit().add(new Shield(36, 1.0f));
        effect_.reset(e);
        return e;
    }
    TypedReference<Shield> effect_;
};

TEST_F(ShieldAuraEffectTest, TheOpeningGrowsTheSphereAndFadesItAndTheHaloIn) {
    Shield* e = shield();
    EXPECT_EQ(e->getClassName(), "ShieldAuraEffect");
    Sphere* sphere = e->sphere();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->parent, e);
    EXPECT_EQ(sphere->segments, 36);
    EXPECT_EQ(sphere->rings, 36);
    EXPECT_EQ(sphere->alpha, 0.0f);
    EXPECT_EQ(e->halo(), nullptr);
    EXPECT_EQ(e->width, 80.0f);
    e->play(0.0f);
    EXPECT_EQ(sphere->radius, 40.0f);
    EXPECT_EQ(sphere->y, 40.0f);
    EXPECT_NEAR(sphere->scaleX, 0.1f, 1e-6f);
    Particle* halo = e->halo();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->frame, 10);
    EXPECT_EQ(halo->width, 80.0f);
    EXPECT_EQ(halo->y, 40.0f);
    kit().stepFrames(12);  // 0.4 s
    EXPECT_NEAR(sphere->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(halo->alpha, 0.3f, 1e-4f);
    EXPECT_GT(sphere->scaleX, 1.0f) << "Back.easeOut overshoots";
    kit().stepFrames(12);  // 0.8 s
    EXPECT_NEAR(sphere->scaleX, 1.0f, 1e-4f);
    EXPECT_NEAR(sphere->scaleZ, 1.0f, 1e-4f);
    EXPECT_NEAR(halo->scaleX, 1.0f, 1e-4f);
    kit().stepFrames(60);
    EXPECT_EQ(e->getParticleCount(), 1) << "the halo lives until the stop";
    EXPECT_NEAR(halo->alpha, 0.3f, 1e-4f);
}

// A caller may size the shield to its combatant: the radius is half the
// greatest extent at the trigger, whichever it is, the centre half way up.
TEST_F(ShieldAuraEffectTest, TheRadiusIsHalfTheGreatestExtent) {
    const struct {
        float w, h, d, radius;
    } rows[] = {{60.0f, 120.0f, 50.0f, 60.0f}, {100.0f, 40.0f, 30.0f, 50.0f}, {20.0f, 30.0f, 90.0f, 45.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.radius);
        Shield* e = shield();
        e->width = row.w;
        e->height = row.h;
        e->depthSize = row.d;
        e->play(0.0f);
        EXPECT_EQ(e->sphere()->radius, row.radius);
        EXPECT_EQ(e->sphere()->y, 0.5f * row.h);
        ASSERT_NE(e->halo(), nullptr);
        EXPECT_EQ(e->halo()->width, 2.0f * row.radius);
        e->destroy();
        kit().stepFrames(1);
    }
}

TEST_F(ShieldAuraEffectTest, StoppedDuringTheOpeningItSwellsAndFadesFromWhereItWas) {
    Shield* e = shield();
    e->play(0.0f);
    kit().stepFrames(6);  // 0.2 s
    Sphere* sphere = e->sphere();
    Particle* halo = e->halo();
    const float scale = sphere->scaleX, alpha = sphere->alpha, haloScale = halo->scaleX;
    ASSERT_GT(alpha, 0.1f);
    ASSERT_LT(alpha, 0.4f);
    e->stop();
    EXPECT_EQ(e->halo(), nullptr);
    kit().stepFrames(1);
    EXPECT_LT(sphere->alpha, alpha) << "fading from where it was";
    EXPECT_GT(sphere->alpha, 0.0f);
    EXPECT_LT(std::fabs(sphere->scaleX - scale), 0.2f);
    kit().stepFrames(7);
    ASSERT_NE(effect_.get(), nullptr);
    EXPECT_GT(sphere->scaleX, scale) << "swelling (Back.easeIn)";
    EXPECT_GT(halo->scaleX, haloScale) << "the halo swells with it";
    kit().stepFrames(1);  // 0.3 s after the stop
    EXPECT_NEAR(sphere->scaleX, 1.2f, 1e-4f);
    EXPECT_EQ(sphere->alpha, 0.0f);
    kit().stepFrames(2);
    EXPECT_EQ(effect_.get(), nullptr) << "finished and released";
}

TEST_F(ShieldAuraEffectTest, WithoutTheHaloItFinishesOnceTheStoppedSphereIsInvisible) {
    Shield* e = shield();
    e->withHalo = 0;
    e->play(0.0f);
    EXPECT_EQ(e->getParticleCount(), 0);
    kit().stepFrames(30);
    ASSERT_NE(effect_.get(), nullptr) << "open, not stopped";
    e->stop();
    kit().stepFrames(8);
    ASSERT_NE(effect_.get(), nullptr);
    EXPECT_GT(e->sphere()->alpha, 0.0f);
    kit().stepFrames(2);
    EXPECT_EQ(effect_.get(), nullptr) << "gone once the sphere is invisible, 0.3 s after the stop";

    // Shown at alpha 0, it is invisible from the start: it waits for its stop.
    Shield* unseen = shield();
    unseen->withHalo = 0;
    unseen->sphereAlpha = 0.0f;
    unseen->play(0.0f);
    kit().stepFrames(10);
    ASSERT_NE(effect_.get(), nullptr) << "not stopped";
    unseen->stop();
    kit().stepFrames(1);
    EXPECT_EQ(effect_.get(), nullptr);
}

TEST_F(ShieldAuraEffectTest, ARecolouredShieldTintsTheSphereExactlyAndParticlesByTheFactor) {
    Shield* e = shield();
    EXPECT_EQ(e->sphere()->getColor() & 0xFFFFFF, 0x6DFFF0u);
    e->setColor1(200, 100, 50, 0.5f);
    EXPECT_EQ(e->sphere()->getColor() & 0xFFFFFF, 0xC86432u);
    const Vector3 c = e->color1;
    EXPECT_LE(c.x, 200.0f);
    EXPECT_GE(c.x, 100.0f);
    e->play(0.0f);
    Particle* halo = e->halo();
    EXPECT_EQ(halo->red, uint8_t(c.x));
    EXPECT_EQ(halo->green, uint8_t(c.y));
    EXPECT_EQ(halo->blue, uint8_t(c.z));
    Particle* shard = e->addParticle(Shield::kShard);
    ASSERT_NE(shard, nullptr);
    EXPECT_EQ(shard->red, uint8_t(c.x));
    EXPECT_EQ(shard->frame, 5);
    Particle* spark = e->addParticle(Shield::kSpark);
    ASSERT_NE(spark, nullptr);
    EXPECT_LE(spark->red, uint8_t(c.x));
    EXPECT_GE(spark->red, uint8_t(c.x * 0.95f) - 1);
    EXPECT_EQ(spark->frame, 4);
}

TEST_F(ShieldAuraEffectTest, OnlyTypesZeroOneAndThreeMakeAParticle) {
    Shield* e = shield();
    e->withHalo = 0;
    e->play(0.0f);
    for (int type : {2, 4, 7, -1, 40}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(e->addParticle(type), nullptr);
        EXPECT_EQ(e->getParticleCount(), 0);
    }
}

TEST_F(ShieldAuraEffectTest, ShardsGrowSlowerAndFadeOnceStoppedSparksSlowDown) {
    Shield* e = shield();
    e->withHalo = 0;
    e->play(0.0f);
    Particle* shard = e->addParticle(Shield::kShard);
    Particle* spark = e->addParticle(Shield::kSpark);
    const float growth = shard->scaleRateX, speed = std::fabs(spark->velocityX);
    kit().stepFrames(1);
    EXPECT_NEAR(shard->scaleRateX, growth * 0.85f, 1e-5f);
    EXPECT_NEAR(std::fabs(spark->velocityX), speed * 0.85f, 1e-3f);
    EXPECT_EQ(shard->alphaRate, 0.0f);
    e->stop();
    kit().stepFrames(1);
    EXPECT_EQ(shard->alphaRate, -0.03f);
}

// The halo is a particle: its animations have it as their target, and the
// shield forgets it when it goes, so a stop after its particles were cleared
// animates nothing in the pool's block.
TEST_F(ShieldAuraEffectTest, TheHalosAnimationsAndReferenceEndWithIt) {
    Shield* e = shield();
    e->play(0.0f);
    kit().stepFrames(3);
    Particle* halo = e->halo();
    ASSERT_NE(halo, nullptr);
    EXPECT_TRUE(globalAnimator().isAnimating(halo, &halo->alpha));
    e->clearAllParticles();
    EXPECT_EQ(e->halo(), nullptr);
    EXPECT_FALSE(globalAnimator().hasRunningAnimation(halo));
    e->stop();
    EXPECT_FALSE(globalAnimator().hasRunningAnimation(halo));
    kit().stepFrames(12);
    EXPECT_EQ(effect_.get(), nullptr);
}

}  // namespace
}  // namespace keld::testing
