// The GL view: the drawable's dimensions, the size hand-over between the
// main thread and a waiting game thread (served, cancelled by a suspend or a
// quit), and on Mesa's headless context the start-up before the interfaces
// are initialised and the first picture read back byte for byte, at
// recorded versions 30 and 20, with the screenshot's rows top first.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/ImageContainer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/core/os/FrameClock.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/TestPatternPass.h"

namespace keld::linux_platform {
namespace {

TEST(GlViewDims, PointsAreTruncatedThenScaled) {
    struct Case {
        ViewMeasure measure;
        int32_t width, height;
    };
    const Case cases[] = {
        {{375.5, 812.0, 3.0}, 1125, 2436},
        {{1280.0, 720.0, 1.0}, 1280, 720},
        {{100.9, 50.2, 2.5}, 250, 125},
        {{101.0, 33.0, 1.5}, 151, 49},  // 151.5 and 49.5 truncated
        {{0.7, 10.0, 2.0}, 0, 20},
    };
    for (const Case& c : cases) {
        const uint64_t dims = packViewDims(c.measure);
        EXPECT_EQ(dimsWidth(dims), c.width) << c.measure.widthPoints;
        EXPECT_EQ(dimsHeight(dims), c.height) << c.measure.heightPoints;
        EXPECT_EQ(uint32_t(dims), uint32_t(c.width)) << "the width is in the low 32 bits";
    }
}

// --- The size hand-over ------------------------------------------------------

int& resizes() {
    static int count = 0;
    return count;
}
void countResize() { ++resizes(); }

class HandshakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetScreenMetrics();
        GlobalEvents::addEventListener(GlobalEvents::SCREEN_RESIZED, FunctionFunctor<void>(&countResize));
        // The view's start-up commits the first size at once.
        setPendingScreenSize(640, 480);
        applyPendingScreenSize(false);
        setViewInitialised(true);
        resizes() = 0;
    }
    void TearDown() override {
        if (gameThread.joinable()) gameThread.join();
        GlobalEvents::removeEventListener(GlobalEvents::SCREEN_RESIZED, FunctionFunctor<void>(&countResize));
        resetScreenMetrics();
    }

    // The game thread's per-frame commit, waiting on the hand-over.
    void startGameFrame() {
        done = false;
        gameThread = std::thread([this] {
            applyPendingScreenSize(false);
            done = true;
        });
        while (!screenSizeHandshake().isWaiting() && !done) std::this_thread::yield();
    }

    std::thread gameThread;
    std::atomic<bool> done{false};
};

TEST_F(HandshakeTest, ServedHandOverCommitsOncePerRealChange) {
    GlView::publishSize(800, 600);
    startGameFrame();
    ASSERT_TRUE(screenSizeHandshake().isWaiting());
    GlView::serveHandshake();
    gameThread.join();
    EXPECT_EQ(screenSize().width, 800);
    EXPECT_EQ(resizes(), 1);
    EXPECT_FALSE(platformSizeChangePending());

    // The same size again: nothing to hand over, nothing dispatched.
    GlView::publishSize(800, 600);
    EXPECT_FALSE(applyPendingScreenSize(false));
    EXPECT_EQ(resizes(), 1);
}

TEST_F(HandshakeTest, ASuspendOrAQuitFreesTheWaitingGameThread) {
    for (const char* cause : {"suspend", "quit"}) {
        SCOPED_TRACE(cause);
        GlView::publishSize(1024, 768);
        startGameFrame();
        ASSERT_TRUE(screenSizeHandshake().isWaiting());
        if (std::string(cause) == "suspend") {
            GlView::cancelHandshake();
        } else {
            HeadlessPlugin plugin("", "");
            plugin.quitAndWait(0.5);
        }
        gameThread.join();
        EXPECT_TRUE(done);
        EXPECT_EQ(screenSize().width, 640) << "a cancelled hand-over commits nothing";
        EXPECT_EQ(resizes(), 0);
        EXPECT_FALSE(cancelScreenResize()) << "the commit cleared the flag";
        keld::testing::resetApplicationFrame();
    }
}

// --- Headless start-up and the first picture ---------------------------------

bool& renderedAtInterfaces() {
    static bool seen = false;
    return seen;
}
void onInterfaces() { renderedAtInterfaces() = graphicsInstance() != nullptr && viewInitialised(); }

