// Deferred lighting on Mesa (recorded as version 30), drawn by the
// renderer's own deferred pass with options set through applyOptions: a
// checkered ground, a sphere and a block resting on it, a small bright
// sphere, a sun and a point light, linear fog. In the framebuffer-fetch
// layout (Mesa reports the extension) and in the texture layout (the
// extension hidden from the probe):
// - forward and deferred frames without post effects agree (PSNR), the
//   packed G-buffer's too; supersampled and plain deferred frames agree;
// - ambient occlusion darkens the inside corner where the block meets the
//   ground and leaves open ground as it was;
// - depth of field blurs the far ground and leaves the near ground alone;
// - bloom (fetch layout) brightens the ground around the bright sphere and
//   leaves the far corner of the frame alone.
// The pictures are written as PNG beside the other test pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "PassSceneMesaSupport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/primitive/Box.h"
#include "engine/scene/primitive/Sphere.h"
#include "support/GlTestSupport.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kDeferredPassMesaWidth = 160, kDeferredPassMesaHeight = 120;
constexpr double kMinPsnr = 30.0;
// The block: x 15..55, y 0..40, z -200..-160; the ground's top is y 0.
constexpr float kBlockMin[3] = {15.0f, 0.0f, -200.0f};
constexpr float kBlockEdge = 40.0f;
constexpr float kSphereCentre[3] = {-40.0f, 20.0f, -170.0f};
constexpr float kSphereRadius = 20.0f;
constexpr float kBrightCentre[3] = {-20.0f, 12.0f, -110.0f};
constexpr float kBrightRadius = 5.0f;
// Depth of field: sharp up to 300 units, fully blurred from 700 on.
constexpr float kFocusNear = 300.0f, kFocusFar = 700.0f, kBlurRadius = 7.0f;

using Bytes = std::vector<uint8_t>;

double psnr(const Bytes& a, const Bytes& b) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++count;
    }
    if (count == 0 || a.size() != b.size()) return 0.0;
    if (sum == 0.0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

int luma(const Bytes& pixels, int x, int y) {
    const size_t i = (size_t(std::clamp(y, 0, kDeferredPassMesaHeight - 1)) * kDeferredPassMesaWidth + size_t(std::clamp(x, 0, kDeferredPassMesaWidth - 1))) * 4;
    return (pixels[i] * 3 + pixels[i + 1] * 6 + pixels[i + 2]) / 10;
}

// The brightest luma in the square of half-size `r`.
int brightest(const Bytes& pixels, int cx, int cy, int r) {
    int most = 0;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) most = std::max(most, luma(pixels, x, y));
    return most;
}

// Mean over the square's pixels (half-size `r`) of luma.
double meanLuma(const Bytes& pixels, int cx, int cy, int r) {
    double sum = 0.0;
    int n = 0;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x, ++n) sum += luma(pixels, x, y);
    return sum / n;
}

// Mean of the 5x5 standard deviations of luma over the rows y0..y1 and the
// columns x0..x1 (the whole width by default): how much detail they show.
double localContrast(const Bytes& pixels, int y0, int y1, int x0 = 0, int x1 = kDeferredPassMesaWidth - 1) {
    double total = 0.0;
    int windows = 0;
    for (int cy = y0 + 2; cy <= y1 - 2; cy += 5) {
        for (int cx = std::max(x0, 0) + 2; cx <= std::min(x1, kDeferredPassMesaWidth - 1) - 2; cx += 5) {
            double sum = 0.0, squares = 0.0;
            for (int y = cy - 2; y <= cy + 2; ++y) {
                for (int x = cx - 2; x <= cx + 2; ++x) {
                    const double v = luma(pixels, x, y);
                    sum += v;
                    squares += v * v;
                }
            }
            const double mean = sum / 25.0;
            total += std::sqrt(std::max(0.0, squares / 25.0 - mean * mean));
            ++windows;
        }
    }
    return windows ? total / windows : 0.0;
}

