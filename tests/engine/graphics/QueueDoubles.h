#pragma once
// Doubles for the material, queue and pass tests: an owner of render records
// that writes quads (or any vertex count) into the shared batch buffers and
// can be a stencil mask, a layer's queue set registered in a slot, a pass
// that renders its queue lists, and a fixture that runs them on the
// recording back end with the shader types made.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/RenderQueueMaskedTopObjects.h"
#include "engine/graphics/queues/RenderQueueObscuredObjects.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueSortedBatch.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {

// The light-by-id table the scene installs later; tests fill it and install
// findTestLight through setLightLookup.
inline std::map<uint16_t, RenderLight*>& testLightTable() {
    static std::map<uint16_t, RenderLight*> table;
    return table;
}
inline RenderLight* findTestLight(uint16_t id) {
    auto it = testLightTable().find(id);
    return it == testLightTable().end() ? nullptr : it->second;
}

// Geometry of `vertices` positions and as many triangles as fit, each
// triangle (i, i + 1, i + 2) within the vertices.
struct StripGeometry : TestGeometry {
    std::vector<uint16_t> indices;
    explicit StripGeometry(uint32_t vertices = 4, uint32_t triangles = 2) {
        for (uint32_t i = 0; i < vertices; ++i) {
            positions.insert(positions.end(), {float(i), float(i % 7), 0.0f});
            uvs.insert(uvs.end(), {0.5f, 0.5f});
        }
        for (uint32_t t = 0; t < triangles; ++t) {
            const uint32_t first = vertices >= 3 ? t % (vertices - 2) : 0;
            indices.insert(indices.end(), {uint16_t(first), uint16_t(first + 1), uint16_t(first + 2)});
        }
    }
    uint32_t triangles() const { return uint32_t(indices.size() / 3); }
};

// A display object as the renderer sees it: records write their geometry
// through the batch writer; it can clip as a plain rectangle or be drawn as a
// stencil mask.
struct TestOwner : ReferenceObject, RenderRecordOwner {
    float storage[kTransformFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    KdUniformBuffer* transform = nullptr;
    std::shared_ptr<StripGeometry> geometry = std::make_shared<StripGeometry>();
    bool batchGeometry = true;
    bool throughBatch = false;
    bool hasClip = false;
    ClipRect clip;
    bool skinned = false;
    int maskDraws = 0;
    int loneSteps = 0;
    int32_t silhouetteColor = -1;
    const void* group = nullptr;
    // Every record this owner wrote, in order.
    std::vector<const RenderRecord*> written;

    ~TestOwner() override {
        if (IGraphics* g = graphicsInstance()) g->releaseUniformBuffer(transform);
        else delete transform;
    }
    float* transformStorage() override { return storage; }
    KdUniformBuffer*& transformBuffer() override { return transform; }
    bool isSkinned() const override { return skinned; }
    bool hasBatchGeometry(const RenderRecord&) const override { return batchGeometry; }
    bool drawsThroughBatch(const RenderRecord&) const override { return throughBatch; }
    BatchWriteResult writeBatch(KdShader*, RenderQueue& queue, RenderRecord& record, bool) override {
        BatchContext* context = queue.batchContext();
        if (!context) return {};
        VertexAppendContext append;
        append.worldMatrix = storage;
        const uint32_t vertices = appendVertices(*geometry, context->streams, context->streamCount, append);
        appendIndices(context->batch, geometry->indices.data(), geometry->triangles(), false);
        written.push_back(&record);
        return {geometry->triangles(), vertices};
    }
    void prepareLoneDraw(RenderRecord&) override { ++loneSteps; }
    bool clipRectangle(ClipRect& out) const override {
        if (hasClip) out = clip;
        return hasClip;
    }
    void drawAsMask(const ShaderStateKey&) override {
        ++maskDraws;
        const KdFramebuffer* framebuffer = KdFramebuffer::current();
        maskFlagSeen = framebuffer && framebuffer->maskFlag;
    }
    const void* obscuredGroup() const override { return group ? group : this; }
    int32_t obscuredColor() const override { return silhouetteColor; }
    bool maskFlagSeen = false;

    // A record of this owner with the geometry's counts.
    void adopt(RenderRecord& record) {
        record.owner = this;
        record.vertexCount = int32_t(geometry->vertexCount());
        record.ownDrawRange().initTriangles(nullptr, 0, geometry->triangles());
    }
};

// A pass that renders all four of its lists.
struct QueuePass : RenderPass {
    QueuePass() : RenderPass("QueuePass") {}
    bool bindScreen = true;
    void render() override {
        if (bindScreen) {
            if (KdFramebuffer* screen = graphicsDriver()->currentScreenFramebuffer()) screen->bindForDrawing();
        }
        renderQueueLists(-1, -1);
    }
    void releaseTargets() override {}
    void resize() override {}
};

// The renderer on the recording back end with the shader types, a display
// object walker for masks, and queues owned by the test.
class QueueTest : public RecordingGraphicsTest {
protected:
    std::vector<std::unique_ptr<RenderQueue>> queues;
    std::map<uint16_t, ReferenceObject*> maskObjects;
    std::vector<int> slots;

    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        createShaderTypes();
        maskWalker_.test = this;
        setDisplayObjectWalker(&maskWalker_);
    }
    void TearDown() override {
        for (int slot : slots) clearRenderQueueSlot(slot);
        queues.clear();
        releaseShaderTypes();
        RecordingGraphicsTest::TearDown();
    }

