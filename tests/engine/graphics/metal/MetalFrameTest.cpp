// The Metal frame on the fake: command buffers, drawables, present and
// commit, quitting, late and missing drawables, and the read-back.

#include <gtest/gtest.h>

#include <cstring>

#include "MetalFrameTestSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/app/OSPlugin.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/metal/textures/KdTexture_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/ReadbackTarget.h"
#include "support/TestClock.h"

namespace keld {
namespace {

using test::names;

TEST(MetalFrameTest, AFrameDrawingToTheScreenPresentsAndCommitsInOrder) {
    test::MetalFrame frame;
    frame.metal->clearLog();
    frame.begin();
    frame.screen().bindForDrawing();
    frame.end();
    const std::vector<std::string> order = names(frame.calls(
        {"commandBuffer", "nextDrawable", "renderCommandEncoder", "endEncoding", "presentDrawable", "commit"}));
    EXPECT_EQ(order, (std::vector<std::string>{"commandBuffer", "nextDrawable", "renderCommandEncoder", "endEncoding",
                                               "presentDrawable", "commit"}));
    EXPECT_EQ(frame.driver().commandBuffer(), nullptr);
    EXPECT_TRUE(frame.metal->errors().empty()) << ::testing::PrintToString(frame.metal->errors());
}

TEST(MetalFrameTest, AFrameWithoutTheScreenNeverAsksForADrawable) {
    test::MetalFrame frame;
    std::unique_ptr<KdFramebuffer> target(graphicsFactory()->createFramebuffer(3));
    std::unique_ptr<KdTexture> color(graphicsFactory()->createTexture());
    color->setup(KdTexture::kUsageRenderTarget | KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 32, 32, 1, 0);
    target->setColorAttachment(0, color.get());
    frame.metal->clearLog();
    frame.begin();
    target->bindForDrawing();
    frame.end();
    EXPECT_EQ(frame.layer().asks(), 0);
    EXPECT_EQ(frame.calls({"presentDrawable"}).size(), 0u);
    EXPECT_EQ(frame.calls({"commit"}).size(), 1u);
    EXPECT_TRUE(frame.metal->errors().empty()) << ::testing::PrintToString(frame.metal->errors());
}

TEST(MetalFrameTest, WhileQuittingThePassEndsAndNothingIsPresentedOrCommitted) {
    test::MetalFrame frame;
    frame.metal->clearLog();
    frame.begin();
    frame.screen().bindForDrawing();
    requestQuit();
    frame.end();
    clearQuitRequest();
    EXPECT_EQ(frame.calls({"endEncoding"}).size(), 1u);
    EXPECT_EQ(frame.calls({"presentDrawable", "commit"}).size(), 0u);
}

TEST(MetalFrameTest, ASlowDrawableIsLateAndAMissingOneEndsTheFrameUnpresented) {
    FakeClockScope clock(10.0);
    OSPlugin plugin;
    resetFrameClock();
    setFrameRate(60.0f);
    struct Case {
        const char* name;
        double frames;  // seconds per ask, in frame times
        int nothing;
        bool late;
    };
    const Case cases[] = {{"0.25 frame times", 0.25, 0, true}, {"0.1 frame times", 0.1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MetalFrame frame;
        plugin.drawableLate.store(false);
        frame.layer().takeSeconds(c.frames / 60.0, &clock.clock);
        frame.begin();
        frame.screen().bindForDrawing();
        frame.end();
        EXPECT_EQ(plugin.drawableLate.load(), c.late);
        EXPECT_EQ(frame.calls({"presentDrawable"}).size(), 1u);
    }
    // For ever nothing: the frame ends after 1 s of fake time, committed,
    // not presented; the next frame asks again.
    test::MetalFrame frame;
    frame.layer().answerNothing(-1);
    frame.layer().takeSeconds(0.1, &clock.clock);
    const double start = clock.clock.steadySeconds();
    frame.metal->clearLog();
    frame.begin();
    frame.screen().bindForDrawing();
    frame.end();
    EXPECT_NEAR(clock.clock.steadySeconds() - start, 1.0, 0.11);
    EXPECT_EQ(frame.calls({"presentDrawable"}).size(), 0u);
    EXPECT_EQ(frame.calls({"commit"}).size(), 1u);
    EXPECT_EQ(frame.calls({"renderCommandEncoder"}).size(), 0u) << "the screen pass opens no encoder";
    EXPECT_TRUE(plugin.drawableLate.load());
    const int asks = frame.layer().asks();
    frame.layer().answerNothing(0);
    frame.begin();
    frame.screen().bindForDrawing();
    frame.end();
    EXPECT_GT(frame.layer().asks(), asks);
    EXPECT_EQ(frame.calls({"presentDrawable"}).size(), 1u);
    resetFrameClock();
}

struct KeptTarget : ReadbackTarget {
    std::vector<uint8_t> pixels;
    int finished = 0;
    uint8_t* readbackBuffer(size_t size) override {
        pixels.assign(size, 0);
        return pixels.data();
    }
    void finishCapture() override { ++finished; }
};

TEST(MetalFrameTest, AReadBackCopiesTheFlippedRegionAfterTheFrame) {
    test::MetalFrame frame;
    std::unique_ptr<KdFramebuffer> target(graphicsFactory()->createFramebuffer(3));
    std::unique_ptr<KdTexture> color(graphicsFactory()->createTexture());
    color->setup(KdTexture::kUsageRenderTarget | KdTexture::kUsageSampled, KdTexture::kKind2D, 9, 200, 480, 1, 0);
    std::vector<uint8_t> rows(200 * 480 * 4);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 200 * 4; ++x) rows[size_t(y) * 800 + size_t(x)] = uint8_t(y * 3 + x);
    color->upload(rows.data(), 0, 0, 0, 0);
    target->setColorAttachment(0, color.get(), KdFramebuffer::kLoadKeep, KdFramebuffer::kStoreKeep);
    KeptTarget kept;
    const int buffers = frame.metal->live(MetalKind::Buffer);
    frame.metal->clearLog();
    frame.begin();
    target->bindForDrawing();
    ReadbackRequest request;
    request.attachment = 0;
    request.rect = {0, 0, 100, 50};
    request.target = &kept;
    target->requestReadback(request);
    target->bindForDrawing();  // a new pass ends the one with the request
    const std::vector<std::string> blits = frame.calls({"copyFromTexture"});
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_NE(blits[0].find("{0, 430}, {100 x 50}"), std::string::npos) << blits[0];
    EXPECT_NE(blits[0].find(", 0, 400, 20000)"), std::string::npos) << blits[0];
    EXPECT_EQ(kept.finished, 0);
    frame.end();
    EXPECT_EQ(kept.finished, 1);
    ASSERT_EQ(kept.pixels.size(), 20000u);
    // Bottom up: the target's first row is the texture's row 479.
    for (int row = 0; row < 50; ++row) {
        EXPECT_EQ(std::memcmp(&kept.pixels[size_t(row) * 400], &rows[size_t(479 - row) * 800], 400), 0) << row;
    }
    EXPECT_EQ(frame.metal->live(MetalKind::Buffer), buffers) << "the read-back buffer was released";
    EXPECT_TRUE(frame.metal->errors().empty()) << ::testing::PrintToString(frame.metal->errors());
}

}  // namespace
}  // namespace keld
