// A render record's per-frame path (layout check, ring advance, upload into
// the slot's buffer, bindings, draw call) must not touch the heap once its
// slots, buffers and programs exist: neither for geometry whose colours
// change every frame nor for a static mesh.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

constexpr int kRecordDrawAllocationSlot = 6;

struct PlainOwner : RenderRecordOwner {
    float storage[kTransformFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    KdUniformBuffer* transform = nullptr;
    float* transformStorage() override { return storage; }
    KdUniformBuffer*& transformBuffer() override { return transform; }
};

struct Quad {
    Geometry geometry;
    VertexAttributeArray positions, uvs, colours;
    Quad() {
        positions.init(0, kComponentFloat, 3, 0, false);
        uvs.init(5, kComponentFloat, 2, 0, false);
        colours.init(4, kComponentUnsignedByte, 4, 0, true);
        for (int i = 0; i < 4; ++i) {
            positions.appendFloat3(float(i & 1), float(i >> 1), 0.0f);
            uvs.appendFloat2(0.0f, 0.0f);
            colours.appendBytes4(255, 255, 255, 255);
        }
        geometry.addAttributeArray(&positions);
        geometry.addAttributeArray(&uvs);
        geometry.addAttributeArray(&colours);
    }
};

TEST(RecordDrawAllocation, DynamicAndStaticRecordsDrawWithoutAllocating) {
    resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
    createShaderTypes();
    graphicsDriver()->currentScreenFramebuffer()->bindForDrawing();
    {
        RenderQueueUnorderedBatch queue("l3dOpaque", 0);
        queue.setShader(0, 0);
        registerRenderQueue(kRecordDrawAllocationSlot, &queue);
        PlainOwner owner;
        Quad moving, still;
        KdBuffer* mesh = graphicsFactory()->createBuffer(0);
        still.positions.bindBuffer(mesh, 0);
        still.uvs.bindBuffer(mesh, 48);
        still.colours.bindBuffer(mesh, 80);
        RenderRecord records[2];
        Quad* quads[2] = {&moving, &still};
        for (int i = 0; i < 2; ++i) {
            records[i].setGeometry(2, &quads[i]->geometry, nullptr, nullptr, false, 0);
            records[i].owner = &owner;
            records[i].material.setLayerSlot(kRecordDrawAllocationSlot);
            records[i].drawRange->initArrays(5, 4);
        }
        uint8_t red = 0;
        auto frame = [&] {
            moving.colours.resetCount();
            for (int v = 0; v < 4; ++v) moving.colours.appendBytes4(red, 0, 0, 255);
            ++red;
            for (RenderRecord& record : records) record.draw();
        };
        frame();  // both slots of the moving record made
        recordingLog().clear();
        EXPECT_EQ(countAllocations(frame), 0);
        EXPECT_GT(recordingLog().count(RecOp::BufferMap), 100u);
        EXPECT_GT(recordingLog().count(RecOp::RenderableDrawArrays), 200u);
        for (RenderRecord& record : records) record.reset();
        graphicsInstance()->releaseVertexBuffer(mesh);
        graphicsInstance()->releaseUniformBuffer(owner.transform);
        clearRenderQueueSlot(kRecordDrawAllocationSlot);
    }
    releaseShaderTypes();
    stopRecordingGraphics();
    recordingLog().clear();
}

}  // namespace
}  // namespace keld::testing
