// The buffer bases: the resize policy, the index buffer's CPU copy and the
// uniform buffer's frame stamp and owned data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/os/FrameClock.h"
#include "engine/graphics/objects/BufferReallocPolicy.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "support/GraphicsDoubles.h"
#include "support/TestClock.h"

namespace keld::testing {
namespace {

// The application clock, moved in frames of 0.1 s.
struct ApplicationTime {
    ApplicationTime() {
        resetFrameClock();
        setFrameRate(10.0f);
    }
    ~ApplicationTime() { resetFrameClock(); }
    void advanceFrames(int frames) {
        for (int i = 0; i < frames; ++i) countFrame();
    }
};

TEST(BufferReallocPolicy, GrowingAlwaysAndEqualNeverRecreatesInEveryMode) {
    ApplicationTime time;
    for (const uint8_t mode : {0, 1, 2, 3, 255}) {
        BufferReallocPolicy policy;
        policy.mode = mode;
        policy.shrinkThreshold = 4096;
        policy.shrinkDelay = 2.0f;
        EXPECT_FALSE(policy.shouldReallocate(100, 100)) << "mode " << int(mode);
        EXPECT_TRUE(policy.shouldReallocate(100, 200)) << "mode " << int(mode);
    }
}

TEST(BufferReallocPolicy, ShrinksByMode) {
    ApplicationTime time;
    const struct {
        const char* name;
        uint8_t mode;
        bool recreates;
    } rows[] = {
        {"at once", BufferReallocPolicy::kAlways, true},
        {"never", BufferReallocPolicy::kNeverShrink, false},
        {"unknown mode acts as at once", 3, true},
        {"delayed, no delay", BufferReallocPolicy::kShrinkAfterDelay, true},
    };
    for (const auto& row : rows) {
        BufferReallocPolicy policy;
        policy.mode = row.mode;
        EXPECT_EQ(policy.shouldReallocate(100000, 1), row.recreates) << row.name;
    }
}

TEST(BufferReallocPolicy, DelayedShrinkCountsApplicationTime) {
    ApplicationTime time;
    FakeClockScope process(10.0);
    BufferReallocPolicy delayed;
    delayed.mode = BufferReallocPolicy::kShrinkAfterDelay;
    delayed.shrinkThreshold = 4096;
    delayed.shrinkDelay = 2.0f;

    // A surplus below the threshold never re-creates and keeps the timer cleared.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(delayed.shouldReallocate(10000, 9000));
        EXPECT_EQ(delayed.surplusSince, 0.0);
        time.advanceFrames(10);
    }

    time.advanceFrames(7);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 5000));  // first seen
    const double firstSeen = currentTime();
    EXPECT_EQ(delayed.surplusSince, firstSeen);
    // Process time alone does not count.
    process.clock.advance(60.0);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 5000));
    time.advanceFrames(19);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 5000));
    time.advanceFrames(1);
    EXPECT_TRUE(delayed.shouldReallocate(10000, 5000));
    // The re-creation keeps the wait: the next large surplus re-creates at once.
    EXPECT_TRUE(delayed.shouldReallocate(9000, 4000));
    EXPECT_EQ(delayed.surplusSince, firstSeen);

    // Only a small surplus clears it; then the wait starts again.
    EXPECT_FALSE(delayed.shouldReallocate(10000, 9000));
    EXPECT_EQ(delayed.surplusSince, 0.0);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 5000));
    time.advanceFrames(19);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 5000));
    time.advanceFrames(1);
    EXPECT_TRUE(delayed.shouldReallocate(10000, 5000));
}

TEST(BufferReallocPolicy, DelayedShrinkFirstSeenAtApplicationTimeZeroStillWaits) {
    ApplicationTime time;
    BufferReallocPolicy delayed;
    delayed.mode = BufferReallocPolicy::kShrinkAfterDelay;
    delayed.shrinkDelay = 2.0f;
    EXPECT_FALSE(delayed.shouldReallocate(10000, 5000));
    time.advanceFrames(10);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 5000));
    time.advanceFrames(10);
    EXPECT_TRUE(delayed.shouldReallocate(10000, 5000));
}

class Buffers : public RecordingGraphicsTest {};

TEST_F(Buffers, IndexBufferReserveKeepsALargeEnoughCopyAndCommitUploadsOnce) {
    auto* buffer = static_cast<KdIndexBuffer_Rec*>(graphicsFactory()->createIndexBuffer(0));
    auto* data = static_cast<uint16_t*>(buffer->allocateData(12, false));
    for (int i = 0; i < 6; ++i) data[i] = uint16_t(i * 3);
    buffer->commit();
    buffer->commit();
    EXPECT_EQ(buffer->uploads, 1);
    ASSERT_EQ(buffer->bytes.size(), 12u);
    EXPECT_EQ(std::memcmp(buffer->bytes.data(), data, 12), 0);

    EXPECT_EQ(buffer->reserveData(8, false, true), data);  // large enough: same memory, not dirty
    EXPECT_FALSE(buffer->dirty);
    auto* grown = static_cast<uint16_t*>(buffer->reserveData(24, true, true));
    EXPECT_TRUE(buffer->dirty);
    EXPECT_EQ(grown[5], 15);  // the old content was kept
    buffer->commit();
    EXPECT_EQ(buffer->data(), nullptr);  // freed after upload
    EXPECT_EQ(buffer->uploads, 2);

    buffer->release();  // the API object goes: the next commit uploads again
    EXPECT_TRUE(buffer->dirty);
    void* adopted = std::malloc(6);
    buffer->adoptData(adopted, 6, false);
    buffer->commit();
    EXPECT_EQ(buffer->uploads, 3);
    graphics().releaseIndexBuffer(buffer);
}

TEST_F(Buffers, UniformBufferStampsTheFrameOnEveryWrite) {
    KdUniformBuffer* buffer = graphicsFactory()->createUniformBuffer(0);
    setRenderFrameNumber(41);
    EXPECT_FALSE(buffer->isCurrentFrame());
    float block[28] = {1.0f};
    buffer->setData(block, sizeof block);
    EXPECT_TRUE(buffer->isCurrentFrame());
    advanceRenderFrameNumber();
    EXPECT_FALSE(buffer->isCurrentFrame());
    buffer->map(16);
    buffer->unmap();
    EXPECT_TRUE(buffer->isCurrentFrame());

    void* owned = buffer->allocateOwnedData(112);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(buffer->dataLength(), 112u);
    EXPECT_EQ(static_cast<uint8_t*>(owned)[111], 0);
    float outside[4];
    buffer->setDataReference(outside, sizeof outside);  // frees the owned block
    EXPECT_EQ(buffer->data(), outside);
    graphics().releaseUniformBuffer(buffer);
}

TEST_F(Buffers, ADyingUniformBufferLeavesTheSharedBlockBindings) {
    KdUniformBuffer* buffer = graphicsFactory()->createUniformBuffer(0);
    graphics().setBlockBinding(kBlockLight, buffer, 64);
    graphics().currentTransformBlock = buffer;
    delete buffer;
    EXPECT_EQ(graphics().blockBinding(kBlockLight).buffer, nullptr);
    EXPECT_EQ(graphics().currentTransformBlock, nullptr);
}

}  // namespace
}  // namespace keld::testing
