// The forward-lighting pass on Mesa's OpenGL ES (recorded as version 30 and
// 20): its list-0 queue draws a white shape over the black clear with a
// program of the test's own, and the screen is read back after the pass.
// With multisampling the shape's diagonal edge is blended in the resolved
// picture (ES 3 only), without it every pixel is pure; bloom brightens the
// pixels just outside a bright square and leaves far ones alone. The
// pictures are written as PNG to the test temporary folder for a look.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/BootGraphicsPrefs.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ScreenshotController.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "engine/graphics/gl/GlTextureDrawing.h"
#include "engine/graphics/gl/objects/KdRenderableObject_Gl.h"
#include "support/GlTestSupport.h"

namespace keld::testing {
namespace {

constexpr int kWidth = 64, kHeight = 48;

// Draws with the test's own GL calls into whatever the pass bound.
struct DrawingQueue : RenderQueueOrderedBatch {
    std::function<void()> draw;
    DrawingQueue() : RenderQueueOrderedBatch("l3dOpaque", 0) { empty = 0; }
    // No records: nothing to batch.
    void prepare() override {}
    void fillBatchBuffers(GeometryFill&) override {}
    void prepareSingles() override {}
    void render(bool, bool) override {
        // The test draws from client memory: the default renderable (no
        // vertex array object) is made current.
        if (KdRenderableObject_Gl* plain = KdRenderableObject_Gl::defaultRenderable()) plain->makeCurrent();
        draw();
        // The test's GL calls went past the driver's buffer binding cache.
        GraphicsDriver_Gl::boundArrayBuffer = nullptr;
    }
};

class ForwardLightingMesaTest : public ::testing::TestWithParam<int>, protected test::GlTextureDrawing {
protected:
    using Bytes = std::vector<uint8_t>;

    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kWidth, kHeight);
        setGraphicsApi(kGraphicsApiOpenGlEs, GetParam());
        initGraphics(1, 9, 61);
        ASSERT_NE(GraphicsDriver_Gl::instance(), nullptr);
        ASSERT_TRUE(startDrawing(GraphicsDriver_Gl::instance()));
    }
    void TearDown() override {
        if (!driver) return;
        uninstall();
        stopDrawing();
        shutdownGraphics();
        resetGraphicsContext();
        resetScreenMetrics();
        // The prefs this run wrote, kept in memory without a documents folder.
        resetBootGraphicsPrefs();
        File::setResourceRoot("");
    }

    // A new pass, the renderer's main pass, whose list 0 draws `shape`.
    RenderPassForwardLighting& makePass(std::function<void()> shape) {
        uninstall();
        pass = std::make_unique<RenderPassForwardLighting>();
        queue.draw = std::move(shape);
        pass->addQueue(0, &queue);
        IGraphics& graphics = *graphicsInstance();
        graphics.passChain().replace(graphics.mainPass(), pass.get());
        graphics.setMainPass(pass.get());
        return *pass;
    }
    void uninstall() {
        if (!pass) return;
        graphicsInstance()->setMainPass(nullptr);
        graphicsInstance()->passChain().remove(pass.get());
        pass.reset();
    }

    // One frame of the renderer, the screen read back bottom row first.
    Bytes drawFrame() {
        GraphicsLockGuard hold;
        IGraphics& graphics = *graphicsInstance();
        graphics.beginFrame(1.0f / 60.0f);
        graphics.finalRender();
        graphics.afterFrame();
        auto* screen = static_cast<KdFramebuffer_Gl*>(driver->currentScreenFramebuffer());
        Bytes pixels(size_t(kWidth) * kHeight * 4, 0);
        driver->bindReadFramebuffer(screen->glName());
        gl().glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        driver->bindFramebuffer(0);
        graphics.endFrame();
        return pixels;
    }

    // The lower-right half of the target, cut by its diagonal.
    void whiteTriangle() {
        const float white[4] = {1, 1, 1, 1};
        driver->useProgram(solid);
        driver->disableBlending();
        gl().glUniform4fv(gl().glGetUniformLocation(solid, "colour"), 1, white);
        const GLfloat triangle[] = {-1, -1, 1, -1, 1, 1};
        gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
        const GLuint position = GLuint(gl().glGetAttribLocation(solid, "position"));
        gl().glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, triangle);
        gl().glEnableVertexAttribArray(position);
        gl().glDrawArrays(GL_TRIANGLES, 0, 3);
        gl().glDisableVertexAttribArray(position);
    }

    static int red(const Bytes& pixels, int x, int y) { return pixels[(size_t(y) * kWidth + size_t(x)) * 4]; }

    void writePicture(const Bytes& pixels, const std::string& name) const {
        keld::test::writeReadBackPng(pixels, kWidth, kHeight,
                                     ::testing::TempDir() + "forward_" + name + "_Es" + std::to_string(GetParam()) + ".png");
    }

    std::unique_ptr<RenderPassForwardLighting> pass;
    DrawingQueue queue;
};

std::string versionName(const ::testing::TestParamInfo<int>& info) { return "Es" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(Versions, ForwardLightingMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ForwardLightingMesaTest, MultisamplingBlendsAnEdgeOffItDoesNot) {
    auto blendedPixels = [&](bool multisampled) {
        makePass([this] { whiteTriangle(); });
        if (multisampled) pass->enableMultisampling();
        const Bytes pixels = drawFrame();
        writePicture(pixels, multisampled ? "multisampled" : "single");
        int count = 0, white = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                count += red(pixels, x, y) > 0 && red(pixels, x, y) < 255;
                white += red(pixels, x, y) == 255;
            }
        }
        EXPECT_GT(white, kWidth * kHeight / 3) << "the triangle reaches the screen";
        return count;
    };
    EXPECT_EQ(blendedPixels(false), 0) << "pure colours without multisampling";
    const int blended = blendedPixels(true);
    if (GetParam() >= 30) EXPECT_GE(blended, kWidth / 2) << "the diagonal's pixels are blended";
    else EXPECT_EQ(blended, 0) << "ES 2 draws without multisampling";
}

