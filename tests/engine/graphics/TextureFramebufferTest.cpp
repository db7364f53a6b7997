// Texture and framebuffer bases: readiness, locked modes, format classes,
// stencil-mask bits, texel sizes and the full-screen clears.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/os/WorkQueues.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/recording/RecordingTextures.h"
#include "support/GraphicsDoubles.h"
#include "support/TestClock.h"

namespace keld::testing {
namespace {

class TexturesAndFramebuffers : public RecordingGraphicsTest {
protected:
    KdTexture* texture(uint8_t format, uint16_t w = 64, uint16_t h = 64, bool screen = false,
                       uint32_t usage = KdTexture::kUsageRenderTarget) {
        KdTexture* t = graphicsFactory()->createTexture();
        t->setup(usage, KdTexture::kKind2D, format, w, h, 1, 0);
        if (screen) t->useScreenStorage();
        made.push_back(t);
        return t;
    }
    KdFramebuffer* framebuffer() {
        KdFramebuffer* f = graphicsFactory()->createFramebuffer(1);
        framebuffers.push_back(f);
        return f;
    }
    void TearDown() override {
        for (KdFramebuffer* f : framebuffers) graphics().releaseFramebuffer(f);
        for (KdTexture* t : made) graphics().releaseTexture(t);
        RecordingGraphicsTest::TearDown();
    }
    std::vector<KdTexture*> made;
    std::vector<KdFramebuffer*> framebuffers;
};

TEST_F(TexturesAndFramebuffers, ACubeOfThreeLevelsIsReadyAfterEighteenUploads) {
    KdTexture* cube = graphicsFactory()->createTexture();
    made.push_back(cube);
    cube->setup(KdTexture::kUsageSampled, KdTexture::kKindCube, 9, 4, 4, 3, 0);
    const uint8_t pixels[64] = {};
    int uploads = 0;
    for (int face = 0; face < 6; ++face) {
        for (int level = 0; level < 3; ++level) {
            EXPECT_FALSE(cube->isReady());
            cube->upload(pixels, level, face, -1, 0);
            ++uploads;
        }
    }
    EXPECT_EQ(uploads, 18);
    EXPECT_TRUE(cube->isReady());
    // A cube map filters linearly, locked.
    cube->setFilterMode(KdTexture::kFilterNearest);
    EXPECT_EQ(cube->filterMode, KdTexture::kFilterLinear);
    // A new size drops the uploaded storage.
    cube->resize(8, 8);
    EXPECT_FALSE(cube->isReady());
}

TEST_F(TexturesAndFramebuffers, RenderTargetsKeepClampAndLinear) {
    KdTexture* target = texture(9);
    recordingLog().clear();
    target->setWrapMode(KdTexture::kWrapRepeat);
    target->setFilterMode(KdTexture::kFilterNearest);
    EXPECT_EQ(target->wrapMode, KdTexture::kWrapClamp);
    EXPECT_EQ(target->filterMode, KdTexture::kFilterLinear);
    EXPECT_TRUE(log("texture.wrap").empty());
    // The same setup again changes nothing; a sampled one is free to change.
    target->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, 9, 64, 64, 1, 0);
    EXPECT_TRUE(log("texture.setupFormat").empty());
    KdTexture* sampled = texture(9, 64, 64, false, KdTexture::kUsageSampled);
    sampled->setWrapMode(KdTexture::kWrapClamp);
    sampled->setWrapMode(KdTexture::kWrapClamp);
    EXPECT_EQ(log("texture.wrap").size(), 1u);
    EXPECT_EQ(sampled->widthNotPowerOfTwo, 0);
    sampled->resize(100, 64);
    EXPECT_EQ(sampled->widthNotPowerOfTwo, 1);
}

TEST_F(TexturesAndFramebuffers, FormatClassesByAttachments) {
    struct Row {
        int c[4];  // -1 none
        int depth;
        bool screen;
        int expected;
    } rows[] = {
        {{-1, -1, -1, -1}, 62, false, 0},  {{1, -1, -1, -1}, 61, false, 1},  {{9, -1, -1, -1}, -1, false, 2},
        {{9, -1, -1, -1}, -1, true, 2},    {{9, -1, -1, -1}, 61, false, 4},  {{9, -1, -1, -1}, 61, true, 5},
        {{9, 9, 9, 9}, 61, false, 6},      {{10, 9, 9, 9}, 61, false, 7},    {{9, 9, 12, 9}, 61, false, 8},
        {{10, 9, 12, 9}, 61, false, 9},    {{9, 9, 9, -1}, 61, false, 10},   {{9, 9, 12, -1}, 61, false, 11},
        {{8, -1, -1, -1}, -1, false, 12},  {{1, -1, -1, -1}, -1, false, 13}, {{-1, -1, -1, -1}, 61, false, 3},
        {{9, 9, -1, -1}, 61, false, 3},    {{8, -1, -1, -1}, 61, false, 3},  {{9, 9, 9, 9}, -1, false, 3},
    };
    for (const Row& row : rows) {
        KdFramebuffer* f = framebuffer();
        for (int i = 0; i < 4; ++i) {
            if (row.c[i] >= 0) f->setColorAttachment(i, texture(uint8_t(row.c[i]), 64, 64, i == 0 && row.screen));
        }
        if (row.depth >= 0) f->setDepthAttachment(texture(uint8_t(row.depth)));
        EXPECT_EQ(f->formatClass(), row.expected) << row.c[0] << "," << row.c[1] << "," << row.c[2] << ","
                                                  << row.c[3] << " depth " << row.depth;
    }
}

TEST_F(TexturesAndFramebuffers, MasksTakeBitsZeroToSixAndTheEighthClearsTheStencil) {
    KdFramebuffer* f = framebuffer();
    f->setColorAttachment(0, texture(9));
    f->bindForDrawing();
    ReferenceObject masks[8];
    recordingLog().clear();
    for (int i = 0; i < 7; ++i) {
        f->beginMask(&masks[i], false);
        EXPECT_EQ(f->endMask(), i);
    }
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f->findMaskBit(&masks[i]), i);
    EXPECT_TRUE(log("renderable.drawArrays").empty());
    f->beginMask(&masks[7], true);
    EXPECT_EQ(f->maskFlag, 1);
    EXPECT_EQ(f->endMask(), 0);
    EXPECT_EQ(f->maskFlag, 0);
    EXPECT_EQ(f->findMaskBit(&masks[7]), 0);
    EXPECT_EQ(f->findMaskBit(&masks[0]), -1);
    // The clear was one full-screen draw with the stencil-clearing state.
    ASSERT_EQ(log("renderable.drawArrays").size(), 1u);
    EXPECT_EQ(log("renderable.applyState")[0].find("word=" + std::to_string(int64_t(kRenderStateClearStencil))) !=
                  std::string::npos,
              true);
}

