// Particles on Mesa, drawn by the engine itself: the renderer runs on the GL
// back end (recorded as version 30 and 20), a particle system with a white
// 4 x 4 texture sits in a 3D layer of the application frame whose camera
// shows z = 0 one unit per pixel, and the screen pass clears and renders the
// layer's queues. The quads are written in view space and drawn with the
// camera's view-space entry, so each covers the rectangle its corners project
// to through the camera's view-projection. The pictures are written as PNG
// artifacts for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kWidth = 96, kHeight = 64;

// Pixels [left, right) x [bottom, top), bottom-left origin.
struct Area {
    int left, bottom, right, top;
    bool contains(int x, int y) const { return x >= left && x < right && y >= bottom && y < top; }
};

class ParticleMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kWidth, kHeight);
    }
    void releaseResources() override {
        ScreenQueuesPass::uninstall(pass);
        delete app;
        app = nullptr;
        system = nullptr;
        releaseShaderTypes();
        DisplayObject::flushInvalidations();
    }
    void afterGraphics() override { File::setResourceRoot(""); }

    // One camera-facing 20 x 20 particle at the centre of z = 0.
    void makeScene(int blendMode, uint8_t grey) {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        TextureData* white = TextureData::getOrCreate("particle_test_white");
        std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        white->loadFromMemory(pixels.data(), int64_t(pixels.size()), 9, 4, 4);
        system = new ParticleSystem("particle_test_white", 0.0f, 0.0f);
        system->setIgnoreLighting(true);
        system->setBlendMode(blendMode);
        layer->addChild(system);
        app->set3DLayer(layer);
        pass = ScreenQueuesPass::install();
        ASSERT_NE(pass, nullptr);
        pass->setClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
        particle = system->newParticle();
        ASSERT_NE(particle, nullptr);
        particle->x = float(kWidth) / 2.0f;
        particle->y = float(kHeight) / 2.0f;
        particle->width = particle->height = 20.0f;
        particle->billboardMode = 2;
    }

    Bytes drawFrame() {
        app->runFrame();
        return readScreen(kWidth, kHeight);
    }

    // The pixel columns and rows the quad's corners project to, through the
    // camera's view-projection and the system's world matrix.
    Area predicted(const float corners[4][3]) const {
        const float* vp = layer->camera->viewProjection;
        const float* w = system->worldMatrix();
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (int v = 0; v < 4; ++v) {
            float world[4];
            for (int r = 0; r < 4; ++r)
                world[r] = w[r] * corners[v][0] + w[4 + r] * corners[v][1] + w[8 + r] * corners[v][2] + w[12 + r];
            float clip[4];
            for (int r = 0; r < 4; ++r)
                clip[r] = vp[r] * world[0] + vp[4 + r] * world[1] + vp[8 + r] * world[2] + vp[12 + r] * world[3];
            const float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * float(kWidth);
            const float sy = (clip[1] / clip[3] * 0.5f + 0.5f) * float(kHeight);
            lo[0] = std::min(lo[0], sx), hi[0] = std::max(hi[0], sx);
            lo[1] = std::min(lo[1], sy), hi[1] = std::max(hi[1], sy);
        }
        return {int(std::lround(lo[0])), int(std::lround(lo[1])), int(std::lround(hi[0])), int(std::lround(hi[1]))};
    }
    Area particleArea() const {
        const Particle& p = *particle;
        const float hw = p.width / 2.0f, hh = p.height / 2.0f;
        const float corners[4][3] = {
            {p.x - hw, p.y + hh, p.z}, {p.x - hw, p.y - hh, p.z}, {p.x + hw, p.y - hh, p.z}, {p.x + hw, p.y + hh, p.z}};
        return predicted(corners);
    }

    static const uint8_t* at(const Bytes& pixels, int x, int y) { return &pixels[(size_t(y) * kWidth + size_t(x)) * 4]; }
    // Pixels off the expected colour, inside the area (one pixel in from its
    // edges) and outside it (one pixel out).
    static void expectCovers(const Bytes& pixels, const Area& area, const int inside[3], const int outside[3],
                             const char* name) {
        int wrongInside = 0, wrongOutside = 0, insideCount = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* px = at(pixels, x, y);
                const Area inner{area.left + 1, area.bottom + 1, area.right - 1, area.top - 1};
                const Area outer{area.left - 1, area.bottom - 1, area.right + 1, area.top + 1};
                const int* want = nullptr;
                if (inner.contains(x, y)) {
                    want = inside;
                    ++insideCount;
                } else if (!outer.contains(x, y)) {
                    want = outside;
                }
                if (!want) continue;
                bool off = false;
                for (int c = 0; c < 3; ++c) off |= std::abs(int(px[c]) - want[c]) > 1;
                if (off) (want == inside ? wrongInside : wrongOutside)++;
            }
        }
        EXPECT_GT(insideCount, 0) << name;
        EXPECT_EQ(wrongInside, 0) << name;
        EXPECT_EQ(wrongOutside, 0) << name;
    }
    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(pixels, kWidth, kHeight,
                                     freshTestArtifact("particles_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
    }

    KeldApplication* app = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass;
    // Owned by the application and the layer.
    Layer3D* layer = nullptr;
    ParticleSystem* system = nullptr;
    Particle* particle = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, ParticleMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ParticleMesaTest, AdditiveWhiteParticleCoversItsRectangle) {
    makeScene(1, 0);
    if (HasFatalFailure()) return;
    const Bytes pixels = drawFrame();
    writePicture(pixels, "additive");
    const int white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    expectCovers(pixels, particleArea(), white, black, "additive");
}