    // A queue of kind Q in `slot` (0: not registered), drawing built-in shader 0.
    template <class Q>
    Q& makeQueue(const char* name, uint32_t required, int slot = 0, uint64_t depthBits = 0x7) {
        auto queue = std::make_unique<Q>(name, required);
        queue->setShader(0, 0);
        queue->renderStateTemplate = (kRenderStateDefault & ~uint64_t(0x1F)) | depthBits;
        Q& ref = *queue;
        queues.push_back(std::move(queue));
        if (slot) {
            registerRenderQueue(slot, &ref);
            if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
        }
        return ref;
    }

    // Piece 0.5's 3D layer queue set in `slot`, in registration order.
    void make3DLayerQueues(int slot) {
        struct Row {
            const char* name;
            uint32_t required;
            uint64_t depth;
        } rows[] = {
            {"l3dOpaque", 0, 7},        {"l3dTopWithDepthSortedMasks", 0x2040, 0}, {"l3dTop", 0x40, 0},
            {"l3dBottom", 0x1, 0},      {"l3dOpaqueObscured", 0x400, 0x12},       {"l3dSkyboxAlpha", 0x28, 14},
            {"l3dSkybox", 0x8, 14},     {"l3dAlpha", 0x20, 6},                    {"l3dOpaqueNoDepthWrite", 0x4000, 6},
            {"l3dOrderedOpaque", 0x4, 7}, {"l3dOpaqueFirst", 0x200, 7},           {"l3dDiscreteAlphaIgnoreLighting", 0x8810, 7},
            {"l3dDlAfter", 0x800, 7},   {"l3dDiscreteAlpha", 0x10, 7},            {"l3dManualShader", 0x1000, 7},
            {"l3dOpaqueFallback", 0, 7},
        };
        for (const Row& row : rows) {
            RenderQueue& q = makeQueue<RenderQueueUnorderedBatch>(row.name, row.required, slot, row.depth);
            if (std::string(row.name) == "l3dDlAfter") q.alternateMask = 0x8000;
            const std::string name = row.name;
            if (name == "l3dAlpha" || name == "l3dSkyboxAlpha" || name == "l3dOpaqueNoDepthWrite" ||
                name == "l3dOpaqueObscured") {
                q.noDepthWrite = 1;
            }
        }
    }

    RenderQueue* queueNamed(const std::string& name) {
        for (auto& q : queues) {
            if (q->name() == name) return q.get();
        }
        return nullptr;
    }

    void addMask(uint16_t id, ReferenceObject* object) { maskObjects[id] = object; }

    // Draw calls of the log since its last clear, as {op, count} in order.
    std::vector<std::string> draws() { return log("renderable.draw"); }

private:
    struct MaskWalker : TestWalker {
        QueueTest* test = nullptr;
        ReferenceObject* findById(uint16_t id) override {
            auto it = test->maskObjects.find(id);
            return it == test->maskObjects.end() ? nullptr : it->second;
        }
    };
    MaskWalker maskWalker_;
};

}  // namespace keld::testing