class DeferredPassMesaTest : public PassSceneMesaTest {
protected:
    DeferredPassMesaTest() : PassSceneMesaTest(kDeferredPassMesaWidth, kDeferredPassMesaHeight, "keld_deferred_pass_mesa") {}

    // The texture layout's fixture hides framebuffer fetch.
    virtual bool hidesFetch() const { return false; }

    void beforeGraphics() override {
        if (hidesFetch()) test::glTestContext()->hideExtensions({"GL_EXT_shader_framebuffer_fetch"});
        PassSceneMesaTest::beforeGraphics();
        // Deferred lighting is offered from a middling GPU on.
        Device::instance()->gpuPower = 10;
        installDeferredLightingPass();
    }
    void afterGraphics() override {
        IGraphics::setDeferredLightingPassCreator(nullptr);
        PassSceneMesaTest::afterGraphics();
        if (hidesFetch()) test::glTestContext()->hideExtensions({});
    }

    // A tint other than white makes a material blended, so a tinted
    // object is drawn after the lights, without writing depth; `opaque`
    // leaves every object white so all of them go through the G-buffer.
    void makeScene(bool opaque = false) {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->followScreenSize();
        layer->camera->setFarDistance(3000.0f);
        layer->camera->setPosition(0.0f, 60.0f, 0.0f);
        layer->camera->setRotation(12.0f, 0.0f, 0.0f);
        layer->camera->updateMatrices();
        app->set3DLayer(layer);
        IGraphics* graphics = graphicsInstance();
        graphics->setLinearFog(0x8899aa, 400.0f, 1800.0f);
        // As the program's boot-up: deferred lighting allowed, the options decide.
        graphics->setDeferredLightingAllowed(true);
        ASSERT_TRUE(graphics->isDeferredLightingSupported());
        graphics->setOptionValue("lighting", "0");
        graphics->applyOptions();
        attachLayerQueues(graphics->mainPass());

        // 40-unit checker squares (8 to a tile of the texture).
        auto* ground = new Box("box.png", Box::kUvTiled, false, 4000.0f, 10.0f, 4000.0f, 12.5f, 0.03125f, 12.5f);
        ground->setPosition(-2000.0f, -10.0f, -3900.0f);
        if (!opaque) ground->setColorHex(0xb0b0b0);
        auto* block = new Box("", Box::kUvTiled, false, kBlockEdge, kBlockEdge, kBlockEdge);
        block->setPosition(kBlockMin[0], kBlockMin[1], kBlockMin[2]);
        if (!opaque) block->setColorHex(0xa0a0a0);
        auto* sphere = new Sphere(48, 24, kSphereRadius);
        sphere->setPosition(kSphereCentre[0], kSphereCentre[1], kSphereCentre[2]);
        if (!opaque) sphere->setColorHex(0x9090c0);
        bright = new Sphere(24, 12, kBrightRadius);
        bright->setPosition(kBrightCentre[0], kBrightCentre[1], kBrightCentre[2]);
        for (Primitive* p : {static_cast<Primitive*>(ground), static_cast<Primitive*>(block),
                             static_cast<Primitive*>(sphere), static_cast<Primitive*>(bright)}) {
            // The sun is every object's main, per-pixel light.
            p->lightCategoryMask = 1;
            layer->addChild(p);
        }
        sun = new Light(Light::Directional);
        sun->direction[0] = 0.4f;
        sun->direction[1] = -0.8f;
        sun->direction[2] = -0.45f;
        sun->ambientStrength = 0.35f;
        sun->diffuseStrength = 0.45f;
        sun->specularStrength = 0.0f;
        layer->addLight(sun);
        // Warm, close to the bright sphere: it lifts it above the glow threshold.
        lamp = new Light(Light::Point);
        lamp->setPosition(kBrightCentre[0], kBrightCentre[1] + 8.0f, kBrightCentre[2] + 10.0f);
        lamp->setColor(255, 230, 200);
        lamp->ambientStrength = 0.0f;
        lamp->diffuseStrength = 1.0f;
        lamp->specularStrength = 0.0f;
        lamp->setFadeRange(5.0f, 40.0f);
        layer->addLight(lamp);
    }

