// The short-lived shot and wound effects in the kit: the musket's smoke
// puffs (count and spread from the size, drift, rise and fade, the end) and
// the extra blood spray (its count from the size, per-frame motion, drops
// along their flight, the end).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/effects/blood/ExtraBloodEffect.h"
#include "game/effects/shots/MusketSmokeEffect.h"
#include "support/EffectTestKit.h"

namespace keld::testing {
namespace {

class ShotSmokeAndSprayTest : public EffectKitTest {
protected:
    static std::vector<Particle*> all(const ParticleSystem& s) {
        std::vector<Particle*> out;
        for (ParticleLink* l = s.firstParticle; l; l = l->next) out.push_back(static_cast<Particle*>(l));
        return out;
    }
};

TEST_F(ShotSmokeAndSprayTest, MusketSmokeFromTheSize) {
    struct Case {
        int32_t count;
        float size, spread;
        int puffs;
        float spreadKept;
    };
    for (const Case c : {Case{-1, 30.0f, -1.0f, 9, 4.5f}, Case{4, 30.0f, 2.0f, 4, 2.0f}, Case{0, 30.0f, 1.0f, 0, 1.0f}}) {
        SCOPED_TRACE(c.count);
        auto* e = kit().add(new MusketSmokeEffect(c.count, 1, 0, 0, c.size, c.spread));
        TypedReference<MusketSmokeEffect> ref(e);
        EXPECT_EQ(e->getClassName(), "MusketSmokeEffect");
        EXPECT_EQ(e->spread, c.spreadKept);
        EXPECT_EQ(e->blendMode, 0);
        EXPECT_EQ(e->getColor() & 0xFFFFFF, 0xCCCCCC);
        e->play(0.0f);
        EXPECT_EQ(e->getParticleCount(), c.puffs);
        for (const Particle* p : all(*e)) {
            EXPECT_GE(p->width, 24.0f * 0.8f);
            EXPECT_LE(p->width, 24.0f * 1.2f);
            EXPECT_LE(int(p->red), int(0xCC * 1.2f));
            EXPECT_GE(p->alpha, 0.9f);
            EXPECT_LE(std::fabs(p->x), 3.0f);
            EXPECT_LE(p->frame, 2);
            EXPECT_GT(p->velocityX, 0.0f) << "blown forward";
            EXPECT_LT(p->alphaRate, 0.0f);
        }
        kit().stepFrames(140);
        EXPECT_FALSE(ref) << "finished and released";
    }
}

TEST_F(ShotSmokeAndSprayTest, MusketPuffDriftsRisesAndFades) {
    auto* e = kit().add(new MusketSmokeEffect(1, 0, 0, 1, 30.0f, 2.0f));
    TypedReference<MusketSmokeEffect> ref(e);
    e->play(0.0f);
    Particle* p = all(*e).at(0);
    p->velocityX = 10.0f;
    p->velocityY = 0.0f;
    p->alphaRate = -0.01f;
    p->alpha = 0.95f;
    kit().stepFrames(1);
    EXPECT_NEAR(p->velocityX, 8.5f, 1e-4f);
    EXPECT_NEAR(p->velocityY, 0.01f * 0.85f, 1e-6f);
    kit().stepFrames(93);
    ASSERT_EQ(e->getParticleCount(), 1);
    EXPECT_NEAR(p->alpha, 0.01f, 1e-3f);
    kit().stepFrames(2);
    EXPECT_FALSE(ref) << "gone in about 95 ticks, and the effect with it";
}

TEST_F(ShotSmokeAndSprayTest, ExtraBloodCountFromSize) {
    struct Case {
        float size;
        int drops;
    };
    for (const Case c : {Case{0.05f, 0}, Case{1.0f, 10}, Case{2.55f, 25}}) {
        SCOPED_TRACE(c.size);
        auto* e = kit().add(new ExtraBloodEffect(c.size));
        TypedReference<ExtraBloodEffect> ref(e);
        EXPECT_EQ(e->integrationMode, 0);
        EXPECT_EQ(e->blendMode, 0);
        EXPECT_GE(e->color1.x, 0x88 * 0.9f);
        EXPECT_EQ(e->color1.y, 0.0f);
        e->play(0.0f);
        EXPECT_EQ(e->getParticleCount(), c.drops);
        for (const Particle* p : all(*e)) {
            EXPECT_EQ(p->frame, 4);
            EXPECT_GE(std::fabs(p->velocityX), 2.0f);
            EXPECT_LE(int(p->red), 0x88);
            EXPECT_EQ(int(p->green), 0);
        }
        if (c.drops == 0) {
            kit().stepFrames(1);
            EXPECT_FALSE(ref) << "finished on its first active frame";
            continue;
        }
        kit().stepFrames(16);
        ASSERT_TRUE(ref);
        EXPECT_EQ(e->getParticleCount(), c.drops) << "none faded or shrunk away yet";
        kit().stepFrames(18);
        EXPECT_FALSE(ref) << "every drop gone within 34 frames";
    }
}

TEST_F(ShotSmokeAndSprayTest, ExtraBloodMovesPerFrameAlongItsFlight) {
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        useKit(fps);
        auto* e = kit().add(new ExtraBloodEffect(1.0f));
        e->play(0.0f);
        Particle* p = all(*e).at(0);
        p->velocityX = 3.0f;
        p->velocityY = 4.0f;
        p->velocityZ = 0.0f;
        p->x = p->y = 0.0f;
        kit().stepFrames(1);
        EXPECT_FLOAT_EQ(p->x, 3.0f) << "the same per frame at any rate";
        EXPECT_FLOAT_EQ(p->velocityY, 3.65f);
        EXPECT_NEAR(p->rotationY, 0.0f, 1e-4f);
        EXPECT_NEAR(p->rotationZ, std::atan(3.65f / 3.0f) * 57.29578f, 1e-3f);
        p->velocityX = 0.0f;
        p->velocityZ = 2.0f;
        kit().stepFrames(1);
        EXPECT_NEAR(p->rotationY, -90.0f, 1e-3f) << "negated toward +z";
    }
}

}  // namespace
}  // namespace keld::testing
