// Mapped shadows on Mesa (recorded as version 30), drawn by the renderer's
// own pass chain: the shadow-map pass renders the casters from the sun, the
// forward pass lights the scene with the map. A box held above a wide ground
// under a sun at 45 degrees, near the camera (the first cascade's slice) and
// far away (the last one), with and without cascades. The ground where the
// box's centre projects along the light is as dark as the ground under
// ambient light alone; every pixel away from the box and its shadow is the
// shadows-off picture's. Two frames of the same scene are equal. The same
// holds when the deferred pass lights the scene, cascaded or not. The
// pictures are written as PNG beside the other test pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/passes/RenderPassShadowMap.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "PassSceneMesaSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Box.h"
#include "support/GlTestSupport.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kShadowMapMesaWidth = 160, kShadowMapMesaHeight = 120;
// The camera stands above the ground (y 0) at x and z 0, looking along -z and down.
// Down and along +x at 45 degrees: a point at height h shades the ground h further along x.
constexpr float kSun[3] = {0.70710678f, -0.70710678f, 0.0f};
// 2 % of full scale.
constexpr int kAmbientSlack = 5;

struct Placement {
    const char* name;
    bool cascaded;
    // Lit per pixel (the sun in the boxes' light category) or per vertex.
    bool perPixel;
    // The camera's height above the ground and its downward pitch in degrees.
    float eyeHeight, pitch;
    // The box's lowest corner and edge; the cascade its centre falls in.
    float corner[3];
    float edge;
    int cascade;
};

class ShadowMapMesaTest : public PassSceneMesaTest {
protected:
    ShadowMapMesaTest() : PassSceneMesaTest(kShadowMapMesaWidth, kShadowMapMesaHeight, "keld_shadow_map_mesa") {}

    // The deferred fixture lights the scene with the deferred pass.
    virtual bool deferred() const { return false; }

    void beforeGraphics() override {
        PassSceneMesaTest::beforeGraphics();
        // The chain gets its shadow-map pass at start-up.
        installShadowMapPass();
        if (deferred()) {
            // Deferred lighting is offered from a middling GPU on.
            Device::instance()->gpuPower = 10;
            installDeferredLightingPass();
        }
    }
    void afterGraphics() override {
        IGraphics::setShadowMapPassCreator(nullptr);
        if (deferred()) IGraphics::setDeferredLightingPassCreator(nullptr);
        PassSceneMesaTest::afterGraphics();
    }

    void makeScene() {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->followScreenSize();
        // Far enough for the last cascade's slice.
        layer->camera->setFarDistance(6000.0f);
        layer->camera->updateMatrices();
        app->set3DLayer(layer);
        // The layer's queues join the renderer's own forward pass.
        attachLayerQueues(graphicsInstance()->mainPass());
        if (deferred()) {
            IGraphics& graphics = *graphicsInstance();
            graphics.setDeferredLightingAllowed(true);
            graphics.setOptionValue("lighting", "1");
            graphics.setOptionValue("ambient_occlusion", "0");
            graphics.setOptionValue("ssao", "0");
            graphics.setOptionValue("antialias_ss", "0");
            graphics.applyOptions();
            RenderPassDeferredLighting* pass = RenderPassDeferredLighting::instance();
            ASSERT_TRUE(pass && graphics.deferredLightingPass() == pass);
            // Post effects off: the frames compare as lit.
            pass->disableBloom();
        }
        ground = new Box("", Box::kUvTiled, false, 20000.0f, 10.0f, 20000.0f);
        ground->setPosition(-10000.0f, -10.0f, -14000.0f);
        layer->addChild(ground);
        box = new Box("", Box::kUvTiled, false, 1.0f, 1.0f, 1.0f);
        layer->addChild(box);
        sun = new Light(Light::Directional);
        std::copy_n(kSun, 3, sun->direction);
        sun->ambientStrength = 0.2f;
        sun->diffuseStrength = 0.6f;
        sun->specularStrength = 0.0f;
        layer->addLight(sun);
        sun->setCastsShadows(true);
        layer->setReceivesShadows(true, true);
        box->setCastsShadows(true, false);
    }

    void place(const Placement& p) {
        box->setSize(p.edge, p.edge, p.edge);
        ground->lightCategoryMask = box->lightCategoryMask = p.perPixel ? 1 : 0;
        box->setPosition(p.corner[0], p.corner[1], p.corner[2]);
        layer->camera->setPosition(0.0f, p.eyeHeight, 0.0f);
        layer->camera->setRotation(p.pitch, 0.0f, 0.0f);
        layer->camera->updateMatrices();
        graphicsInstance()->setOptionValue("shadowmap_cascaded", p.cascaded ? "3" : "0");
        graphicsInstance()->applyOptions();
    }

