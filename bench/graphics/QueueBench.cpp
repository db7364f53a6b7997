// A frame of sprites through each kind of render queue on the recording back
// end: add, prepare, fill the shared buffers and render, with the sprites in
// blocks of one material so that the draws equal the material changes. The
// bytes the batches write per second are measured against memcpy of the same
// bytes; the unordered queue's add is measured on its own with 1,000 groups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/VertexSource.h"
#include "engine/graphics/queues/RenderQueueMaskedTopObjects.h"
#include "engine/graphics/queues/RenderQueueObscuredObjects.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueSortedBatch.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/queues/VertexAppend.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"

namespace {

constexpr int kSlot = 8;
constexpr int kQueueBenchSprites = 10000;

struct Quad : keld::VertexSource {
    float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    uint32_t vertexCount() const override { return 4; }
    bool findArray(int id, keld::VertexArrayView& out) const override {
        if (id != 5) return false;
        out = {reinterpret_cast<const uint8_t*>(uvs), 8, 8, 2};
        return true;
    }
    bool positionsAt(float, keld::PositionFrames& out) override {
        out.first = {reinterpret_cast<const uint8_t*>(positions), 12, 12, 3};
        return true;
    }
};

// A sprite: one quad record written through the batch writer.
struct QueueBenchSprite : keld::ReferenceObject, keld::RenderRecordOwner {
    float storage[28] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    keld::KdUniformBuffer* transform = nullptr;
    keld::RenderRecord record;
    const void* groupObject = nullptr;
    ~QueueBenchSprite() override {
        if (keld::IGraphics* g = keld::graphicsInstance()) g->releaseUniformBuffer(transform);
    }
    static Quad& quad() {
        static Quad q;
        return q;
    }
    float* transformStorage() override { return storage; }
    keld::KdUniformBuffer*& transformBuffer() override { return transform; }
    bool hasBatchGeometry(const keld::RenderRecord&) const override { return true; }
    keld::BatchWriteResult writeBatch(keld::KdShader*, keld::RenderQueue& queue, keld::RenderRecord&,
                                      bool) override {
        static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        keld::BatchContext* c = queue.batchContext();
        keld::VertexAppendContext append;
        append.worldMatrix = storage;
        const uint32_t vertices = keld::appendVertices(quad(), c->streams, c->streamCount, append);
        keld::appendIndices(c->batch, indices, 2, false);
        return {2, vertices};
    }
    bool clipRectangle(keld::ClipRect&) const override { return false; }
    const void* obscuredGroup() const override { return groupObject; }
};

struct Masks : keld::DisplayObjectWalker {
    QueueBenchSprite masks[7];
    void reapplyViewports() override {}
    void applyGlobalSpecular(float) override {}
    void applyGlobalGloss(float, float) override {}
    keld::ReferenceObject* findById(uint16_t id) override { return id >= 1 && id <= 7 ? &masks[id - 1] : nullptr; }
    void refreshGraphicsState() override {}
};

struct BenchPass : keld::RenderPass {
    void render() override {
        if (keld::KdFramebuffer* screen = keld::graphicsDriver()->currentScreenFramebuffer()) screen->bindForDrawing();
        renderQueueLists(-1, -1);
    }
    void releaseTargets() override {}
    void resize() override {}
};

// The renderer with one queue of kind Q holding `sprites` sprites in blocks
// of `materials` materials.
template <class Q>
struct Frame {
    Masks masks;
    std::unique_ptr<Q> queue;
    BenchPass pass;
    std::vector<std::unique_ptr<QueueBenchSprite>> sprites;
    Frame(int count, int materials) {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        keld::createShaderTypes();
        keld::setDisplayObjectWalker(&masks);
        queue = std::make_unique<Q>("bench", 0);
        queue->setShader(0, 0);
        keld::registerRenderQueue(kSlot, queue.get());
        pass.addQueue(0, queue.get());
        keld::graphicsInstance()->passChain().append(&pass);
        keld::graphicsInstance()->setMainPass(&pass);
        keld::graphicsInstance()->beginFrame(0.016f);
        const int block = std::max(1, count / materials);
        for (int i = 0; i < count; ++i) {
            auto sprite = std::make_unique<QueueBenchSprite>();
            const int material = i / block;
            keld::RenderRecord& r = sprite->record;
            r.owner = sprite.get();
            r.vertexCount = 4;
            r.ownDrawRange().initTriangles(nullptr, 0, 2);
            r.material.setLayerSlot(kSlot);
            r.material.setScissorRect(int16_t(material), 0, 4000, 4000);
            r.sortDepth = float(count - i);
            sprite->groupObject = &masks.masks[material % 7];
            if (std::is_same_v<Q, keld::RenderQueueMaskedTopObjects>) {
                r.material.setStencilMask(uint16_t(1 + material % 7), false, true);
            }
            sprites.push_back(std::move(sprite));
        }
    }
    ~Frame() {
        keld::graphicsInstance()->setMainPass(nullptr);
        keld::graphicsInstance()->passChain().remove(&pass);
        keld::clearRenderQueueSlot(kSlot);
        sprites.clear();
        queue.reset();
        keld::setDisplayObjectWalker(nullptr);
        keld::releaseShaderTypes();
        keld::stopRecordingGraphics();
        keld::recordingLog().clear();
    }
    // One frame; returns the bytes the batches wrote and counts the draws.
    uint64_t run(size_t& draws) {
        keld::IGraphics& g = *keld::graphicsInstance();
        keld::recordingLog().clear();
        g.beginFrame(0.016f);
        for (auto& sprite : sprites) queue->add(sprite->record);
        g.finalRender();
        const uint64_t bytes = uint64_t(queue->indexBytes()) + queue->vertexBytes();
        g.endFrame();
        keld::clearAllRenderQueues();
        draws = keld::recordingLog().count(keld::RecOp::RenderableDrawIndexed);
        return bytes;
    }
};

template <class Q>
void BM_QueueFrame(benchmark::State& state) {
    const int count = std::is_same_v<Q, keld::RenderQueueSortedBatch> ? keld::RenderQueueSortedBatch::kMaxDrawables
                                                                      : kQueueBenchSprites;
    Frame<Q> frame(count, int(state.range(0)));
    size_t draws = 0;
    uint64_t bytes = 0;
    for (auto _ : state) bytes += frame.run(draws);
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["draws"] = double(draws);
    state.counters["sprites"] = count;
}
BENCHMARK_TEMPLATE(BM_QueueFrame, keld::RenderQueueUnorderedBatch)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_QueueFrame, keld::RenderQueueOrderedBatch)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_QueueFrame, keld::RenderQueueSortedBatch)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_QueueFrame, keld::RenderQueueObscuredObjects)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_QueueFrame, keld::RenderQueueMaskedTopObjects)->Arg(7)->Unit(benchmark::kMillisecond);

// The peer: copying a frame's batch bytes of 10,000 sprites (four vertices
// of 24 bytes and six 16-bit indices each) with memcpy.
void BM_QueueFrameMemcpy(benchmark::State& state) {
    const size_t bytes = size_t(kQueueBenchSprites) * (4 * 24 + 12);
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_QueueFrameMemcpy);

// Adding 10,000 sprites of 1,000 materials to an unordered queue.
void BM_UnorderedAdd1000Buckets(benchmark::State& state) {
    Frame<keld::RenderQueueUnorderedBatch> frame(kQueueBenchSprites, 1000);
    for (auto _ : state) {
        for (auto& sprite : frame.sprites) frame.queue->add(sprite->record);
        frame.queue->clear();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueueBenchSprites);
}
BENCHMARK(BM_UnorderedAdd1000Buckets)->Unit(benchmark::kMicrosecond);

}  // namespace