TEST_P(ForwardLightingMesaTest, BloomBrightensJustOutsideABrightObject) {
    if (!findShaderFile("Blur")) GTEST_SKIP() << "the bundle has no Blur shader source";
    // A white square of 16 x 16 pixels in the middle of the screen.
    const float white[4] = {1, 1, 1, 1};
    const float half[2] = {8.0f / kWidth * 2, 8.0f / kHeight * 2};
    auto frame = [&](bool bloom, bool multisampled, const char* name) {
        makePass([&] { drawSolid(white, -half[0], -half[1], half[0], half[1]); });
        if (bloom) pass->enableBloom();
        if (multisampled) pass->enableMultisampling();
        const Bytes pixels = drawFrame();
        writePicture(pixels, name);
        return pixels;
    };
    const Bytes plain = frame(false, false, "no_bloom");
    const int right = kWidth / 2 + 8;  // the first column right of the square
    EXPECT_EQ(red(plain, right + 1, kHeight / 2), 0);
    for (const bool multisampled : {false, true}) {
        const Bytes bloomed = frame(true, multisampled, multisampled ? "bloom_multisampled" : "bloom");
        EXPECT_GT(red(bloomed, right + 1, kHeight / 2), red(plain, right + 1, kHeight / 2) + 2)
            << "just outside the square; multisampled " << multisampled;
        for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
            EXPECT_NEAR(red(bloomed, x, y), red(plain, x, y), 2) << "far corner " << x << ", " << y;
        }
        EXPECT_NEAR(red(bloomed, kWidth / 2, kHeight / 2), 255, 2) << "the square itself";
    }
}

// A screenshot taken while the scene is multisampled (and bloomed) is read
// from the resolved picture: it shows the triangle as a plain frame does.
struct ShotCopy : ReferenceObject {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    void heard(Event* event) {
        auto* data = static_cast<DataEvent*>(event);
        width = data->getInt("width");
        height = data->getInt("height");
        const auto* p = static_cast<const uint8_t*>(data->getPointer("pixels"));
        pixels.assign(p, p + size_t(width) * size_t(height) * 3);
    }
};

TEST_P(ForwardLightingMesaTest, ACaptureWhileMultisamplingReadsTheResolvedScene) {
    ShotCopy copy;
    const SpecificFunctor<ShotCopy, Event*> listener(&copy, &ShotCopy::heard);
    graphicsEventDispatcher().addEventListener(ScreenshotController::EVENT_SCREENSHOT, listener);
    const bool blur = findShaderFile("Blur") != nullptr;
    const struct Row {
        const char* name;
        bool multisampled, bloom;
    } rows[] = {{"plain", false, false}, {"multisampled", true, false}, {"multisampled_bloom", true, true}};
    // The stage's shape: 480 x 320 layout units in 48 x 32 pixels.
    constexpr int kShotWidth = 48, kShotHeight = 32;
    for (const Row& row : rows) {
        if (row.bloom && !blur) continue;
        SCOPED_TRACE(row.name);
        copy = ShotCopy();
        makePass([this] { whiteTriangle(); });
        if (row.multisampled) pass->enableMultisampling();
        if (row.bloom) pass->enableBloom();
        graphicsInstance()->requestScreenshot(kShotWidth, kShotHeight, 0.0f, 0.0f, 480.0f, 320.0f);
        drawFrame();
        GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
        ASSERT_EQ(copy.width, kShotWidth) << "published";
        ASSERT_EQ(copy.pixels.size(), size_t(kShotWidth) * kShotHeight * 3);
        std::vector<uint8_t> rgba(size_t(kShotWidth) * kShotHeight * 4, 255);
        for (size_t i = 0; i < size_t(kShotWidth) * kShotHeight; ++i) {
            for (size_t c = 0; c < 3; ++c) rgba[i * 4 + c] = copy.pixels[i * 3 + c];
        }
        // Top row first: written upside down, as a read-back would be.
        std::vector<uint8_t> bottomUp(rgba.size());
        const size_t rowBytes = size_t(kShotWidth) * 4;
        for (int y = 0; y < kShotHeight; ++y) {
            std::copy_n(rgba.begin() + long(size_t(y) * rowBytes), rowBytes,
                        bottomUp.begin() + long(size_t(kShotHeight - 1 - y) * rowBytes));
        }
        keld::test::writeReadBackPng(bottomUp, kShotWidth, kShotHeight,
                                     ::testing::TempDir() + "capture_" + row.name + "_Es" +
                                         std::to_string(GetParam()) + ".png");
        auto at = [&](int x, int y) { return int(copy.pixels[(size_t(y) * kShotWidth + size_t(x)) * 3]); };
        // The triangle is the lower-right half; top-down rows.
        EXPECT_GE(at(kShotWidth - 3, kShotHeight - 3), 250) << "inside the triangle";
        EXPECT_LE(at(2, 2), 5) << "outside it";
        EXPECT_LE(at(3, kShotHeight - 10), 5) << "left of the diagonal, low";
        EXPECT_GE(at(kShotWidth - 3, 10), 250) << "right of the diagonal, high";
    }
    graphicsEventDispatcher().removeEventListener(ScreenshotController::EVENT_SCREENSHOT, listener);
}

}  // namespace
}  // namespace keld::testing
