// Metal buffers on the fake: the shared-storage ring, its reuse and resize
// policy (on the application clock), rotation, emptying, the index buffer's
// CPU copy after a release, and a buffer the device refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MetalTestSupport.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/metal/buffers/KdBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdIndexBuffer_Mtl.h"
#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "support/TestClock.h"

namespace keld {
namespace {

class MetalBufferTest : public ::testing::Test {
protected:
    test::MetalOnFake metal;
    std::vector<uint8_t> bytes(size_t n, uint8_t seed = 1) {
        std::vector<uint8_t> b(n);
        for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
        return b;
    }
    template <typename T>
    std::unique_ptr<T> make(T* made) {
        metal.metal->clearLog();
        return std::unique_ptr<T>(made);
    }
};

TEST_F(MetalBufferTest, UploadsReuseTheBufferAndMakeALargerOne) {
    auto buffer = make(static_cast<KdBuffer_Mtl*>(graphicsFactory()->createBuffer(0)));
    const int live = metal.metal->live(MetalKind::Buffer);
    buffer->minimumSize = 256;
    const std::vector<uint8_t> hundred = bytes(100);
    buffer->upload(100, hundred.data());
    EXPECT_EQ(metal.metal->log(), std::vector<std::string>{metal.metal->log().front()});
    EXPECT_EQ(metal.metal->log().front().rfind("newBufferWithLength(256, 0) -> buffer#", 0), 0u);
    ASSERT_TRUE(buffer->isCreated());
    EXPECT_EQ(std::memcmp(buffer->ring.currentBuffer()->contents(), hundred.data(), 100), 0);
    metal.metal->clearLog();
    buffer->upload(100, bytes(100, 9).data());
    EXPECT_TRUE(metal.metal->log().empty()) << "no device call";
    EXPECT_EQ(static_cast<uint8_t*>(buffer->ring.currentBuffer()->contents())[0], 9);
    const std::vector<uint8_t> three = bytes(300);
    buffer->upload(300, three.data());
    ASSERT_EQ(metal.metal->log().size(), 1u);
    EXPECT_EQ(metal.metal->log()[0].rfind("newBufferWithBytes(" + RecordingMetal::describeBytes(three.data(), 300) +
                                              ", 300, 0)",
                                          0),
              0u)
        << metal.metal->log()[0];
    EXPECT_EQ(metal.metal->live(MetalKind::Buffer), live + 1) << "the 256-byte buffer was released";
}

TEST_F(MetalBufferTest, DelayedShrinkKeepsTheLargerBufferOnTheApplicationClock) {
    resetFrameClock();
    setFrameRate(10.0f);
    FakeClockScope process(10.0);
    for (const bool large : {true, false}) {
        SCOPED_TRACE(large ? "20000 to 1000" : "5000 to 2000");
        auto buffer = make(static_cast<KdUniformBuffer_Mtl*>(graphicsFactory()->createUniformBuffer(0)));
        buffer->policy.mode = BufferReallocPolicy::kShrinkAfterDelay;
        buffer->policy.shrinkThreshold = 4096;
        buffer->policy.shrinkDelay = 2.0f;
        const uint32_t first = large ? 20000 : 5000, second = large ? 1000 : 2000;
        const std::vector<uint8_t> data = bytes(first);
        buffer->setData(data.data(), first);
        // Every frame the smaller size, for three seconds.
        for (int frame = 0; frame < 30; ++frame) {
            buffer->setData(data.data(), second);
            const int allocated = buffer->ring.allocated[0];
            // 2 s after the first smaller request: frames 0-19 keep it.
            if (large && frame >= 20) EXPECT_EQ(allocated, int(second)) << frame;
            else EXPECT_EQ(allocated, int(first)) << frame;
            countFrame();
        }
    }
    resetFrameClock();
}

TEST_F(MetalBufferTest, TheRingRotatesAndEmpties) {
    auto uniforms = make(static_cast<KdUniformBuffer_Mtl*>(graphicsFactory()->createUniformBuffer(0)));
    uniforms->setRingSize(3);
    std::vector<MtlBuffer*> entries;
    std::vector<int> order;
    for (int frame = 0; frame < 4; ++frame) {
        order.push_back(uniforms->ring.current);
        uniforms->setData(bytes(64).data(), 64);
        entries.push_back(uniforms->ring.currentBuffer());
        uniforms->advanceRing();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_NE(entries[0], entries[1]);
    EXPECT_NE(entries[1], entries[2]);
    EXPECT_EQ(entries[3], entries[0]);
    uniforms->setData(nullptr, 0);
    EXPECT_EQ(uniforms->ring.currentBuffer(), nullptr);
    for (const MtlRef<MtlBuffer>& b : uniforms->ring.buffers) EXPECT_FALSE(b);
    metal.metal->clearLog();
    uniforms->setData(bytes(64).data(), 64);
    ASSERT_EQ(metal.metal->log().size(), 1u);
    EXPECT_NE(metal.metal->log()[0].find(", 64, 0) -> buffer#"), std::string::npos) << "options 0";
}

TEST_F(MetalBufferTest, AReleasedIndexBufferUploadsItsCopyAgainAndARefusedOneIsNotCreated) {
    auto indices = make(static_cast<KdIndexBuffer_Mtl*>(graphicsFactory()->createIndexBuffer(0)));
    const std::vector<uint8_t> data = bytes(96);
    std::memcpy(indices->allocateData(96, false), data.data(), 96);
    indices->commit();
    ASSERT_TRUE(indices->isCreated());
    indices->release();
    EXPECT_FALSE(indices->isCreated());
    indices->commit();
    ASSERT_TRUE(indices->isCreated());
    EXPECT_EQ(std::memcmp(indices->ring.currentBuffer()->contents(), data.data(), 96), 0);

    auto refused = make(static_cast<KdBuffer_Mtl*>(graphicsFactory()->createBuffer(0)));
    metal.metal->refuseBuffers(1);
    EXPECT_EQ(refused->map(128), nullptr);
    EXPECT_FALSE(refused->isCreated());
    EXPECT_EQ(metal.metal->errors().size(), 1u);
}

}  // namespace
}  // namespace keld
