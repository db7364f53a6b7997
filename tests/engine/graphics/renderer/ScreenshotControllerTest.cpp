// The screenshot controller on the recording back end: which requests arm it,
// the region it asks the framebuffer to read back (UI bounds, the turned
// screen, clamping), the image it publishes on the next scene update, the
// one-colour fill, and what happens to a short or stray read-back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/OrientationController.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/renderer/ScreenshotController.h"
#include "support/GraphicsDoubles.h"
#include "support/LogCapture.h"

namespace keld::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Copies what the finished screenshot's events carry.
struct ShotListener : ReferenceObject {
    struct Shot {
        std::vector<uint8_t> pixels;
        int32_t width = 0, height = 0;
        float widthF = 0, heightF = 0;
    };
    std::vector<Shot> shots;
    ShotListener() {
        graphicsEventDispatcher().addEventListener(ScreenshotController::EVENT_SCREENSHOT,
                                                   SpecificFunctor<ShotListener, Event*>(this, &ShotListener::heard));
    }
    void heard(Event* event) {
        auto* data = dynamic_cast<DataEvent*>(event);
        ASSERT_NE(data, nullptr);
        Shot shot{{}, data->getInt("width"), data->getInt("height"), data->getFloat("width"), data->getFloat("height")};
        const auto* pixels = static_cast<const uint8_t*>(data->getPointer("pixels"));
        shot.pixels.assign(pixels, pixels + size_t(shot.width) * size_t(shot.height) * 3);
        shots.push_back(std::move(shot));
    }
};

class ScreenshotControllerTest : public RecordingGraphicsTest {
protected:
    // UI bounds whose corner and scale the test sets.
    struct OffsetBounds : TestUIBounds {
        float x = 0, y = 0, s = 1;
        float getX() const override { return x; }
        float getY() const override { return y; }
        float scale() const override { return s; }
    };

    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        setStageSize(480, 320);
        OrientationController::setCurrent(&orientation);
    }
    void TearDown() override {
        OrientationController::setCurrent(nullptr);
        for (KdFramebuffer* f : framebuffers) graphics().releaseFramebuffer(f);
        for (KdTexture* t : textures) graphics().releaseTexture(t);
        RecordingGraphicsTest::TearDown();
    }
    ScreenshotController& controller() { return graphics().screenshotController(); }
    KdFramebuffer* target(uint16_t width, uint16_t height, uint8_t format = 9) {
        KdTexture* colour = graphicsFactory()->createTexture();
        colour->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, format, width, height, 1, 0);
        textures.push_back(colour);
        KdFramebuffer* made = graphicsFactory()->createFramebuffer(1);
        made->setColorAttachment(0, colour);
        framebuffers.push_back(made);
        return made;
    }
    // What a back end does with the request: `fill` gives each read-back
    // pixel's bytes from its column and row.
    template <class Fill>
    void serve(KdFramebuffer* framebuffer, Fill fill) {
        ASSERT_TRUE(framebuffer->readbackPending());
        const ReadbackRequest r = framebuffer->readbackRequest();
        framebuffer->requestReadback(ReadbackRequest{});
        uint8_t* to = r.target->readbackBuffer(size_t(r.rect.width) * size_t(r.rect.height) * size_t(r.channels));
        for (int32_t y = 0; y < r.rect.height; ++y) {
            for (int32_t x = 0; x < r.rect.width; ++x, to += r.channels) fill(x, y, to);
        }
        r.target->finishCapture();
    }
    static void update() { GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE); }

    OrientationController orientation;
    std::vector<KdFramebuffer*> framebuffers;
    std::vector<KdTexture*> textures;
};