TEST_P(ParticleMesaTest, TintedHalfTransparentParticleOverGrey) {
    makeScene(0, 100);
    if (HasFatalFailure()) return;
    system->setColor(255, 128, 0);
    particle->alpha = 0.5f;
    const Bytes pixels = drawFrame();
    writePicture(pixels, "tinted");
    // Vertex colour (254, 127, 0) at alpha byte 127, blended over 100.
    const double a = 127.0 / 255.0;
    const int expected[3] = {int(std::lround(254 * a + 100 * (1 - a))), int(std::lround(127 * a + 100 * (1 - a))),
                             int(std::lround(100 * (1 - a)))};
    const int grey[3] = {100, 100, 100};
    expectCovers(pixels, particleArea(), expected, grey, "tinted");
}

TEST_P(ParticleMesaTest, WorldOrientedParticleTurnedAboutY) {
    makeScene(1, 0);
    if (HasFatalFailure()) return;
    particle->billboardMode = 0;
    particle->rotationY = 90.0f;
    const Bytes edgeOn = drawFrame();
    writePicture(edgeOn, "edge_on");
    int lit = 0;
    for (size_t i = 0; i < edgeOn.size(); i += 4) lit += edgeOn[i] > 0 ? 1 : 0;
    EXPECT_EQ(lit, 0);

    particle->rotationY = 45.0f;
    const Bytes turned = drawFrame();
    writePicture(turned, "turned_45");
    const Particle& p = *particle;
    const float dx = 10.0f * std::cos(float(M_PI) / 4.0f), dz = 10.0f * std::sin(float(M_PI) / 4.0f);
    const float corners[4][3] = {{p.x - dx, p.y + 10, p.z + dz},
                                 {p.x - dx, p.y - 10, p.z + dz},
                                 {p.x + dx, p.y - 10, p.z - dz},
                                 {p.x + dx, p.y + 10, p.z - dz}};
    const Area area = predicted(corners);
    // The middle row spans the foreshortened width, within a pixel.
    const int row = (area.bottom + area.top) / 2;
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x) {
        if (at(turned, x, row)[0] > 127) {
            if (first < 0) first = x;
            last = x;
        }
    }
    EXPECT_NEAR(first, area.left, 1);
    EXPECT_NEAR(last + 1, area.right, 1);
    EXPECT_LT(area.right - area.left, 18);
}

TEST_P(ParticleMesaTest, BatchedAndAloneDrawTheSamePixels) {
    makeScene(0, 100);
    if (HasFatalFailure()) return;
    particle->rotationZ = 30.0f;
    particle->alpha = 0.75f;
    system->alwaysBatched = 0;
    const Bytes alone = drawFrame();
    system->alwaysBatched = 1;
    const Bytes batched = drawFrame();
    writePicture(alone, "alone");
    writePicture(batched, "batched");
    int differ = 0, drawn = 0;
    for (size_t i = 0; i < alone.size(); ++i) {
        differ += alone[i] != batched[i] ? 1 : 0;
        drawn += alone[i] != 100 && i % 4 != 3 ? 1 : 0;
    }
    EXPECT_GT(drawn, 100);
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace keld::testing
