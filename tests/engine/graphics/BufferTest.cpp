// The buffer bases: the resize policy, the index buffer's CPU copy and the
// uniform buffer's frame stamp and owned data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/graphics/objects/BufferReallocPolicy.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "support/GraphicsDoubles.h"
#include "support/TestClock.h"

namespace keld::testing {
namespace {

TEST(BufferReallocPolicy, DecidesByModeWhenShrinking) {
    FakeClockScope time(10.0);
    BufferReallocPolicy always;
    EXPECT_TRUE(always.shouldReallocate(100, 200));
    EXPECT_FALSE(always.shouldReallocate(200, 200));
    EXPECT_TRUE(always.shouldReallocate(200, 100));
    BufferReallocPolicy never;
    never.mode = BufferReallocPolicy::kNeverShrink;
    EXPECT_TRUE(never.shouldReallocate(100, 200));
    EXPECT_FALSE(never.shouldReallocate(100000, 1));

    BufferReallocPolicy delayed;
    delayed.mode = BufferReallocPolicy::kShrinkAfterDelay;
    delayed.shrinkThreshold = 4096;
    delayed.shrinkDelay = 2.0f;
    EXPECT_FALSE(delayed.shouldReallocate(10000, 8000));  // surplus below the threshold
    EXPECT_FALSE(delayed.shouldReallocate(10000, 4000));  // the wait starts
    time.clock.advance(1.9);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 4000));
    time.clock.advance(0.1);
    EXPECT_TRUE(delayed.shouldReallocate(10000, 4000));
    // A small surplus stops a running wait.
    EXPECT_FALSE(delayed.shouldReallocate(10000, 4000));
    time.clock.advance(5.0);
    EXPECT_FALSE(delayed.shouldReallocate(10000, 9000));
    EXPECT_FALSE(delayed.shouldReallocate(10000, 4000));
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
