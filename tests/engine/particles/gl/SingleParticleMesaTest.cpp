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

#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/scene/Camera.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kSide = 128;
constexpr float kSize = 24.0f, kSpread = 6.0f;

class SingleParticleMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kSide, kSide);
        Effect::resetGlobals();
        setFrameRate(30.0f);
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        delete app;
        app = nullptr;
        fx = nullptr;
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override {
        Effect::resetGlobals();
        resetFrameClock();
        File::setResourceRoot("");
    }

    void makeScene(float clearGrey) {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        fx = new SingleParticleEffects();
        fx->setBlendMode(1);
        layer->addChild(fx);
        app->set3DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(clearGrey, clearGrey, clearGrey, 1.0f);
    }

    // A warm burst of 12 glows at the middle of the screen, then `frames`
    // updates before the drawn frame.
    Bytes burstAfter(int frames) {
        seedLocalRandom(77);
        fx->spawnBurst(7, 12, 255, 190, 120, kSize, centre, centre, 0.0f, kSpread, 0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i < frames; ++i) fx->updateSystem();
        return drawFrame();
    }
    Bytes drawFrame() {
        app->runFrame();
        return readScreen(kSide, kSide);
    }

    // Screen pixel (bottom-left origin) of a point of the effect.
    void project(float x, float y, float z, float& sx, float& sy) const {
        const float* vp = layer->camera->viewProjection;
        const float* w = fx->worldMatrix();
        const float in[3] = {x, y, z};
        float world[4];
        for (int r = 0; r < 4; ++r) world[r] = w[r] * in[0] + w[4 + r] * in[1] + w[8 + r] * in[2] + w[12 + r];
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = vp[r] * world[0] + vp[4 + r] * world[1] + vp[8 + r] * world[2] + vp[12 + r] * world[3];
        sx = (clip[0] / clip[3] * 0.5f + 0.5f) * float(kSide);
        sy = (clip[1] / clip[3] * 0.5f + 0.5f) * float(kSide);
    }
    // The largest drawn extent of a live particle.
    float largestParticle() const {
        float largest = 0.0f;
        for (ParticleLink* l = fx->firstParticle; l; l = l->next) {
            const auto* p = static_cast<const Particle*>(l);
            largest = std::max({largest, p->width * p->scaleX, p->height * p->scaleY});
        }
        return largest;
    }
    static int brightness(const Bytes& pixels, int x, int y) {
        const uint8_t* px = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
        return px[0] + px[1] + px[2];
    }
    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(
            pixels, kSide, kSide, freshTestArtifact("single_particles_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
    }

    const float centre = float(kSide) / 2.0f;
    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    // Owned by the application and the layer.
    Layer3D* layer = nullptr;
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
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const size_t i = (size_t(y) * kSide + size_t(x)) * 4;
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
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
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
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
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