    Bytes drawFrame(const char* shadowsMode) {
        graphicsInstance()->setOptionValue("shadows_mode", shadowsMode);
        graphicsInstance()->applyOptions();
        // The first frame after a change settles the light's fit and the
        // shader keys; the second is the one read.
        app->runFrame();
        app->runFrame();
        return readScreen(kShadowMapMesaWidth, kShadowMapMesaHeight);
    }

    // The ground point under a world point, along the light.
    static void onGround(const float p[3], float out[3]) {
        const float t = p[1] / -kSun[1];
        for (int i = 0; i < 3; ++i) out[i] = p[i] + kSun[i] * t;
    }

    // The screen pixel of a world point, bottom row first as read back.
    Camera::Pixel pixelOf(const float p[3]) const { return layer->camera->worldToScreenPixels(p[0], p[1], p[2]); }

    // Screen bounds (inclusive, 2 pixels wider) of the box and of its shadow.
    struct Bounds {
        int left = kShadowMapMesaWidth, bottom = kShadowMapMesaHeight, right = -1, top = -1;
        void add(Camera::Pixel p) {
            left = std::min(left, p.x - 2);
            right = std::max(right, p.x + 2);
            bottom = std::min(bottom, p.y - 2);
            top = std::max(top, p.y + 2);
        }
        bool holds(int x, int y) const { return x >= left && x <= right && y >= bottom && y <= top; }
    };
    Bounds boxAndShadow(const Placement& p) const {
        Bounds b;
        for (int k = 0; k < 8; ++k) {
            const float corner[3] = {p.corner[0] + ((k & 1) ? p.edge : 0.0f), p.corner[1] + ((k & 2) ? p.edge : 0.0f),
                                     p.corner[2] + ((k & 4) ? p.edge : 0.0f)};
            float shade[3];
            onGround(corner, shade);
            b.add(pixelOf(corner));
            b.add(pixelOf(shade));
        }
        return b;
    }

    static int red(const Bytes& pixels, int x, int y) { return pixels[(size_t(y) * kShadowMapMesaWidth + size_t(x)) * 4]; }

    void writePicture(const Bytes& pixels, const std::string& name) const {
        test::writeReadBackPng(pixels, kShadowMapMesaWidth, kShadowMapMesaHeight,
                               freshTestArtifact(std::string(deferred() ? "shadow_map_deferred_" : "shadow_map_") + name +
                                                 ".png"));
    }

    void boxShadesTheGround(const std::vector<Placement>& rows);

    // Owned by the application's layer.
    Layer3D* layer = nullptr;
    Box* ground = nullptr;
    Box* box = nullptr;
    Light* sun = nullptr;
};

class DeferredShadowMapMesaTest : public ShadowMapMesaTest {
protected:
    bool deferred() const override { return true; }
};

INSTANTIATE_TEST_SUITE_P(Versions, ShadowMapMesaTest, ::testing::Values(30), versionName);
INSTANTIATE_TEST_SUITE_P(Versions, DeferredShadowMapMesaTest, ::testing::Values(30), versionName);

