// Clip rectangles and stencil masks of models, drawn by the renderer's own
// forward and deferred passes on Mesa and read back: a lit box model in a 3D
// layer whose camera shows z = 0 one unit per pixel, over a lit backdrop.
// - A clip rectangle keeps the box inside it (the pass's scissor) and the
//   backdrop everywhere else.
// - A stencil-only mask model (a small box, or the skinned tube in a pose)
//   keeps the box where the mask's records were drawn into the stencil.
// - Deferred: a mask drawn after the lights finds none of the stencil bits
//   their volumes marked.
// The pictures are written as PNG beside the other test pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/display/DisplayWalker.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"
#include "engine/scene/primitive/Box.h"
#include "engine/scene/primitive/PassSceneMesaSupport.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kWidth = 160, kHeight = 120;
using Bytes = std::vector<uint8_t>;

// A rectangle of pixels, bottom-left origin, ends exclusive.
struct Area {
    int left, bottom, right, top;
    bool contains(int x, int y) const { return x >= left && x < right && y >= bottom && y < top; }
};

class ModelClipMaskMesaTest : public PassSceneMesaTest {
protected:
    ModelClipMaskMesaTest() : PassSceneMesaTest(kWidth, kHeight, "keld_model_clip_mask") {}

    void beforeGraphics() override {
        PassSceneMesaTest::beforeGraphics();
        Device::instance()->gpuPower = 10;
        installDeferredLightingPass();
        // The renderer finds masks by id through the display list (the
        // model tests on the recording back end leave none installed).
        setDisplayObjectWalker(&displayListWalker());
        animation::resetAnimationSets();
        animation::loadAnimationSets();
    }
    void afterGraphics() override {
        animation::resetAnimationSets();
        IGraphics::setDeferredLightingPassCreator(nullptr);
        PassSceneMesaTest::afterGraphics();
    }

    // The backdrop (a wide flat box behind z = 0) and the box model in front
    // of it, both lit by a sun from the front.
    void makeScene() {
        createShaderTypes();
        app = new KeldApplication();
        layer = new Layer3D();
        layer->camera->setPortraitFieldOfView(false);
        layer->followScreenSize();
        app->set3DLayer(layer);
        IGraphics& graphics = *graphicsInstance();
        graphics.setDeferredLightingAllowed(true);
        backdrop = new Box("", Box::kUvTiled, false, 400.0f, 300.0f, 10.0f);
        backdrop->setPosition(-120.0f, -90.0f, -60.0f);
        layer->addChild(backdrop);
        box = new Model("box.rkm2");
        box->setPosition(80.0f, 60.0f, 0.0f);
        box->setScale(40.0f, 40.0f, 40.0f);
        layer->addChild(box);
        sun = new Light(Light::Directional);
        sun->direction[0] = 0.2f;
        sun->direction[1] = -0.3f;
        sun->direction[2] = -1.0f;
        sun->ambientStrength = 0.3f;
        // Grey light: the white backdrop (white, so it is drawn into the
        // G-buffer) stays below the saturation of what stands before it.
        sun->setColor(110, 110, 110);
        layer->addLight(sun);
    }

    // "0" forward, "1" deferred.
    Bytes drawFrame(const char* lighting, const std::string& name) {
        IGraphics& graphics = *graphicsInstance();
        graphics.setOptionValue("lighting", lighting);
        graphics.setOptionValue("ssao", "0");
        graphics.setOptionValue("antialias_ss", "0");
        graphics.setOptionValue("depth_of_field", "0");
        graphics.setOptionValue("effects_level", "0");
        graphics.applyOptions();
        EXPECT_EQ(lightingMode(), lighting[0] == '1' ? 1 : 0);
        app->runFrame();
        app->runFrame();
        Bytes pixels = readScreen(kWidth, kHeight);
        test::writeReadBackPng(pixels, kWidth, kHeight,
                               freshTestArtifact(std::string("model_clip_mask_") +
                                                 (lighting[0] == '1' ? "deferred_" : "forward_") + name + ".png"));
        return pixels;
    }

    static int difference(const Bytes& a, const Bytes& b, int x, int y) {
        const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
        return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
    }
    // The pixels where `shown` differs from `bare`: what an object covers.
    static std::vector<bool> coverage(const Bytes& shown, const Bytes& bare) {
        std::vector<bool> covered(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) covered[size_t(y) * kWidth + size_t(x)] = difference(shown, bare, x, y) > 24;
        return covered;
    }
    // True when every pixel within one pixel of (x, y) has the value.
    static bool around(const std::vector<bool>& covered, int x, int y, bool value) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
                if (covered[size_t(ny) * kWidth + size_t(nx)] != value) return false;
            }
        }
        return true;
    }
    // `clipped` shows `whole` where `keep` holds (a pixel away from its
    // edge) and `bare` where it does not; returns the pixels kept.
    int expectKept(const Bytes& clipped, const Bytes& whole, const Bytes& bare, const std::vector<bool>& keep,
                   const char* what) {
        int kept = 0, wrongInside = 0, wrongOutside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (around(keep, x, y, true)) {
                    ++kept;
                    wrongInside += difference(clipped, whole, x, y) > 24;
                } else if (around(keep, x, y, false)) {
                    wrongOutside += difference(clipped, bare, x, y) > 24;
                }
            }
        }
        EXPECT_EQ(wrongInside, 0) << what << ": pixels inside that lost the box";
        EXPECT_EQ(wrongOutside, 0) << what << ": pixels outside that show it";
        return kept;
    }
    // The frame with the object drawn in red (and so blended, after the
    // lights): its pixels stand out from anything else.
    Bytes shownInRed(DisplayObject* object, const char* lighting, const std::string& name) {
        object->setColorHex(0xff2020);
        Bytes shown = drawFrame(lighting, name + "_shown");
        object->setColorHex(0xffffff);
        return shown;
    }
    // A rectangle of pixels in the layout units clip rectangles take.
    void clipTo(DisplayObject* object, const Area& a) {
        const float sx = stageWidth() / float(kWidth), sy = stageHeight() / float(kHeight);
        object->setClipRect(float(a.left) * sx, float(a.bottom) * sy, float(a.right - a.left) * sx,
                            float(a.top - a.bottom) * sy);
    }

    Layer3D* layer = nullptr;
    Box* backdrop = nullptr;
    Model* box = nullptr;
    Light* sun = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, ModelClipMaskMesaTest, ::testing::Values(30), versionName);

