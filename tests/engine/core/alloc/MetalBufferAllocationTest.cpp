// A Metal uniform buffer updated with the size it has allocates nothing:
// the ring writes into the shared buffer it keeps.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/graphics/metal/MetalTestSupport.h"
#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"

namespace keld::testing {
namespace {

TEST(MetalBufferAllocation, UnchangedSizeUpdatesDoNotAllocate) {
    test::MetalOnFake metal;
    metal.metal->logging = false;
    std::unique_ptr<KdUniformBuffer_Mtl> buffer(
        static_cast<KdUniformBuffer_Mtl*>(graphicsFactory()->createUniformBuffer(0)));
    buffer->setRingSize(3);
    for (const uint32_t size : {256u, 65536u}) {
        std::vector<uint8_t> data(size, 3);
        for (int i = 0; i < 3; ++i) {
            buffer->setData(data.data(), size);
            buffer->advanceRing();
        }
        EXPECT_EQ(countAllocations([&] {
                      buffer->setData(data.data(), size);
                      buffer->advanceRing();
                  }),
                  0)
            << size;
    }
}

}  // namespace
}  // namespace keld::testing