    IGraphics& graphics() const { return *graphicsInstance(); }

    // Switches to the deferred pass with the game's effect values, depth of
    // field held off until a test starts it.
    RenderPassDeferredLighting* useDeferred(const char* ambientOcclusionSetting = "0") {
        graphics().setOptionValue("ambient_occlusion", ambientOcclusionSetting);
        graphics().setOptionValue("ssao", "0");
        graphics().setOptionValue("antialias_ss", "0");
        graphics().setOptionValue("lighting", "1");
        graphics().applyOptions();
        RenderPassDeferredLighting* pass = RenderPassDeferredLighting::instance();
        if (!pass || graphics().deferredLightingPass() != pass) return nullptr;
        applyDeferredBootValues(*pass);
        pass->setDepthOfField(kFocusNear, kFocusFar, 1.0f);
        pass->disableBloom();
        return pass;
    }

    Bytes drawFrame(const std::string& name) {
        graphics().applyOptions();
        // The first frame after a change settles targets and shader keys; the
        // second is the one read.
        app->runFrame();
        app->runFrame();
        Bytes pixels = readScreen(kDeferredPassMesaWidth, kDeferredPassMesaHeight);
        test::writeReadBackPng(pixels, kDeferredPassMesaWidth, kDeferredPassMesaHeight,
                               freshTestArtifact("deferred_pass_" + std::string(hidesFetch() ? "textures_" : "fetch_") +
                                                 name + ".png"));
        return pixels;
    }

    Camera::Pixel pixelOf(float x, float y, float z) const { return layer->camera->worldToScreenPixels(x, y, z); }

    void forwardAndDeferredAgree();
    void lampLightsTheBrightSphere();
    void supersamplingAgrees();
    void occlusionDarkensTheCorner();
    void depthOfFieldKeepsTheFocusRangeSharp();
    void bloomBrightensAroundTheBrightSphereOnly(const std::string& prefix);

    // Owned by the application's layer.
    Layer3D* layer = nullptr;
    Sphere* bright = nullptr;
    Light* sun = nullptr;
    Light* lamp = nullptr;
};

class DeferredPassTextureLayoutMesaTest : public DeferredPassMesaTest {
protected:
    bool hidesFetch() const override { return true; }
};

void DeferredPassMesaTest::forwardAndDeferredAgree() {
    const Bytes forward = drawFrame("forward");
    // The packed G-buffer comes with the fetch layout and the occlusion setting.
    for (const char* setting : {"0", "1"}) {
        SCOPED_TRACE(::testing::Message() << "ambient_occlusion " << setting);
        RenderPassDeferredLighting* pass = useDeferred(setting);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->framebufferFetch(), !hidesFetch());
        EXPECT_EQ(pass->usesPackedGBuffer(), !hidesFetch() && setting[0] == '1');
        const Bytes deferred = drawFrame(std::string("deferred_setting") + setting);
        EXPECT_GE(psnr(forward, deferred), kMinPsnr);
    }
    graphics().setOptionValue("lighting", "0");
    graphics().applyOptions();
}

void DeferredPassMesaTest::lampLightsTheBrightSphere() {
    RenderPassDeferredLighting* pass = useDeferred();
    ASSERT_NE(pass, nullptr);
    const Bytes both = drawFrame("sun_and_lamp");
    lamp->turnOff();
    const Bytes sunOnly = drawFrame("sun_only");
    lamp->turnOn();
    const Camera::Pixel lit = pixelOf(kBrightCentre[0], kBrightCentre[1], kBrightCentre[2]);
    EXPECT_GE(brightest(both, lit.x, lit.y, 3) - brightest(sunOnly, lit.x, lit.y, 3), 40)
        << "at " << lit.x << ", " << lit.y;
    // A light that gives nothing leaves what the sun lit as it was.
    lamp->diffuseStrength = 0.0f;
    const Bytes dark = drawFrame("dark_lamp");
    lamp->diffuseStrength = 1.0f;
    EXPECT_GE(psnr(sunOnly, dark), 50.0);
}

