// Screenshots on Mesa's OpenGL ES, recorded as version 30 and as version 20:
// an image drawn into the GL back end's framebuffer, captured through the
// screenshot controller's read-back and published on the scene update. An
// equal-size capture is the framebuffer's own read-back turned top-down; a
// half-size one of 2 x 2 blocks gives the blocks' colours; RGB8 and RGBA8
// attachments give the same image.

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "GlBackEndRun.h"
#include "GlTextureDrawing.h"
#include "engine/app/Device.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/ScreenshotController.h"
#include "support/GlTestSupport.h"

namespace keld {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kScreenshotMesaRgb8 = 8;
constexpr uint8_t kScreenshotMesaRgba8 = 9;
// The stage's shape, so that the whole layout region is the whole target.
constexpr int32_t kScreenshotMesaWidth = 24;
constexpr int32_t kScreenshotMesaHeight = 16;

struct ShotCopy : ReferenceObject {
    std::vector<Bytes> shots;
    int32_t width = 0, height = 0;
    void heard(Event* event) {
        auto* data = static_cast<DataEvent*>(event);
        width = data->getInt("width");
        height = data->getInt("height");
        const auto* pixels = static_cast<const uint8_t*>(data->getPointer("pixels"));
        shots.emplace_back(pixels, pixels + size_t(width) * size_t(height) * 3);
    }
};

class ScreenshotMesaTest : public ::testing::TestWithParam<int>, protected test::GlTextureDrawing {
protected:
    void SetUp() override {
        if (!test::glTestContext()) GTEST_SKIP() << test::contextFailure();
        GraphicsDriver_Gl* started = test::startGlBackEnd(GetParam());
        ASSERT_NE(started, nullptr);
        ASSERT_TRUE(startDrawing(started));
        setStageSize(480, 320);
        graphicsEventDispatcher().addEventListener(ScreenshotController::EVENT_SCREENSHOT,
                                                   SpecificFunctor<ShotCopy, Event*>(&copy, &ShotCopy::heard));
    }
    void TearDown() override {
        if (!driver) return;
        stopDrawing();
        test::stopGlBackEnd();
        resetDeviceValues();
    }

    // The image uploaded to a texture and drawn texel for pixel into a new
    // target of the format: texel row 0 is the target's bottom row.
    KdFramebuffer_Gl& drawn(const Bytes& image, uint8_t format) {
        KdTexture_Gl& source = texture(KdTexture::kUsageSampled, KdTexture::kKind2D, kScreenshotMesaRgba8, kScreenshotMesaWidth, kScreenshotMesaHeight);
        source.upload(image.data(), 0, 0, 0, 0);
        KdFramebuffer_Gl& into = framebuffer(&renderTarget(format, kScreenshotMesaWidth, kScreenshotMesaHeight));
        drawSampled(into, source);
        return into;
    }
    // Captures the whole layout region of the framebuffer at the size.
    Bytes capture(KdFramebuffer_Gl& framebuffer, int32_t width, int32_t height) {
        controller.request(width, height, 0, 0, 480, 320);
        EXPECT_TRUE(controller.pending());
        controller.beginCapture(&framebuffer, 0);
        framebuffer.finish();
        GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
        if (copy.shots.empty()) {
            ADD_FAILURE() << "nothing published";
            return {};
        }
        EXPECT_EQ(copy.width, width);
        EXPECT_EQ(copy.height, height);
        Bytes shot = std::move(copy.shots.back());
        copy.shots.clear();
        return shot;
    }