constexpr int kGlViewWidth = 256;
constexpr int kGlViewHeight = 128;

// Every texel differs: r = x, g = y, b = x xor y; rows bottom first.
std::vector<uint8_t> distinctTexels() {
    std::vector<uint8_t> rgba(size_t(kGlViewWidth) * kGlViewHeight * 4);
    for (int y = 0; y < kGlViewHeight; ++y) {
        for (int x = 0; x < kGlViewWidth; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kGlViewWidth + x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = 255;
        }
    }
    return rgba;
}

// The screenshot holds the test texels. The decoder keeps rows bottom
// first, so its last row is the PNG's top row: the last row uploaded (the
// picture's top).
void expectScreenshotOfTexels(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const DecodedImage image = decodePngImage(png.data(), int64_t(png.size()));
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(image.imageWidth, kGlViewWidth);
    ASSERT_EQ(image.imageHeight, kGlViewHeight);
    const std::vector<uint8_t> texels = distinctTexels();
    std::vector<int> rows;
    for (int row = 0; row < kGlViewHeight; row += 9) rows.push_back(row);
    rows.push_back(kGlViewHeight - 1);
    for (int row : rows)
        for (int x = 0; x < kGlViewWidth; x += 7) {
            const uint8_t* decoded =
                &image.pixels[(size_t(row) * size_t(image.paddedWidth) + x) * size_t(image.bytesPerPixel)];
            const uint8_t* texel = &texels[(size_t(row) * kGlViewWidth + x) * 4];
            ASSERT_TRUE(decoded[0] == texel[0] && decoded[1] == texel[1] && decoded[2] == texel[2])
                << "row " << row << " x " << x;
        }
}

struct PatternApplication : KeldApplication {
    PatternApplication() : pass(TestPatternPass::install()) {
        if (pass) pass->setPixels(distinctTexels(), kGlViewWidth, kGlViewHeight);
    }
    ~PatternApplication() override { TestPatternPass::uninstall(pass); }
    std::unique_ptr<TestPatternPass> pass;
};

struct PatternBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return new PatternApplication(); }
};

class HeadlessViewTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        if (!HeadlessEglContext::get()) GTEST_SKIP() << HeadlessEglContext::failure();
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
        GlobalEvents::addEventListener(GlobalEvents::INITIALIZE_INTERFACES, FunctionFunctor<void>(&onInterfaces));
    }
    void TearDown() override {
        GlobalEvents::removeEventListener(GlobalEvents::INITIALIZE_INTERFACES, FunctionFunctor<void>(&onInterfaces));
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
    }
    PatternBootUp bootUp;
    keld::testing::TemporaryFolder folder;
};

using WindowViewTest = HeadlessViewTest;

TEST_P(HeadlessViewTest, TheFirstPictureReadsBackAsUploaded) {
    const std::string screenshot = folder.text() + "shot.png";
    {
        HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kGlViewWidth, kGlViewHeight);
        plugin.setRecordedVersion(GetParam());
        plugin.setScreenshotPath(screenshot);
        renderedAtInterfaces() = false;
        ASSERT_TRUE(plugin.startStepMode());
        EXPECT_TRUE(renderedAtInterfaces()) << "the renderer and the view exist before the interfaces start";
        EXPECT_EQ(graphicsApiVersion(), GetParam());
        EXPECT_EQ(screenSize().width, kGlViewWidth);
        EXPECT_EQ(screenSize().height, kGlViewHeight);
        plugin.step(3);
        std::vector<uint8_t> read;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(GlView::readScreen(read, width, height));
        EXPECT_EQ(width, kGlViewWidth);
        EXPECT_EQ(height, kGlViewHeight);
        EXPECT_TRUE(read == distinctTexels()) << "the screen framebuffer holds the texture texel for texel";
        plugin.stopStepMode();
    }
    EXPECT_EQ(graphicsInstance(), nullptr) << "the application's end stops the renderer";

    expectScreenshotOfTexels(screenshot);
}

INSTANTIATE_TEST_SUITE_P(Versions, HeadlessViewTest, ::testing::Values(30, 20));