void DeferredPassMesaTest::supersamplingAgrees() {
    RenderPassDeferredLighting* pass = useDeferred();
    ASSERT_NE(pass, nullptr);
    const Bytes plain = drawFrame("plain");
    graphics().setOptionValue("antialias_ss", "1");
    const Bytes supersampled = drawFrame("supersampled");
    EXPECT_TRUE(pass->supersampling);
    EXPECT_GE(psnr(plain, supersampled), kMinPsnr);
    EXPECT_LT(psnr(plain, supersampled), 99.0) << "supersampling smooths the edges";
    graphics().setOptionValue("antialias_ss", "0");
}

void DeferredPassMesaTest::occlusionDarkensTheCorner() {
    RenderPassDeferredLighting* pass = useDeferred();
    ASSERT_NE(pass, nullptr);
    // Full size: the occlusion draws use their own render-state words.
    graphics().setOptionValue("ssao_downscale", "1.0");
    // Stronger than the game's values, whose distance falloff suits its
    // larger scenes.
    pass->setAmbientOcclusionShading(6.0f, 0.02f, 0.1f);
    const Bytes off = drawFrame("occlusion_off");
    graphics().setOptionValue("ssao", "1");
    const Bytes on = drawFrame("occlusion_on");
    EXPECT_TRUE(pass->ambientOcclusion);
    // Just in front of the block's foot, half-way along it.
    const Camera::Pixel corner = pixelOf(kBlockMin[0] + kBlockEdge / 2, 0.0f, kBlockMin[2] + kBlockEdge + 2.0f);
    const double darkening = meanLuma(off, corner.x, corner.y, 1) - meanLuma(on, corner.x, corner.y, 1);
    EXPECT_GE(darkening, 0.1 * 255) << "at " << corner.x << ", " << corner.y;
    // Where the sphere meets the ground, seen below its front.
    const Camera::Pixel foot = pixelOf(kSphereCentre[0], 0.0f, kSphereCentre[2] + kSphereRadius * 0.5f);
    EXPECT_GE(meanLuma(off, foot.x, foot.y, 1) - meanLuma(on, foot.x, foot.y, 1), 0.05 * 255)
        << "at " << foot.x << ", " << foot.y;
    // Open ground, near and far from everything, well inside the frame.
    const float openGround[2][2] = {{-55.0f, -110.0f}, {90.0f, -400.0f}};
    for (const auto& at : openGround) {
        const Camera::Pixel open = pixelOf(at[0], 0.0f, at[1]);
        ASSERT_TRUE(open.x >= 8 && open.x < kDeferredPassMesaWidth - 8 && open.y >= 8 && open.y < kDeferredPassMesaHeight - 8)
            << open.x << ", " << open.y;
        EXPECT_NEAR(meanLuma(on, open.x, open.y, 1), meanLuma(off, open.x, open.y, 1), 3.0)
            << "open ground at " << open.x << ", " << open.y;
    }
    graphics().setOptionValue("ssao", "0");
}