    ShotCopy copy;
    ScreenshotController controller;
};

INSTANTIATE_TEST_SUITE_P(Versions, ScreenshotMesaTest, ::testing::Values(30, 20),
                         [](const ::testing::TestParamInfo<int>& info) { return "Es" + std::to_string(info.param); });

Bytes pattern() {
    Bytes image(size_t(kScreenshotMesaWidth) * kScreenshotMesaHeight * 4);
    for (int32_t y = 0; y < kScreenshotMesaHeight; ++y) {
        for (int32_t x = 0; x < kScreenshotMesaWidth; ++x) {
            uint8_t* p = &image[(size_t(y) * kScreenshotMesaWidth + size_t(x)) * 4];
            p[0] = uint8_t(x * 10);
            p[1] = uint8_t(y * 15);
            p[2] = uint8_t((x * 7 + y * 31) & 0xFF);
            p[3] = 255;
        }
    }
    return image;
}

TEST_P(ScreenshotMesaTest, AnEqualSizeCaptureIsTheReadBackTopDown) {
    KdFramebuffer_Gl& into = drawn(pattern(), kScreenshotMesaRgba8);
    const Bytes screen = readBack(into, 4);  // bottom row first
    ASSERT_EQ(screen.size(), size_t(kScreenshotMesaWidth) * kScreenshotMesaHeight * 4);
    Bytes topDown;
    for (int32_t y = kScreenshotMesaHeight - 1; y >= 0; --y) {
        for (int32_t x = 0; x < kScreenshotMesaWidth; ++x) {
            const uint8_t* p = &screen[(size_t(y) * kScreenshotMesaWidth + size_t(x)) * 4];
            topDown.insert(topDown.end(), {p[0], p[1], p[2]});
        }
    }
    EXPECT_EQ(capture(into, kScreenshotMesaWidth, kScreenshotMesaHeight), topDown);
    EXPECT_EQ(topDown[0], 0);
    EXPECT_EQ(topDown[1], 15 * (kScreenshotMesaHeight - 1)) << "the top row is the image's last";
}

TEST_P(ScreenshotMesaTest, AHalfSizeCaptureOfBlocksGivesTheBlockColours) {
    const auto colour = [](int32_t bx, int32_t by) {
        return std::array<uint8_t, 3>{uint8_t(bx * 20 + 3), uint8_t(by * 30 + 1), uint8_t(255 - bx * by * 2)};
    };
    Bytes image(size_t(kScreenshotMesaWidth) * kScreenshotMesaHeight * 4);
    for (int32_t y = 0; y < kScreenshotMesaHeight; ++y) {
        for (int32_t x = 0; x < kScreenshotMesaWidth; ++x) {
            const auto c = colour(x / 2, y / 2);
            uint8_t* p = &image[(size_t(y) * kScreenshotMesaWidth + size_t(x)) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    KdFramebuffer_Gl& into = drawn(image, kScreenshotMesaRgba8);
    const Bytes shot = capture(into, kScreenshotMesaWidth / 2, kScreenshotMesaHeight / 2);
    Bytes expected;
    for (int32_t row = 0; row < kScreenshotMesaHeight / 2; ++row) {
        for (int32_t column = 0; column < kScreenshotMesaWidth / 2; ++column) {
            const auto c = colour(column, kScreenshotMesaHeight / 2 - 1 - row);  // image rows run bottom-up
            expected.insert(expected.end(), c.begin(), c.end());
        }
    }
    EXPECT_EQ(shot, expected);
}

TEST_P(ScreenshotMesaTest, AnRgb8SourceGivesTheImageAnRgba8OneGives) {
    const Bytes image = pattern();
    for (const auto& [width, height] : {std::pair{kScreenshotMesaWidth, kScreenshotMesaHeight}, std::pair{9, 6}, std::pair{36, 24}}) {
        SCOPED_TRACE(width);
        const Bytes fromRgba = capture(drawn(image, kScreenshotMesaRgba8), width, height);
        const Bytes fromRgb = capture(drawn(image, kScreenshotMesaRgb8), width, height);
        ASSERT_EQ(fromRgba.size(), size_t(width) * size_t(height) * 3);
        EXPECT_EQ(fromRgb, fromRgba);
    }
}

}  // namespace
}  // namespace keld
