// A burst of single particles on Mesa: an additive burst of round glows
// (type 7) over black in a 3D layer whose camera shows z = 0 one unit per
// pixel, drawn a few frames after the spawn with the shared sheet. The
// glows add up towards the burst's centre and light nothing beyond the
// burst's spread plus one particle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ParticleLayerMesaSupport.h"
#include "engine/core/math/Random.h"
#include "engine/particles/SingleParticleEffects.h"

namespace keld::testing {
namespace {

constexpr int kSingleParticleMesaSide = 128;
constexpr float kSize = 24.0f, kSpread = 6.0f;

class SingleParticleMesaTest : public ParticleLayerMesaTest {
protected:
    SingleParticleMesaTest() : ParticleLayerMesaTest(kSingleParticleMesaSide, "single_particles") {}

    void releaseResources() override {
        ParticleLayerMesaTest::releaseResources();
        fx = nullptr;
    }

    void makeScene(float clearGrey) {
        makeLayer(clearGrey);
        if (HasFatalFailure()) return;
        fx = new SingleParticleEffects();
        fx->setBlendMode(1);
        layer->addChild(fx);
    }

    // A warm burst of 12 glows at the middle of the screen, then `frames`
    // updates before the drawn frame.
    Bytes burstAfter(int frames) {
        seedLocalRandom(77);
        fx->spawnBurst(7, 12, 255, 190, 120, kSize, centre, centre, 0.0f, kSpread, 0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i < frames; ++i) fx->updateSystem();
        return drawFrame();
    }
    void project(float x, float y, float z, float& sx, float& sy) const {
        const float in[3] = {x, y, z};
        ParticleLayerMesaTest::project(*fx, in, sx, sy);
    }
    float largestParticle() const { return ParticleLayerMesaTest::largestParticle<Particle>(*fx); }

    const float centre = float(kSingleParticleMesaSide) / 2.0f;
    // Owned by the layer.
    SingleParticleEffects* fx = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, SingleParticleMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(SingleParticleMesaTest, AdditiveBurstBrightensAroundItsCentre) {
    makeScene(0.0f);
    if (HasFatalFailure()) return;
    const Bytes before = drawFrame();
    const Bytes pixels = burstAfter(4);
    writePicture(pixels, "burst");
    ASSERT_GT(fx->getParticleCount(), 0);
    const Particle* first = static_cast<const Particle*>(fx->firstParticle);
    EXPECT_GT(first->age, 0.0f);

    // Additive: nothing darker than before the burst.
    int darker = 0, lit = 0, brightest = 0;
    for (int y = 0; y < kSingleParticleMesaSide; ++y) {
        for (int x = 0; x < kSingleParticleMesaSide; ++x) {
            const size_t i = (size_t(y) * kSingleParticleMesaSide + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) darker += pixels[i + c] < before[i + c] ? 1 : 0;
            lit += brightness(pixels, x, y) > 0 ? 1 : 0;
            brightest = std::max(brightest, brightness(pixels, x, y));
        }
    }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(lit, 200);
    // Blended over black nothing outshines the particles' own colour;
    // added up, the middle does.
    EXPECT_GT(brightest, 255 + 190 + 120);

    // The brightest pixels gather at the projected centre.
    float cx = 0.0f, cy = 0.0f;
    project(centre, centre, 0.0f, cx, cy);
    double sumX = 0.0, sumY = 0.0;
    int top = 0;
    for (int y = 0; y < kSingleParticleMesaSide; ++y) {
        for (int x = 0; x < kSingleParticleMesaSide; ++x) {
            if (brightness(pixels, x, y) * 20 < brightest * 19) continue;
            sumX += x + 0.5;
            sumY += y + 0.5;
            ++top;
        }
    }
    ASSERT_GT(top, 0);
    EXPECT_NEAR(sumX / top, cx, kSpread / 2.0f);
    EXPECT_NEAR(sumY / top, cy, kSpread / 2.0f);

    // Nothing lit beyond the spread plus one particle, on screen.
    const float reach = kSpread + largestParticle();
    float left = 0, bottom = 0, right = 0, topEdge = 0;
    project(centre - reach, centre - reach, 0.0f, left, bottom);
    project(centre + reach, centre + reach, 0.0f, right, topEdge);
    int outside = 0;
    for (int y = 0; y < kSingleParticleMesaSide; ++y) {
        for (int x = 0; x < kSingleParticleMesaSide; ++x) {
            const bool within = x + 1 >= left && x <= right && y + 1 >= bottom && y <= topEdge;
            if (!within && brightness(pixels, x, y) > 0) ++outside;
        }
    }
    EXPECT_EQ(outside, 0) << "reach " << reach;
    // The reach is tight enough to mean something: the burst fills a good
    // part of it.
    EXPECT_GT(lit * 4, int((right - left) * (topEdge - bottom)) / 4);
}

TEST_P(SingleParticleMesaTest, AdditiveBurstOverGreyNeverDarkens) {
    makeScene(60.0f / 255.0f);
    if (HasFatalFailure()) return;
    const Bytes before = drawFrame();
    const Bytes pixels = burstAfter(4);
    writePicture(pixels, "burst_over_grey");
    int darker = 0, brighter = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            darker += pixels[i + c] < before[i + c] ? 1 : 0;
            brighter += pixels[i + c] > before[i + c] ? 1 : 0;
        }
    }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(brighter, 200);
}

}  // namespace
}  // namespace keld::testing
