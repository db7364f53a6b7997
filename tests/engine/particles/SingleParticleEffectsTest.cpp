// Single-particle effects: construction, the per-type set-up, the per-type
// update, and the burst, row, explosion, sphere and ring operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "EffectTestSupport.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/SingleParticleEffects.h"

namespace {

using namespace keld;

class SingleParticleEffectsTest : public keld::testing::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        seedLocalRandom(1234);
        fx = effect<SingleParticleEffects>();
    }
    void TearDown() override {
        EffectTest::TearDown();
        File::setResourceRoot("");
    }
    Particle* spawn(uint32_t type, float size = 10.0f) {
        return fx->spawnParticle(type, -1, -1, -1, size, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f);
    }
    std::vector<Particle*> particles() const {
        std::vector<Particle*> out;
        for (ParticleLink* l = fx->firstParticle; l; l = l->next) out.push_back(static_cast<Particle*>(l));
        return out;
    }
    SingleParticleEffects* fx = nullptr;
};

TEST_F(SingleParticleEffectsTest, NewEffect) {
    EXPECT_EQ(fx->getClassName(), "SingleParticleEffects");
    EXPECT_EQ(fx->textureName, kSingleParticlesSheet);
    EXPECT_EQ(fx->frameRows, 4);
    EXPECT_EQ(fx->frameColumns, 4);
    EXPECT_EQ(fx->cullMode, 1);
    EXPECT_EQ(fx->getBillboardMode(), 2);
    EXPECT_EQ(fx->integrationMode, 2);
    EXPECT_TRUE(fx->isRunning());
    EXPECT_FALSE(fx->releaseOnFinish);
    EXPECT_LT(fx->color1.x, 0.0f);
    EXPECT_FLOAT_EQ(fx->size, 0.5f);
    EXPECT_EQ(fx->ignoreLighting, 1);
    EXPECT_EQ(fx->addParticle(3), nullptr);
    EXPECT_EQ(fx->getParticleCount(), 0);
}

TEST_F(SingleParticleEffectsTest, TypeSetUp) {
    const struct {
        uint32_t type;
        int frameLo, frameHi;
        float alpha;
        float scaleX, scaleRate;
        int billboard;  // -1: the system's
    } rows[] = {
        {0, 0, 2, 1.0f, 1.0f, 0.04f, -1},
        {1, 3, 3, 0.0f, 1.0f, 0.02f, -1},
        {3, 0, 0, 0.0f, 0.03f, 2.0f, 2},
        {4, 3, 3, 1.0f, 1.0f, 0.02f, -1},
        {6, 0, 2, 0.0f, 1.0f, 0.2f, -1},
        {8, 8, 8, 0.0f, 1.0f, 0.2f, -1},
        {9, 8, 8, 1.0f, 1.0f, 0.04f, -1},
        {10, 4, 4, 0.0f, 1.0f, 0.0f, -1},
        {11, 6, 6, 1.0f, 1.0f, 0.0f, -1},
        {12, 5, 5, 1.0f, 1.0f, 0.0f, -1},
        {13, 14, 14, 1.0f, 1.0f, 0.0f, -1},
        {14, 9, 9, 1.0f, 1.0f, 0.0f, 0},
        {15, 7, 7, 0.0f, 1.0f, 0.0f, -1},
        {16, 5, 5, 0.0f, 0.3f, 0.25f, 2},
        {18, 6, 6, 0.0f, 0.3f, 0.25f, 2},
        {20, 5, 5, 0.0f, 0.3f, 0.625f, 2},
        {22, 7, 7, 0.0f, 0.3f, 0.25f, 2},
        {23, 10, 10, 0.0f, 0.3f, 0.1f, 0},
        {25, 12, 12, 1.0f, 0.2f, 0.1f, 2},
        {26, 11, 11, 0.0f, 1.0f, 0.0f, -1},
        {27, 7, 7, 0.01f, 1.0f, 0.0f, 2},
        {29, 13, 13, 1.0f, 1.0f, 0.0f, 0},
    };
    for (const auto& row : rows) {
        fx->clearParticles();
        Particle* p = spawn(row.type);
        ASSERT_NE(p, nullptr) << row.type;
        EXPECT_EQ(p->type, row.type);
        EXPECT_GE(p->frame, row.frameLo) << row.type;
        EXPECT_LE(p->frame, row.frameHi) << row.type;
        EXPECT_FLOAT_EQ(p->alpha, row.alpha) << row.type;
        EXPECT_FLOAT_EQ(p->scaleX, row.scaleX) << row.type;
        EXPECT_FLOAT_EQ(p->scaleRateX, row.scaleRate) << row.type;
        EXPECT_EQ(int(p->billboardMode), row.billboard < 0 ? 2 : row.billboard) << row.type;
        EXPECT_TRUE(std::isfinite(p->alphaRate)) << row.type;
    }
}