// The window's renderer draws the same picture (SDL's offscreen driver
// renders through EGL without a display).
TEST_F(WindowViewTest, TheWindowDrawsTheFirstPicture) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !driver) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setFrameRate(0.0f);
    // Unpaced: the saved frame-rate option applies when the renderer starts.
    std::filesystem::create_directories(folder.text() + "documents");
    std::ofstream(folder.text() + "documents/bootup_graphics_prefs.dat") << "fps|2\n";
    const std::string screenshot = folder.text() + "window.png";
    int presented = 0;
    {
        DesktopPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
        plugin.setRendererEnabled(true);
        plugin.setFirstSize(kGlViewWidth, kGlViewHeight);
        plugin.setScreenshotPath(screenshot);
        if (!plugin.openWindow()) {
            if (!driver) ::unsetenv("SDL_VIDEODRIVER");
            GTEST_SKIP() << "no video driver or OpenGL ES context here";
        }
        plugin.setFrameLimit(3);
        EXPECT_EQ(plugin.runMainLoop(), 0);
        presented = plugin.presentedFrames();
        plugin.closeWindow();
    }
    if (!driver) ::unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(presented, 3);
    expectScreenshotOfTexels(screenshot);
}

// A program that reopens its view: a run on a game thread of its own ends,
// and a later view in the same process still gets the context and draws.
using ReopenedViewTest = HeadlessViewTest;

TEST_F(ReopenedViewTest, AViewOpensAgainAfterAThreadedRunEnded) {
    // As in the program, whose main thread draws nothing: the game thread
    // takes the context.
    HeadlessEglContext::get()->releaseCurrent();
    {
        HeadlessPlugin first(KELD_TEST_BUNDLE_DIR, folder.text() + "first");
        first.setRendererEnabled(true);
        first.setDrawableSize(kGlViewWidth, kGlViewHeight);
        first.setFrameLimit(2);
        ASSERT_EQ(first.runMainLoop(), 0);
        EXPECT_GT(first.presentedFrames(), 0) << "the first view drew";
    }
    keld::testing::resetApplicationFrame();
    resetGraphicsContext();
    KeldApplication::setBootUpInterface(&bootUp);
    HeadlessPlugin second(KELD_TEST_BUNDLE_DIR, folder.text() + "second");
    second.setRendererEnabled(true);
    second.setDrawableSize(kGlViewWidth, kGlViewHeight);
    ASSERT_TRUE(second.startStepMode());
    ASSERT_NE(second.view(), nullptr) << "the context is free for the second view";
    second.step(2);
    std::vector<uint8_t> read;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GlView::readScreen(read, width, height));
    EXPECT_TRUE(read == distinctTexels());
    second.stopStepMode();
}

// Each view's renderer takes the graphics options saved in its own
// documents folder, not those an earlier view read from another.
TEST_F(ReopenedViewTest, EachViewReadsTheGraphicsPrefsOfItsOwnDocuments) {
    const struct {
        const char* folder;
        const char* fps;
        float rate;
    } runs[] = {{"sixty", "1", 60.0f}, {"unpaced", "2", 0.0f}, {"thirty", "0", 30.0f}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.folder);
        const std::string documents = folder.text() + run.folder;
        std::filesystem::create_directories(documents);
        std::ofstream(documents + "/bootup_graphics_prefs.dat") << "fps|" << run.fps << "\n";
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
        KeldApplication::setBootUpInterface(&bootUp);
        HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, documents);
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kGlViewWidth, kGlViewHeight);
        ASSERT_TRUE(plugin.startStepMode());
        EXPECT_EQ(frameRate(), run.rate);
        plugin.stopStepMode();
    }
}

}  // namespace
}  // namespace keld::linux_platform

namespace keld::linux_platform {
namespace {

// A resize covers the frames (the renderer's view-transition flag) until the
// game thread applied the new size, not for the renderer's whole 2 s.
using ResizeCoverTest = HeadlessViewTest;

TEST_F(ResizeCoverTest, TheCoverEndsOnceTheNewSizeIsApplied) {
    HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(kGlViewWidth, kGlViewHeight);
    ASSERT_TRUE(plugin.startStepMode());
    plugin.step();
    EXPECT_FALSE(viewTransitionInProgress());
    // Step mode's one thread cannot serve the surface hand-over a new size
    // waits for, so the frame sees the cover with the size already applied.
    setViewTransitionInProgress(true);
    plugin.step();
    EXPECT_FALSE(viewTransitionInProgress()) << "the cover ends at the frame that has the size";
    plugin.stopStepMode();
    setViewTransitionInProgress(false);
}

}  // namespace
}  // namespace keld::linux_platform
