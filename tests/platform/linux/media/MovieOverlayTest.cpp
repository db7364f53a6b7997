// The movie drawn over the game, headless on Mesa in step mode: red at 0.2 s
// and blue at 0.7 s across a 2:1 screen (aspect fill covers the background),
// kept as PNGs in the build tree (test-artifacts/movie_overlay_*.png); the
// overlay taking a press; and where each scaling mode puts the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/TopLayerTestApplication.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/files/PngCodec.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/input/KeyNames.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/windows/TopLayer.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/media/Movie.h"
#include "platform/linux/media/MovieOverlay.h"
#include "support/TestArtifacts.h"
#include "support/TestMovie.h"

namespace keld::linux_platform {
namespace {

constexpr int kScreenWidth = 200;
constexpr int kScreenHeight = 100;

TEST(MovieBox, EachScalingModePlacesThePicture) {
    struct Row {
        int mode;
        MovieBox box;
    };
    // A 4:3 picture on a 2:1 stage.
    const Row rows[] = {
        {0, {68.0f, 26.0f, 64.0f, 48.0f}},
        {1, {33.333336f, 0.0f, 133.33333f, 100.0f}},
        {2, {0.0f, -25.0f, 200.0f, 150.0f}},
        {3, {0.0f, 0.0f, 200.0f, 100.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const MovieBox box = movieBoxFor(row.mode, 64.0f, 48.0f, 200.0f, 100.0f);
        EXPECT_NEAR(box.x, row.box.x, 1e-3);
        EXPECT_NEAR(box.y, row.box.y, 1e-3);
        EXPECT_NEAR(box.width, row.box.width, 1e-3);
        EXPECT_NEAR(box.height, row.box.height, 1e-3);
    }
    EXPECT_EQ(movieBoxFor(2, 0.0f, 48.0f, 200.0f, 100.0f).width, 0.0f);
}

class MovieOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (!HeadlessEglContext::get()) GTEST_SKIP() << HeadlessEglContext::failure();
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
        std::filesystem::create_directories(folder.path);
        movie = folder.text() + "movie.mkv";
        ASSERT_TRUE(testing::writeTestMovie(movie));
    }
    void TearDown() override {
        movieBackgroundColor[1] = 0;
        movieScalingMode = 2;
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
        // The movie's suspension of the game's sound ended with it.
        EXPECT_EQ(SoundManager::suspendCount.load(), 0);
    }
    // One frame once the decoder has caught up.
    void step(HeadlessPlugin& plugin) {
        for (int wait = 0; wait < 2000 && !movieDecoderIdle(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        plugin.step(1);
    }
    std::vector<uint8_t> screenAt(HeadlessPlugin& plugin, double seconds, const char* artifact) {
        while (plugin.stepClock()->steadySeconds() < playStart + seconds) step(plugin);
        std::vector<uint8_t> rgba;
        int32_t width = 0, height = 0;
        EXPECT_TRUE(GlView::readScreen(rgba, width, height));
        EXPECT_EQ(width, kScreenWidth);
        EXPECT_EQ(height, kScreenHeight);
        // Rows come bottom first; the PNG wants them top first.
        std::vector<uint8_t> flipped(rgba.size());
        const size_t row = size_t(kScreenWidth) * 4;
        for (int y = 0; y < kScreenHeight; ++y)
            std::copy_n(&rgba[size_t(y) * row], row, &flipped[size_t(kScreenHeight - 1 - y) * row]);
        writePngFile(keld::testing::freshTestArtifact(artifact), flipped.data(), kScreenWidth, kScreenHeight);
        return rgba;
    }
    void expectColour(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const uint8_t* p = &rgba[(size_t(y) * kScreenWidth + size_t(x)) * 4];
        EXPECT_NEAR(p[0], r, 8);
        EXPECT_NEAR(p[1], g, 8);
        EXPECT_NEAR(p[2], b, 8);
    }

    TopLayerBootUp bootUp;
    keld::testing::TemporaryFolder folder;
    std::string movie;
    double playStart = 0.0;
};

TEST_F(MovieOverlayTest, RedThenBlueFillTheScreenOverTheGame) {
    HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(plugin.startStepMode());
    // Green would show wherever the picture does not cover.
    movieBackgroundColor[1] = 255;
    requestMovie(movie, true, 0.1f);
    for (int i = 0; i < 20 && !isMoviePlaying(); ++i) step(plugin);
    ASSERT_TRUE(isMoviePlaying());
    playStart = plugin.stepClock()->steadySeconds();
    ASSERT_NE(currentMovieOverlay(), nullptr);

    const std::vector<uint8_t> red = screenAt(plugin, 0.2, "movie_overlay_red.png");
    for (auto [x, y] : {std::pair{100, 50}, {2, 2}, {197, 97}, {2, 97}}) expectColour(red, x, y, 255, 0, 0);
    const std::vector<uint8_t> blue = screenAt(plugin, 0.7, "movie_overlay_blue.png");
    for (auto [x, y] : {std::pair{100, 50}, {2, 2}, {197, 97}}) expectColour(blue, x, y, 0, 0, 255);
    // Aspect fit leaves the background colour beside the picture.
    movieScalingMode = 1;
    const std::vector<uint8_t> fit = screenAt(plugin, 0.75, "movie_overlay_fit.png");
    expectColour(fit, 100, 50, 0, 0, 255);
    for (auto [x, y] : {std::pair{2, 50}, {197, 50}}) expectColour(fit, x, y, 0, 255, 0);

    // A press on the overlay skips the movie; the overlay goes after the fade.
    InputEvent press;
    press.set(kInputDevicePointer, kInputPress, false, 50.0f, 50.0f);
    EXPECT_FALSE(currentMovieOverlay()->dispatchInput(press)) << "taken";
    for (int i = 0; i < 60 && currentMovieOverlay(); ++i) step(plugin);
    EXPECT_EQ(currentMovieOverlay(), nullptr);
    EXPECT_FALSE(isMoviePlaying());
    plugin.stopStepMode();
}

TEST_F(MovieOverlayTest, EscapeSkipsAndOtherKeysPassBy) {
    HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(plugin.startStepMode());
    requestMovie(movie, true, 0.1f);
    for (int i = 0; i < 20 && !isMoviePlaying(); ++i) step(plugin);
    ASSERT_NE(currentMovieOverlay(), nullptr);
    InputEvent key;
    key.set(kInputDeviceKeyboard, kInputKeyDown, false, 0.0f, 0.0f);
    key.index = kKeyEscape + 1;
    EXPECT_TRUE(currentMovieOverlay()->dispatchInput(key)) << "not the overlay's";
    step(plugin);
    EXPECT_EQ(movieFrame().alpha, 1.0f);
    key.index = kKeyEscape;
    EXPECT_FALSE(currentMovieOverlay()->dispatchInput(key));
    step(plugin);
    step(plugin);
    EXPECT_LT(movieFrame().alpha, 1.0f) << "fading out";
    plugin.stopStepMode();
}

// The touch overlay takes the pointer; its zero-sized variant lets it pass.
TEST_F(MovieOverlayTest, TheZeroSizedTouchOverlayLetsThePointerPass) {
    HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
    plugin.setRendererEnabled(true);
    plugin.setDrawableSize(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(plugin.startStepMode());
    requestMovie(movie, true, 0.1f);
    for (int i = 0; i < 20 && !isMoviePlaying(); ++i) step(plugin);
    ASSERT_NE(currentMovieOverlay(), nullptr);
    InputEvent press;
    press.set(kInputDevicePointer, kInputPress, false, 10.0f, 10.0f);
    EXPECT_FALSE(currentMovieOverlay()->dispatchInput(press)) << "the touch overlay takes it";
    movieTouchOverlay = false;
    EXPECT_TRUE(currentMovieOverlay()->dispatchInput(press)) << "zero-sized: it passes";
    movieTouchOverlay = true;
    plugin.stopStepMode();
}

}  // namespace
}  // namespace keld::linux_platform