TEST_F(SingleParticleEffectsTest, SparkSetUp) {
    Particle* p = spawn(3);
    EXPECT_EQ(p->frame, 0);
    EXPECT_FLOAT_EQ(p->scaleX, 0.03f);
    EXPECT_FLOAT_EQ(p->scaleY, 0.03f);
    EXPECT_FLOAT_EQ(p->scaleZ, 0.1f);
    EXPECT_FLOAT_EQ(p->scaleRateX, 2.0f);
    EXPECT_FLOAT_EQ(p->scaleRateY, 2.0f);
    EXPECT_FLOAT_EQ(p->scaleRateZ, 2.0f);
}

TEST_F(SingleParticleEffectsTest, UncolouredFlameIsOrange) {
    for (int i = 0; i < 50; ++i) {
        Particle* p = spawn(0);
        EXPECT_GE(p->red, int(204 * 0.9f)) << i;
        EXPECT_LE(p->red, 255);
        EXPECT_GE(p->green, int(102 * 0.9f));
        EXPECT_LE(p->green, 153);
        EXPECT_EQ(p->blue, 0);
        // The same k and f on red and green: red - green = 102 f.
        EXPECT_GE(p->red - p->green, 91);
        EXPECT_LE(p->red - p->green, 103);
    }
}

TEST_F(SingleParticleEffectsTest, ColourSources) {
    Particle* given = fx->spawnParticle(5, 10, 20, 30, 1.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(given->red, 10);
    EXPECT_EQ(given->green, 20);
    EXPECT_EQ(given->blue, 30);
    fx->setColor1(40, 50, 60, 1.0f);
    Particle* tinted = fx->spawnParticle(5, -1, 20, 30, 1.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(tinted->red, 40);
    EXPECT_EQ(tinted->green, 50);
    EXPECT_EQ(tinted->blue, 60);
}

TEST_F(SingleParticleEffectsTest, BareTypesSitAtTheEffectsOrigin) {
    for (uint32_t type : {5u, 19u, 32u}) {
        Particle* p = fx->spawnParticle(type, 1, 2, 3, 9.0f, 50.0f, 60.0f, 70.0f, 0.5f, 0.25f, 0.125f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->x, 0.0f) << type;
        EXPECT_EQ(p->y, 0.0f) << type;
        EXPECT_EQ(p->z, 0.0f) << type;
        EXPECT_EQ(p->velocityX, 0.5f) << type;
        EXPECT_EQ(p->velocityY, 0.25f) << type;
        EXPECT_EQ(p->velocityZ, 0.125f) << type;
        EXPECT_EQ(p->red, 1) << type;
        EXPECT_EQ(p->width, 0.0f) << type;
    }
}

TEST_F(SingleParticleEffectsTest, SpawnAtTheCapIsNull) {
    fx->maxParticles = 3;
    for (int i = 0; i < 3; ++i) EXPECT_NE(spawn(0), nullptr);
    EXPECT_EQ(spawn(0), nullptr);
    // A burst stops at the cap too.
    fx->clearParticles();
    fx->spawnBurst(7, 10, -1, -1, -1, 1.0f, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f);
    EXPECT_EQ(fx->getParticleCount(), 3);
}

TEST_F(SingleParticleEffectsTest, Rows) {
    const struct {
        const char* name;
        float x1, spacing, jitter;
        int count;
    } rows[] = {
        {"A = B", 0.0f, 5.0f, 0.0f, 1},
        {"spacing 0, jitter 0", 10.0f, 0.0f, 0.0f, 1},
        {"10 long every 2", 10.0f, 2.0f, 0.0f, 5},
        {"negative spacing counts as its size", 10.0f, -2.0f, 0.0f, 5},
    };
    for (const auto& row : rows) {
        fx->clearParticles();
        fx->spawnRow(5, -1, -1, -1, 1.0f, 0, 0, 0, row.x1, 0, 0, row.spacing, row.jitter, 0.0f, 0, 0, 0, 1.0f);
        EXPECT_EQ(fx->getParticleCount(), row.count) << row.name;
    }
    // At the cap the row ends.
    fx->clearParticles();
    fx->maxParticles = 2;
    fx->spawnRow(5, -1, -1, -1, 1.0f, 0, 0, 0, 100, 0, 0, 1.0f, 0.0f, 0.0f, 0, 0, 0, 1.0f);
    EXPECT_EQ(fx->getParticleCount(), 2);
}

TEST_F(SingleParticleEffectsTest, RowDelayHoldsLaterParticlesBack) {
    fx->rowDelay = 0.1f;
    fx->spawnRow(5, -1, -1, -1, 1.0f, 0, 0, 0, 4, 0, 0, 2.0f, 0.0f, 0.0f, 0, 0, 0, 1.0f);
    const auto ps = particles();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_FLOAT_EQ(ps[0]->age, 0.0f);
    EXPECT_FLOAT_EQ(ps[1]->age, -0.1f);
    EXPECT_FLOAT_EQ(ps[1]->alpha, -4.0f);
    // Waits about six frames (0.1 s), then shows again.
    for (int i = 0; i < 5; ++i) fx->integrateParticle(ps[1], 0);
    EXPECT_LT(ps[1]->alpha, 0.0f);
    for (int i = 0; i < 2; ++i) fx->integrateParticle(ps[1], 0);
    EXPECT_NEAR(ps[1]->alpha, 1.0f, 1e-5f);
}

TEST_F(SingleParticleEffectsTest, RingOfFour) {
    fx->spawnRing(5, 4, -1, -1, -1, 10.0f, 0, 0, 0, 1.0f, 1.0f);
    const auto ps = particles();
    ASSERT_EQ(ps.size(), 4u);
    const float expected[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};  // (x, z) directions, 90 degrees apart
    for (int i = 0; i < 4; ++i) {
        const float r = std::hypot(ps[i]->x, ps[i]->z);
        EXPECT_GE(r, 9.0f);
        EXPECT_LE(r, 11.0f);
        EXPECT_NEAR(ps[i]->x / r, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(ps[i]->z / r, expected[i][1], 1e-4f) << i;
        EXPECT_EQ(ps[i]->y, 0.0f);
        EXPECT_EQ(ps[i]->userShort, 1);
        EXPECT_GT(ps[i]->velocityY, 0.0f);
    }
}

TEST_F(SingleParticleEffectsTest, SpheresMoveOutwardOrInward) {
    for (bool inward : {false, true}) {
        fx->clearParticles();
        if (inward) fx->spawnSphereInward(5, 20, -1, -1, -1, 1.0f, 0, 0, 0, 1.0f, 2.0f, 5.0f, 1.0f);
        else fx->spawnSphere(5, 20, -1, -1, -1, 1.0f, 0, 0, 0, 1.0f, 2.0f, 5.0f, 1.0f);
        for (Particle* p : particles()) {
            EXPECT_NEAR(std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z), 5.0f, 1e-3f);
            const float radial = (p->x * p->velocityX + p->y * p->velocityY + p->z * p->velocityZ) / 5.0f;
            if (inward) EXPECT_LT(radial, -0.99f);
            else EXPECT_GT(radial, 0.99f);
            EXPECT_EQ(p->userShort, inward ? 2 : 1);
        }
    }
}

TEST_F(SingleParticleEffectsTest, SphereMadeWhileNotRunningWaitsAFrame) {
    fx->pause();
    fx->spawnSphere(5, 2, -1, -1, -1, 1.0f, 0, 0, 0, 1.0f, 2.0f, 5.0f, 1.0f);
    for (Particle* p : particles()) {
        EXPECT_FLOAT_EQ(p->age, -frameStep());
        EXPECT_LT(p->alpha, 0.0f);
    }
}

TEST_F(SingleParticleEffectsTest, ExplosionDefaultsAndDirections) {
    fx->spawnExplosion(5, 30, -1, -1, -1, 10.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 1.0f);
    for (Particle* p : particles()) {
        EXPECT_LE(std::fabs(p->velocityX), 3.0f);
        EXPECT_EQ(p->userShort, 1);
    }
    fx->clearParticles();
    fx->spawnImplosion(5, 10, -1, -1, -1, 10.0f, 0, 0, 0, 1, 1, 1, 0, 2, 2, 2, 0.0f, 1.0f);
    for (Particle* p : particles()) {
        EXPECT_LE(p->velocityX, -1.0f);
        EXPECT_EQ(p->userShort, 2);
    }
}

TEST_F(SingleParticleEffectsTest, StreakBurstMakesCrossedPairs) {
    fx->spawnBurst(14, 3, -1, -1, -1, 1.0f, 0, 0, 0, 4.0f, 0, 0, 0, 1.0f);
    const auto ps = particles();
    ASSERT_EQ(ps.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(ps[i + 1]->rotationOrder, 1);
        EXPECT_FLOAT_EQ(ps[i + 1]->rotationX, -90.0f);
        EXPECT_FLOAT_EQ(ps[i + 1]->rotationZ, ps[i]->rotationY);
        EXPECT_FLOAT_EQ(ps[i + 1]->pivotX, ps[i]->pivotX);
        EXPECT_LT(ps[i]->pivotX, -ps[i]->width / 2.0f - 1.99f);
    }
}

TEST_F(SingleParticleEffectsTest, FlashBurstFansOut) {
    fx->spawnBurst(25, 5, -1, -1, -1, 1.0f, 0, 0, 0, 2.0f, 0, 0, 0, 1.0f);
    const auto ps = particles();
    ASSERT_EQ(ps.size(), 5u);
    const float pivots[5] = {0.0f, 2.0f, -2.0f, 4.0f, -4.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(ps[i]->pivotY, pivots[i]) << i;
        EXPECT_FLOAT_EQ(ps[i]->rotationZ, ps[0]->rotationZ);
    }
}

TEST_F(SingleParticleEffectsTest, GlowCompanions) {
    fx->glowCompanions = true;
    const struct {
        uint32_t type;
        bool glows;
        float sizeFactor;
    } rows[] = {{11, true, 0.7f}, {13, true, 1.0f}, {22, true, 0.7f}, {0, false, 0.0f}, {14, false, 0.0f}};
    for (const auto& row : rows) {
        fx->clearParticles();
        Particle* p = fx->spawnParticle(row.type, 100, 50, 200, 10.0f, 0, 0, 0, 0, 0, 0);
        const auto ps = particles();
        if (!row.glows) {
            EXPECT_EQ(ps.back(), row.type == 14 ? ps[1] : p) << row.type;
            if (row.type == 14) EXPECT_NE(ps[1]->frame, 7);
            continue;
        }
        ASSERT_EQ(ps.size(), 2u) << row.type;
        EXPECT_EQ(ps[1]->frame, 7);
        EXPECT_FLOAT_EQ(ps[1]->width, p->width * row.sizeFactor) << row.type;
        EXPECT_EQ(ps[1]->red, std::min(255, p->red * 2));
        EXPECT_EQ(ps[1]->blue, 255);
    }
    // Added light is bright enough: no doubling.
    fx->clearParticles();
    fx->setBlendMode(1);
    Particle* p = fx->spawnParticle(11, 100, 50, 200, 10.0f, 0, 0, 0, 0, 0, 0);
    const auto ps = particles();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[1]->red, p->red);
    EXPECT_EQ(ps[1]->blue, p->blue);
}

TEST_F(SingleParticleEffectsTest, StrengthByType) {
    Particle* glow = spawn(7);  // fading in: alpha 0 stays
    fx->setParticleStrength(glow, 0.5f);
    EXPECT_EQ(glow->alpha, 0.0f);
    EXPECT_EQ(glow->userData[0], 0.5f);
    Particle* spark = spawn(10);
    fx->setParticleStrength(spark, 0.5f);
    EXPECT_FLOAT_EQ(spark->alphaRate, 0.175f);
    EXPECT_EQ(spark->userData[1], 0.5f);
    Particle* other = spawn(12);
    fx->setParticleStrength(other, 0.5f);
    EXPECT_EQ(other->alpha, 0.5f);
}

TEST_F(SingleParticleEffectsTest, PulseFadesInHoldsAndDiesAfterItsEnd) {
    Particle* p = spawn(27);
    const struct {
        float age, alpha;
        bool dead;
    } rows[] = {
        {0.05f, 0.1f, false}, {0.2f, 0.2f, false}, {0.55f, 0.1f, false}, {0.79f, 0.004f, false}, {0.81f, -0.004f, true},
    };
    for (const auto& row : rows) {
        // One frame ends at the row's age.
        p->age = row.age - frameStep();
        fx->integrateParticle(p, 0);
        EXPECT_NEAR(p->alpha, row.alpha, 1e-4f) << row.age;
        EXPECT_EQ(p->dead != 0, row.dead) << row.age;
    }
}

TEST_F(SingleParticleEffectsTest, ZeroIntensityStaysFinite) {
    fx->intensity = 0.0f;
    for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 9u, 10u, 11u, 15u, 16u, 20u, 23u, 24u, 25u, 29u}) {
        fx->clearParticles();
        Particle* p = spawn(type);
        for (int i = 0; i < 40 && !p->dead; ++i) {
            fx->integrateParticle(p, 0);
            for (float v : {p->alpha, p->alphaRate, p->scaleX, p->scaleRateX, p->pivotX, p->userData[0]})
                ASSERT_TRUE(std::isfinite(v)) << "type " << type << " frame " << i;
        }
    }
}