TEST_F(ScreenshotControllerTest, RequestsArmOnlyWithTheRegionsShapeAndABoundedSize) {
    struct Row {
        const char* name;
        int32_t width, height;
        float x, y, w, h;
        bool armed;
    };
    const int32_t max = graphicsDriver()->maxTextureSize;
    const Row rows[] = {
        {"aspect 2.0 against 1.5", 200, 100, 0, 0, 480, 320, false},
        {"the region's aspect", 300, 200, 0, 0, 480, 320, true},
        {"0.005 off", 301, 200, 0, 0, 480, 320, true},
        {"0.015 off", 303, 200, 0, 0, 480, 320, false},
        {"the region truncated first", 3, 2, 0.9f, 0.9f, 480.7f, 320.9f, true},
        {"no output width", 0, 200, 0, 0, 0, 320, false},
        {"negative output", -300, -200, 0, 0, 480, 320, false},
        {"the largest texture", max, max, 0, 0, 320, 320, true},
        {"above the largest texture", max + 1, max + 1, 0, 0, 320, 320, false},
        {"a region without height", 300, 200, 0, 0, 480, 0, false},
        {"an empty region", 300, 200, 0, 0, 0, 0, false},
        {"a NaN corner", 300, 200, kNaN, 0, 480, 320, false},
        {"an infinite width", 300, 200, 0, 0, kInf, 320, false},
        {"a height beyond int", 300, 200, 0, 0, 480, 3e9f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        graphics().requestScreenshot(row.width, row.height, row.x, row.y, row.w, row.h);
        EXPECT_EQ(controller().pending(), row.armed);
        EXPECT_EQ(graphics().screenshotCapturing(), row.armed);
    }
    graphics().requestScreenshot(300, 200, 0, 0, 480, 320);
    graphics().requestScreenshot(200, 100, 0, 0, 480, 320);
    EXPECT_FALSE(controller().pending()) << "a dropped request disarms the one before";
}

TEST_F(ScreenshotControllerTest, TheReadBackRegionFollowsBoundsTurnAndAttachment) {
    struct Row {
        const char* name;
        uint16_t tw, th;
        uint8_t format;
        float angle;
        float boundsX, boundsY, boundsScale;
        int32_t width, height;
        float x, y, w, h;
        PixelRect source;
        int32_t captureWidth, captureHeight, channels;
    };
    const Row rows[] = {
        {"whole screen", 960, 640, 9, 0, 0, 0, 1, 300, 200, 0, 0, 480, 320, {0, 0, 960, 640}, 300, 200, 4},
        {"RGB attachment", 960, 640, 8, 0, 0, 0, 1, 300, 200, 0, 0, 480, 320, {0, 0, 960, 640}, 300, 200, 3},
        {"a quarter", 960, 640, 9, 0, 0, 0, 1, 60, 40, 120, 80, 120, 80, {240, 160, 240, 160}, 60, 40, 4},
        {"bounds corner by their scale", 960, 640, 9, 0, 10, 5, 2, 60, 40, 100, 50, 120, 80, {240, 120, 240, 160}, 60,
         40, 4},
        {"past the edge", 960, 640, 9, 0, 0, 0, 1, 300, 200, 240, 160, 480, 320, {480, 320, 480, 320}, 300, 200, 4},
        {"before the corner", 960, 640, 9, 0, 0, 0, 1, 30, 20, -48, -32, 96, 64, {0, 0, 96, 64}, 30, 20, 4},
        // Turned: layout y along the attachment's x, scaled by its height.
        {"turned 90", 400, 800, 9, 90, 0, 0, 1, 300, 200, 0, 0, 240, 160, {0, 0, 400, 200}, 200, 300, 4},
        {"turned -90", 400, 800, 9, -90, 0, 0, 1, 300, 200, 0, 0, 240, 160, {0, 0, 400, 200}, 200, 300, 4},
        {"turned, offset", 400, 800, 9, 90, 0, 0, 1, 30, 20, 48, 32, 48, 32, {80, 40, 80, 40}, 20, 30, 4},
        {"turned, clamped into the attachment", 640, 480, 9, 90, 0, 0, 1, 300, 200, 0, 0, 480, 320, {0, 0, 480, 480},
         200, 300, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OffsetBounds bounds;
        bounds.x = row.boundsX;
        bounds.y = row.boundsY;
        bounds.s = row.boundsScale;
        setUIBounds(&bounds);
        orientation.setScreenAngle(row.angle);
        KdFramebuffer* framebuffer = target(row.tw, row.th, row.format);
        recordingLog().clear();
        graphics().requestScreenshot(row.width, row.height, row.x, row.y, row.w, row.h);
        ASSERT_TRUE(controller().pending());
        controller().beginCapture(framebuffer, 0);
        EXPECT_FALSE(controller().pending());
        const ReadbackRequest r = framebuffer->readbackRequest();
        EXPECT_EQ(r.attachment, 0);
        EXPECT_EQ(r.target, &controller());
        EXPECT_EQ(r.channels, row.channels);
        const PixelRect& s = row.source;
        EXPECT_EQ(log("framebuffer.readback"),
                  std::vector<std::string>{"framebuffer.readback id=" + std::to_string(framebuffer->registryId) +
                                           " attachment=0 x=" + std::to_string(s.x) + " y=" + std::to_string(s.y) +
                                           " width=" + std::to_string(s.width) + " height=" + std::to_string(s.height)});
        const ScreenshotController::CaptureGeometry g = controller().geometry();
        EXPECT_EQ(g.captureWidth, row.captureWidth);
        EXPECT_EQ(g.captureHeight, row.captureHeight);
        EXPECT_TRUE(g.flipRows) << "recorded as OpenGL ES: rows come bottom-up";
        framebuffer->requestReadback(ReadbackRequest{});
        setUIBounds(nullptr);
    }
}

TEST_F(ScreenshotControllerTest, ARegionOutsideTheAttachmentPublishesNothing) {
    struct Row {
        const char* name;
        float angle;
        float x, y;
    };
    const Row rows[] = {{"origin at the right edge", 0, 480, 0},
                        {"origin below the bottom", 0, 0, 320},
                        {"far past it", 0, 1e6f, 1e6f},
                        {"wholly before the corner", 0, -200, -100},
                        {"turned, origin past it", 90, 0, 320}};
    ShotListener listener;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        orientation.setScreenAngle(row.angle);
        KdFramebuffer* framebuffer = target(96, 64);
        test::LogCapture lines;
        graphics().requestScreenshot(30, 20, row.x, row.y, 48, 32);
        ASSERT_TRUE(controller().pending());
        controller().beginCapture(framebuffer, 0);
        EXPECT_FALSE(controller().pending());
        EXPECT_FALSE(framebuffer->readbackPending());
        EXPECT_EQ(lines.matching("screenshot not taken").size(), 1u);
        update();
    }
    EXPECT_TRUE(listener.shots.empty());
}

TEST_F(ScreenshotControllerTest, TheTurnedImageReportsTheRequestedSizeWithCaptureWidthRows) {
    orientation.setScreenAngle(90);
    KdFramebuffer* framebuffer = target(400, 800);
    ShotListener listener;
    graphics().requestScreenshot(300, 200, 0, 0, 240, 160);
    controller().beginCapture(framebuffer, 0);
    // Source 400 x 200 into 200 x 300: red is half the source column, so
    // every target column c reads c; green is the source row, bottom-up.
    serve(framebuffer, [](int32_t x, int32_t y, uint8_t* p) {
        p[0] = uint8_t(x / 2);
        p[1] = uint8_t(y);
        p[2] = 7;
        p[3] = 0;
    });
    EXPECT_TRUE(listener.shots.empty()) << "published on the scene update";
    update();
    ASSERT_EQ(listener.shots.size(), 1u);
    const ShotListener::Shot& shot = listener.shots[0];
    EXPECT_EQ(shot.width, 300);
    EXPECT_EQ(shot.height, 200);
    EXPECT_EQ(shot.widthF, 300.0f);
    EXPECT_EQ(shot.heightF, 200.0f);
    for (const int row : {0, 1, 150, 299}) {
        for (const int column : {0, 1, 99, 199}) {
            const uint8_t* p = &shot.pixels[(size_t(row) * 200 + size_t(column)) * 3];
            ASSERT_EQ(p[0], column) << "row " << row;
            ASSERT_EQ(p[2], 7);
        }
    }
    EXPECT_EQ(shot.pixels[1], 199) << "the top row reads the last source row";
    EXPECT_EQ(shot.pixels[(299 * 200) * 3 + 1], 0);
    update();
    EXPECT_EQ(listener.shots.size(), 1u) << "published once";
}

TEST_F(ScreenshotControllerTest, EachCaptureIsPublishedOnTheNextUpdate) {
    KdFramebuffer* framebuffer = target(48, 32, 8);
    ShotListener listener;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        graphics().requestScreenshot(48, 32, 0, 0, 480, 320);
        controller().beginCapture(framebuffer, 0);
        controller().beginCapture(framebuffer, 0);  // no longer pending: nothing
        serve(framebuffer, [round](int32_t x, int32_t y, uint8_t* p) {
            p[0] = uint8_t(x + round);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
        });
        update();
        ASSERT_EQ(listener.shots.size(), size_t(round + 1));
        const std::vector<uint8_t>& pixels = listener.shots.back().pixels;
        ASSERT_EQ(pixels.size(), 48u * 32u * 3u);
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 48; ++x) {
                const uint8_t* p = &pixels[(size_t(y) * 48 + size_t(x)) * 3];
                ASSERT_EQ(p[0], x + round);
                ASSERT_EQ(p[1], 31 - y) << "equal sizes copy, rows turned top-down";
                ASSERT_EQ(p[2], x ^ (31 - y));
            }
        }
        EXPECT_EQ(controller().outputBytes(), 0u) << "emptied after the dispatch";
    }
}