void ShadowMapMesaTest::boxShadesTheGround(const std::vector<Placement>& rows) {
    for (const Placement& row : rows) {
        SCOPED_TRACE(row.name);
        place(row);
        const float centre[3] = {row.corner[0] + row.edge / 2, row.corner[1] + row.edge / 2,
                                 row.corner[2] + row.edge / 2};
        float shade[3];
        onGround(centre, shade);
        const Camera::Pixel at = pixelOf(shade);
        ASSERT_TRUE(at.x > 2 && at.x < kShadowMapMesaWidth - 3 && at.y > 2 && at.y < kShadowMapMesaHeight - 3)
            << "the shadow's centre in view: " << at.x << ", " << at.y;

        const Bytes off = drawFrame("0");
        const Bytes mapped = drawFrame("2");
        const Bytes again = drawFrame("2");
        // The sun's ambient share alone (its strength scales both terms).
        const float diffuse = sun->diffuseStrength, share = sun->ambientStrength;
        sun->diffuseStrength = diffuse * share;
        sun->ambientStrength = 1.0f;
        const Bytes ambient = drawFrame("0");
        sun->diffuseStrength = diffuse;
        sun->ambientStrength = share;
        writePicture(off, std::string(row.name) + "_off");
        writePicture(mapped, row.name);
        if (row.cascade >= 0) {
            // The slice the shadow's view depth falls in is the one meant.
            const float pitch = row.pitch * 3.14159265f / 180.0f;
            const float depth = (shade[1] - row.eyeHeight) * -std::sin(pitch) + shade[2] * -std::cos(pitch);
            const std::pair<float, float> range = sun->getCascadeRange(row.cascade);
            EXPECT_TRUE(depth >= range.first && depth < range.second)
                << "view depth " << depth << " in " << range.first << " .. " << range.second;
        }

        EXPECT_TRUE(mapped == again) << "two frames of the same scene";
        // The ground around the shadow's centre: at the ambient level.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = at.x + dx, y = at.y + dy;
                const int dark = red(mapped, x, y), lit = red(off, x, y), floor = red(ambient, x, y);
                EXPECT_LE(dark, floor + kAmbientSlack) << "(" << x << ", " << y << ") ambient " << floor;
                EXPECT_LT(dark * 10, lit * 6) << "(" << x << ", " << y << ") lit " << lit;
            }
        }
        // The box's top faces the sun: it shades neither itself nor its top.
        const float top[3] = {centre[0], row.corner[1] + row.edge, centre[2]};
        const Camera::Pixel lid = pixelOf(top);
        EXPECT_NEAR(red(mapped, lid.x, lid.y), red(off, lid.x, lid.y), 2) << "the box's top";
        // Everywhere else the lit picture.
        const Bounds near = boxAndShadow(row);
        int changed = 0;
        for (int y = 0; y < kShadowMapMesaHeight; ++y) {
            for (int x = 0; x < kShadowMapMesaWidth; ++x) {
                if (near.holds(x, y)) continue;
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * kShadowMapMesaWidth + size_t(x)) * 4 + size_t(c);
                    if (std::abs(int(mapped[i]) - int(off[i])) > 2 && changed++ < 5) {
                        ADD_FAILURE() << "(" << x << ", " << y << ") channel " << c << ": " << int(mapped[i])
                                      << " against " << int(off[i]);
                    }
                }
            }
        }
        EXPECT_EQ(changed, 0);
    }
}

TEST_P(ShadowMapMesaTest, TheBoxShadesTheGroundWhereTheLightProjectsIt) {
    makeScene();
    if (HasFatalFailure()) return;
    const std::vector<Placement> rows = {
        {"near_cascaded", true, false, 60.0f, 8.0f, {-10.0f, 25.0f, -160.0f}, 20.0f, 0},
        {"far_cascaded", true, false, 800.0f, 20.0f, {-150.0f, 300.0f, -3600.0f}, 300.0f, 3},
        {"near_single_per_pixel", false, true, 60.0f, 8.0f, {-10.0f, 25.0f, -160.0f}, 20.0f, -1},
    };
    boxShadesTheGround(rows);
}

// The deferred pass marks each cascade's slice before it lights it: a slice
// marked wrong leaves its ground unlit (or lit by no cascade at all).
TEST_P(DeferredShadowMapMesaTest, TheBoxShadesTheGroundWhereTheLightProjectsIt) {
    makeScene();
    if (HasFatalFailure()) return;
    const std::vector<Placement> rows = {
        {"near_cascaded", true, true, 60.0f, 8.0f, {-10.0f, 25.0f, -160.0f}, 20.0f, 0},
        {"far_cascaded", true, true, 800.0f, 20.0f, {-150.0f, 300.0f, -3600.0f}, 300.0f, 3},
        {"near_single", false, true, 60.0f, 8.0f, {-10.0f, 25.0f, -160.0f}, 20.0f, -1},
    };
    // Read plainly, and through the comparison sampler (the map compares).
    for (const char* blur : {"0", "1"}) {
        SCOPED_TRACE(std::string("shadowmap_blur1 ") + blur);
        graphicsInstance()->setOptionValue("shadowmap_blur1", blur);
        graphicsInstance()->applyOptions();
        ASSERT_EQ(graphicsInstance()->shadowBlur1, blur[0] == '1');
        boxShadesTheGround(rows);
    }
    graphicsInstance()->setOptionValue("shadowmap_blur1", "0");
    graphicsInstance()->applyOptions();
}

}  // namespace
}  // namespace keld::testing