TEST_F(SingleParticleEffectsTest, UpdatesByType) {
    // A few frames of each type from its set-up: the rule that must have fired.
    fx->setBlendMode(0);
    Particle* smoke = fx->spawnParticle(0, 200, 200, 200, 10.0f, 0, 0, 0, 0, 0, 0);
    const uint8_t red = smoke->red;
    Particle* fading = spawn(2);
    fading->alphaRate = 0.1f;
    Particle* ring = spawn(23);
    Particle* debris = spawn(29);
    Particle* slow = spawn(5);
    slow->userShort = 1;
    slow->velocityX = 1.0f;
    Particle* fast = spawn(5);
    fast->userShort = 2;
    fast->velocityX = 1.0f;
    for (int i = 0; i < 12; ++i) fx->updateSystem();
    EXPECT_LT(smoke->red, red);  // darkens toward 51
    EXPECT_LT(fading->alphaRate, 0.0f);  // peaked, now fading
    EXPECT_FLOAT_EQ(ring->alphaRate, 0.0f);  // reached its peak alpha 0.6
    EXPECT_FLOAT_EQ(debris->alphaRate, debris->userData[1]);
    EXPECT_NEAR(slow->velocityX, std::pow(0.9f, 6.0f), 1e-4f);
    EXPECT_NEAR(fast->velocityX, std::pow(1.05f, 6.0f), 1e-4f);
}

TEST_F(SingleParticleEffectsTest, DriftMovesEveryParticle) {
    fx->drift = Vector3{1.0f, 0.0f, 0.0f};
    Particle* p = spawn(5);
    for (int i = 0; i < 6; ++i) fx->updateSystem();
    EXPECT_NEAR(p->x, 3.0f, 1e-4f);
}

TEST_F(SingleParticleEffectsTest, NothingMovesWhileNotRunning) {
    Particle* p = spawn(5);
    p->velocityX = 1.0f;
    fx->pause();
    fx->integrateParticle(p, 0);
    EXPECT_EQ(p->x, 0.0f);
    EXPECT_EQ(p->age, 0.0f);
}

}  // namespace