TEST_F(ScreenshotControllerTest, TheFillIsTheClearColourAtTheCaptureSize) {
    ShotListener listener;
    controller().fillCapture(0xFF0000FF);
    update();
    EXPECT_TRUE(listener.shots.empty()) << "nothing unless pending";
    for (const float angle : {0.0f, 90.0f}) {
        SCOPED_TRACE(angle);
        orientation.setScreenAngle(angle);
        graphics().requestScreenshot(30, 20, 0, 0, 480, 320);
        controller().fillCapture(0x336699FF);
        EXPECT_FALSE(controller().pending());
        EXPECT_EQ(controller().geometry().captureWidth, angle == 0 ? 30 : 20);
        update();
        ASSERT_FALSE(listener.shots.empty());
        const ShotListener::Shot& shot = listener.shots.back();
        EXPECT_EQ(shot.width, 30);
        EXPECT_EQ(shot.height, 20);
        std::vector<uint8_t> expected;
        for (int i = 0; i < 600; ++i) expected.insert(expected.end(), {0x33, 0x66, 0x99});
        EXPECT_EQ(shot.pixels, expected);
    }
}

TEST_F(ScreenshotControllerTest, AShortOrStrayReadBackPublishesNothing) {
    KdFramebuffer* framebuffer = target(48, 32);
    ShotListener listener;
    test::LogCapture lines;
    controller().finishCapture();  // nothing was captured
    graphics().requestScreenshot(48, 32, 0, 0, 480, 320);
    controller().beginCapture(framebuffer, 0);
    const ReadbackRequest r = framebuffer->readbackRequest();
    ASSERT_EQ(r.rect.width, 48);
    // A back end that hands over less than the region.
    r.target->readbackBuffer(size_t(48) * 31 * 4);
    r.target->finishCapture();
    update();
    EXPECT_TRUE(listener.shots.empty());
    EXPECT_EQ(lines.matching("screenshot not taken").size(), 2u);
    // More than asked (a back end's rounded-up buffer) is fine.
    graphics().requestScreenshot(48, 32, 0, 0, 480, 320);
    controller().beginCapture(framebuffer, 0);
    r.target->readbackBuffer(size_t(48) * 32 * 4 + 64);
    r.target->finishCapture();
    update();
    EXPECT_EQ(listener.shots.size(), 1u);
}

TEST_F(ScreenshotControllerTest, ADyingControllerCancelsItsReadBack) {
    KdFramebuffer* framebuffer = target(48, 32);
    {
        ScreenshotController local;
        local.request(48, 32, 0, 0, 480, 320);
        local.beginCapture(framebuffer, 0);
        ASSERT_TRUE(framebuffer->readbackPending());
        EXPECT_EQ(framebuffer->readbackRequest().target, &local);
    }
    EXPECT_FALSE(framebuffer->readbackPending());
    // Another target's request stays.
    graphics().requestScreenshot(48, 32, 0, 0, 480, 320);
    controller().beginCapture(framebuffer, 0);
    { ScreenshotController other; }
    EXPECT_TRUE(framebuffer->readbackPending());
}

}  // namespace
}  // namespace keld::testing