TEST_P(ModelClipMaskMesaTest, AClipRectangleKeepsTheModelInsideIt) {
    makeScene();
    const Area area{60, 40, 100, 70};
    std::vector<bool> keep(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) keep[size_t(y) * kWidth + size_t(x)] = area.contains(x, y);
    for (const char* lighting : {"0", "1"}) {
        SCOPED_TRACE(lighting);
        const Bytes whole = drawFrame(lighting, "whole");
        box->hide();
        const Bytes bare = drawFrame(lighting, "bare");
        box->show();
        clipTo(box, area);
        const Bytes clipped = drawFrame(lighting, "clip_rectangle");
        box->setClipEnabled(false);
        EXPECT_EQ(expectKept(clipped, whole, bare, keep, "clip rectangle"), 38 * 28);
        // The box covers the rectangle: the test sees it kept.
        const std::vector<bool> boxPixels = coverage(whole, bare);
        for (int y = area.bottom; y < area.top; ++y)
            for (int x = area.left; x < area.right; ++x) ASSERT_TRUE(boxPixels[size_t(y) * kWidth + size_t(x)]);
    }
}

TEST_P(ModelClipMaskMesaTest, AStencilMaskModelKeepsTheModelWhereItsRecordsWereDrawn) {
    makeScene();
    // A small box in front, and the skinned tube bent in its walk.
    Model* small = new Model("box.rkm2");
    small->setPosition(105.0f, 75.0f, 20.0f);
    small->setScale(12.0f, 12.0f, 12.0f);
    small->setRotation(0.0f, 0.0f, 30.0f);
    Model* tube = new Model("tube.rkm2");
    ASSERT_TRUE(tube->isSkinned());
    tube->setPosition(60.0f, 25.0f, 20.0f);
    tube->setScale(30.0f, 30.0f, 30.0f);
    tube->playbackSpeed = 0.0f;
    tube->playAnimation("walk", 0.25f);
    for (Model* mask : {small, tube}) {
        layer->addChild(mask);
        mask->hide();
    }
    for (const char* lighting : {"0", "1"}) {
        SCOPED_TRACE(lighting);
        const Bytes whole = drawFrame(lighting, "whole");
        box->hide();
        const Bytes bare = drawFrame(lighting, "bare");
        for (Model* mask : {small, tube}) {
            const std::string name = mask == small ? "small_box" : "tube";
            SCOPED_TRACE(name);
            mask->show();
            const std::vector<bool> silhouette = coverage(shownInRed(mask, lighting, name), bare);
            // Stencil-only: the mask itself is not drawn; the box shows
            // only where the mask was drawn into the stencil.
            box->show();
            box->setMask(mask, 1, 0);
            const Bytes masked = drawFrame(lighting, name + "_masked");
            EXPECT_GT(expectKept(masked, whole, bare, silhouette, name.c_str()), 150);
            box->removeMask();
            mask->setMaskMode(false, false, false, false);
            mask->hide();
            box->hide();
        }
        box->show();
    }
}

// Deferred lighting: a tinted box is blended, so it is drawn after the lights,
// masked by a small box. A point light lights the backdrop elsewhere behind
// the box: the stencil bit its volume marked is clear again by the time the
// mask takes a bit, so the box shows only inside the mask.
TEST_P(ModelClipMaskMesaTest, AMaskDrawnAfterTheLightsFindsNoLightsStencilBit) {
    makeScene();
    box->setColorHex(0xc0c0ff);
    auto* lamp = new Light(Light::Point);
    lamp->setPosition(50.0f, 45.0f, -35.0f);
    lamp->setColor(255, 200, 150);
    lamp->setFadeRange(10.0f, 40.0f);
    lamp->ambientStrength = 0.0f;
    lamp->diffuseStrength = 1.0f;
    layer->addLight(lamp);
    lamp->turnOn();
    Model* small = new Model("box.rkm2");
    small->setPosition(105.0f, 75.0f, 20.0f);
    small->setScale(12.0f, 12.0f, 12.0f);
    layer->addChild(small);
    const Bytes whole = drawFrame("1", "tinted_whole");
    box->hide();
    small->hide();
    const Bytes bare = drawFrame("1", "tinted_bare");
    small->show();
    const std::vector<bool> silhouette = coverage(shownInRed(small, "1", "small_box"), bare);
    // The lamp lights the backdrop where the box stands.
    const Camera::Pixel lit = layer->camera->worldToScreenPixels(50.0f, 45.0f, -50.0f);
    lamp->turnOff();
    const Bytes dark = drawFrame("1", "tinted_lamp_off");
    lamp->turnOn();
    EXPECT_GT(difference(bare, dark, lit.x, lit.y), 30) << "the lamp lights the backdrop behind the box";
    box->show();
    box->setMask(small, 1, 0);
    const Bytes masked = drawFrame("1", "tinted_masked");
    EXPECT_GT(expectKept(masked, whole, bare, silhouette, "after the lights"), 150);
}

}  // namespace
}  // namespace keld::testing