void DeferredPassMesaTest::depthOfFieldKeepsTheFocusRangeSharp() {
    RenderPassDeferredLighting* pass = useDeferred();
    ASSERT_NE(pass, nullptr);
    const Bytes sharp = drawFrame("opaque_focus_off");
    pass->setDepthOfField(kFocusNear, kFocusFar, kBlurRadius);
    const Bytes blurred = drawFrame("opaque_focus_on");
    ASSERT_TRUE(pass->depthOfFieldActive());
    // Beyond the range: the ground from 800 to 2500 units out. Inside it:
    // the ground 100 to 150 units out, below the objects.
    const int farTop = pixelOf(0.0f, 0.0f, -2500.0f).y, farBottom = pixelOf(0.0f, 0.0f, -800.0f).y;
    const int nearTop = pixelOf(0.0f, 0.0f, -150.0f).y, nearBottom = pixelOf(0.0f, 0.0f, -100.0f).y;
    ASSERT_GT(farTop - farBottom, 4);
    ASSERT_GT(nearTop - nearBottom, 4);
    ASSERT_GE(nearBottom, 0);
    const double farSharp = localContrast(sharp, farBottom, farTop);
    const double nearSharp = localContrast(sharp, nearBottom, nearTop);
    EXPECT_GT(farSharp, 3.0) << "the far checker shows";
    EXPECT_GT(nearSharp, 3.0) << "the near checker shows";
    EXPECT_LE(localContrast(blurred, farBottom, farTop), farSharp / 2);
    EXPECT_NEAR(localContrast(blurred, nearBottom, nearTop), nearSharp, nearSharp * 0.1) << "in focus";
    // The blur starts at the near focus distance and grows with depth:
    // the ground from 180 to 290 units out is still sharp, from 450 to 700
    // already well blurred.
    const int startTop = pixelOf(0.0f, 0.0f, -290.0f).y, startBottom = pixelOf(0.0f, 0.0f, -180.0f).y;
    const int midTop = pixelOf(0.0f, 0.0f, -700.0f).y, midBottom = pixelOf(0.0f, 0.0f, -450.0f).y;
    ASSERT_GT(startTop - startBottom, 4);
    ASSERT_GT(midTop - midBottom, 4);
    const double startSharp = localContrast(sharp, startBottom, startTop);
    EXPECT_NEAR(localContrast(blurred, startBottom, startTop), startSharp, startSharp * 0.1) << "before the blur starts";
    EXPECT_LE(localContrast(blurred, midBottom, midTop), localContrast(sharp, midBottom, midTop) * 0.75);
    // The block's front face, inside the range, only its own columns: beside
    // it the same rows show ground beyond the range.
    const Camera::Pixel blockTopLeft = pixelOf(kBlockMin[0], kBlockEdge, kBlockMin[2] + kBlockEdge);
    const Camera::Pixel blockBottomRight = pixelOf(kBlockMin[0] + kBlockEdge, 0.0f, kBlockMin[2] + kBlockEdge);
    ASSERT_GT(blockTopLeft.y - blockBottomRight.y, 10);
    const auto blockContrast = [&](const Bytes& frame) {
        return localContrast(frame, blockBottomRight.y, blockTopLeft.y, blockTopLeft.x, blockBottomRight.x);
    };
    EXPECT_NEAR(blockContrast(blurred), blockContrast(sharp), blockContrast(sharp) * 0.1) << "the block in focus";
    pass->setDepthOfField(kFocusNear, kFocusFar, 1.0f);
    EXPECT_FALSE(pass->depthOfFieldActive());
}

