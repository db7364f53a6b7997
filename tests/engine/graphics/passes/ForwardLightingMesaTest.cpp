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
#include "engine/files/BundleIndex.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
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
        setDeviceScreenSize(kWidth, kHeight, true);
        setPendingScreenSize(kWidth, kHeight);
        setForceScreenResize(true);
        commitScreenSize();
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

}  // namespace
}  // namespace keld::testing