TEST_F(TexturesAndFramebuffers, BindPublishesTexelSizesAndNeverOneOverZero) {
    KdFramebuffer* f = framebuffer();
    f->setColorAttachment(0, texture(9, 320, 240));
    f->bindForDrawing();
    EXPECT_EQ(KdFramebuffer::current(), f);
    EXPECT_FLOAT_EQ(graphics().texelSize[0], 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(graphics().texelSize[1], 1.0f / 240.0f);
    EXPECT_FLOAT_EQ(graphics().texelSize[2], 1.0f / 640.0f);
    f->setViewportOverride(0, 0, 100, 50);
    f->bindKeepingDepth();
    EXPECT_FLOAT_EQ(graphics().texelSize[0], 0.01f);
    EXPECT_EQ(f->fullRect().width, 100);
    KdFramebuffer* empty = framebuffer();
    empty->bindForDrawing();
    for (float t : graphics().texelSize) EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(empty->size(), 0u);
}

TEST_F(TexturesAndFramebuffers, ADeletedAttachmentLeavesTheFramebuffer) {
    KdFramebuffer* f = framebuffer();
    KdTexture* color = graphicsFactory()->createTexture();
    color->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, 9, 32, 32, 1, 0);
    f->setColorAttachment(1, color);
    EXPECT_EQ(f->colorAttachmentCount, 2);
    f->needsCreate = 0;
    delete color;
    EXPECT_EQ(f->colorAttachment(1), nullptr);
    EXPECT_EQ(f->colorAttachmentCount, 0);
    EXPECT_EQ(f->needsCreate, 1);
}

TEST_F(TexturesAndFramebuffers, DepthClearsDrawTheFarQuad) {
    KdFramebuffer* f = framebuffer();
    f->setColorAttachment(0, texture(9));
    f->setDepthAttachment(texture(61));
    f->bindForDrawing();
    f->depthClearPending = 1;
    recordingLog().clear();
    f->clearDepth();
    EXPECT_EQ(f->depthClearPending, 0);
    const uint16_t quadBuffer = graphics().quadVertexBuffer()->registryId;
    // The position attribute is sourced at byte 80: the quad at depth 1.
    EXPECT_EQ(log("renderable.bindVertexBuffer"),
              std::vector<std::string>{"renderable.bindVertexBuffer id=3 attribute=0 buffer=" +
                                       std::to_string(quadBuffer) + " offset=80"});
    const std::string state = log("renderable.applyState")[0];
    EXPECT_NE(state.find("word=" + std::to_string(int64_t(kRenderStateClearDepth))), std::string::npos);
    // Pipeline variant: float positions, colour writes off, format class 4.
    EXPECT_NE(state.find("variant=" + std::to_string(1 | 0x10 | 4 << 6)), std::string::npos);
}

TEST_F(TexturesAndFramebuffers, TheScreenWaitsForTheDisplayWithTheLockGivenBackAndABound) {
    KdFramebuffer* screen = graphicsDriver()->currentScreenFramebuffer();
    setDisplayWaitQuery([] { return true; });
    recordGameThread();
    GraphicsLockGuard held;  // the frame holds the graphics lock while it binds
    std::thread display([] {
        waitUntil([] { return displayFrameSignal().isWaiting(); });
        GraphicsLockGuard presenting;  // free while the game thread waits
        displayFrameSignal().post(0);
    });
    screen->bindForDrawing();
    display.join();
    EXPECT_TRUE(graphicsLock().isHeldByCurrentThread());
    EXPECT_EQ(KdFramebuffer::current(), screen);
    {
        // Without a signal the wait ends at its bound and the frame goes on.
        FakeClockScope time;
        std::atomic<bool> done{false};
        std::thread clock([&] {
            time.awaitPolls(1, done);
            time.clock.advance(displayWaitBoundSeconds() + 0.01);
        });
        screen->bindForDrawing();
        done = true;
        clock.join();
    }
    // Other framebuffers never wait.
    KdFramebuffer* other = framebuffer();
    other->bindForDrawing();
    EXPECT_EQ(KdFramebuffer::current(), other);
    clearGameThread();
    setDisplayWaitQuery(nullptr);
}

}  // namespace
}  // namespace keld::testing