void DeferredPassMesaTest::bloomBrightensAroundTheBrightSphereOnly(const std::string& prefix) {
    RenderPassDeferredLighting* pass = useDeferred();
    ASSERT_NE(pass, nullptr);
    const Bytes plain = drawFrame(prefix + "bloom_off");
    pass->enableBloom();
    const Bytes glowing = drawFrame(prefix + "bloom_on");
    // The ground just beside the bright sphere, left and right of it.
    for (const float dx : {-2.0f, 2.0f}) {
        const Camera::Pixel side = pixelOf(kBrightCentre[0] + dx * kBrightRadius, 0.0f, kBrightCentre[2]);
        const double gain = meanLuma(glowing, side.x, side.y, 1) - meanLuma(plain, side.x, side.y, 1);
        EXPECT_GE(gain, 3.0) << "beside the sphere at " << side.x << ", " << side.y;
    }
    // Away from it: the ground on the right, the block, the sky.
    const Camera::Pixel away[] = {pixelOf(110.0f, 0.0f, -450.0f),
                                  pixelOf(kBlockMin[0] + kBlockEdge / 2, kBlockEdge / 2, kBlockMin[2] + kBlockEdge),
                                  {kDeferredPassMesaWidth / 2, kDeferredPassMesaHeight - 4}};
    for (const Camera::Pixel& at : away) {
        ASSERT_TRUE(at.x >= 4 && at.x < kDeferredPassMesaWidth - 4 && at.y >= 4 && at.y < kDeferredPassMesaHeight - 3) << at.x << ", " << at.y;
        EXPECT_NEAR(meanLuma(glowing, at.x, at.y, 2), meanLuma(plain, at.x, at.y, 2), 2.0)
            << "away at " << at.x << ", " << at.y;
    }
    pass->disableBloom();
}

INSTANTIATE_TEST_SUITE_P(Versions, DeferredPassMesaTest, ::testing::Values(30), versionName);
INSTANTIATE_TEST_SUITE_P(Versions, DeferredPassTextureLayoutMesaTest, ::testing::Values(30), versionName);

TEST_P(DeferredPassMesaTest, ForwardAndDeferredFramesAgree) {
    makeScene();
    forwardAndDeferredAgree();
}

TEST_P(DeferredPassTextureLayoutMesaTest, ForwardAndDeferredFramesAgree) {
    makeScene();
    forwardAndDeferredAgree();
}

TEST_P(DeferredPassMesaTest, ThePointLightLightsTheBrightSphere) {
    makeScene();
    lampLightsTheBrightSphere();
}

TEST_P(DeferredPassTextureLayoutMesaTest, ThePointLightLightsTheBrightSphere) {
    makeScene();
    lampLightsTheBrightSphere();
}

TEST_P(DeferredPassMesaTest, SupersampledFrameAgreesWithThePlainOne) {
    makeScene();
    supersamplingAgrees();
}

TEST_P(DeferredPassTextureLayoutMesaTest, SupersampledFrameAgreesWithThePlainOne) {
    makeScene();
    supersamplingAgrees();
}

// Untinted: a tinted material blends, so it is drawn after the lights and
// takes no part in the occlusion.
TEST_P(DeferredPassMesaTest, AmbientOcclusionDarkensTheCornerOnly) {
    makeScene(true);
    occlusionDarkensTheCorner();
}

TEST_P(DeferredPassTextureLayoutMesaTest, AmbientOcclusionDarkensTheCornerOnly) {
    makeScene(true);
    occlusionDarkensTheCorner();
}

// Untinted objects all go through the G-buffer and write depth (a tinted,
// blended one writes none, so depth of field would see the far plane).
TEST_P(DeferredPassMesaTest, DepthOfFieldKeepsTheFocusRangeSharp) {
    makeScene(true);
    depthOfFieldKeepsTheFocusRangeSharp();
}

TEST_P(DeferredPassTextureLayoutMesaTest, DepthOfFieldKeepsTheFocusRangeSharp) {
    makeScene(true);
    depthOfFieldKeepsTheFocusRangeSharp();
}

// The lamp lifts the bright sphere and the ground below it above the glow
// threshold; nothing else is that bright.
TEST_P(DeferredPassMesaTest, BloomBrightensAroundTheBrightSphereOnly) {
    makeScene(true);
    bloomBrightensAroundTheBrightSphereOnly("");
}

// The tinted objects blend: drawn over the lit image after the lights, they
// must leave its glow share alone, or the whole frame glows.
TEST_P(DeferredPassMesaTest, BlendedObjectsDoNotGlow) {
    makeScene();
    bloomBrightensAroundTheBrightSphereOnly("tinted_");
}

}  // namespace
}  // namespace keld::testing
