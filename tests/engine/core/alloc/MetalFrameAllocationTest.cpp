// A steady Metal frame on the fake (its log off) allocates nothing: the
// command buffer, encoders and drawable are reused, the encoder caches and
// the depth-stencil states are in place after the first frame.
#include <gtest/gtest.h>

#include <cstring>

#include "AllocationCounter.h"

#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/metal/MetalFrameTestSupport.h"
#include "engine/graphics/metal/objects/KdRenderableObject_Mtl.h"
#include "engine/graphics/metal/shader/KdShader_Mtl.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"

namespace keld::testing {
namespace {

TEST(MetalFrameAllocation, ASteadyFrameAllocatesNothing) {
    test::MetalFrame frame;
    frame.metal->logging = false;
    std::unique_ptr<KdShader> shader(graphicsFactory()->createShader("FL_PBR", ShaderStateKey{uint64_t(1) << 7, 0}));
    shader->build(1);
    ASSERT_TRUE(shader->isLinked);
    std::unique_ptr<KdRenderableObject> renderable(graphicsFactory()->createRenderable());
    std::unique_ptr<KdIndexBuffer> indices(graphicsFactory()->createIndexBuffer(0));
    uint16_t index[3] = {0, 1, 2};
    std::memcpy(indices->allocateData(6, false), index, 6);
    std::vector<std::unique_ptr<KdBuffer>> buffers;
    const auto draw = [&] {
        frame.begin();
        frame.screen().bindForDrawing();
        auto* pipeline = shader->pipeline(uint32_t(frame.screen().formatClass()) << kVariantFormatClassShift | 1);
        renderable->applyState(RenderStateRecord(kRenderStateDefault), pipeline);
        for (size_t i = 0; i < pipeline->attributes.size(); ++i) {
            if (buffers.size() <= i) {
                buffers.emplace_back(graphicsFactory()->createBuffer(0));
                std::vector<uint8_t> data(256, 1);
                buffers.back()->upload(256, data.data());
            }
            renderable->bindVertexBuffer(int(i), pipeline->attributes[i], buffers[i].get(), 0);
        }
        renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3, indices.get(), 0, 1);
        frame.end();
    };
    draw();
    EXPECT_EQ(countAllocations(draw), 0);
    EXPECT_TRUE(frame.metal->errors().empty()) << ::testing::PrintToString(frame.metal->errors());
}

}  // namespace
}  // namespace keld::testing
