// Render records drawing their own geometry on the recording back end: a
// frame of 10,000 records of a static mesh (checked, bound and drawn, never
// uploaded) and a frame of 1,000 four-vertex records whose colours change
// every frame (one map and upload each). The map and upload counts of one
// frame are reported beside the times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderTypes.h"

namespace {

constexpr int kRecordGeometryBenchSlot = 9;

struct Owner : keld::RenderRecordOwner {
    float storage[kTransformFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    keld::KdUniformBuffer* transform = nullptr;
    float* transformStorage() override { return storage; }
    keld::KdUniformBuffer*& transformBuffer() override { return transform; }
};

struct RecordGeometryBenchQuad {
    keld::Geometry geometry;
    keld::VertexAttributeArray positions, uvs, colours;
    RecordGeometryBenchQuad() {
        positions.init(0, keld::kComponentFloat, 3, 0, false);
        uvs.init(5, keld::kComponentFloat, 2, 0, false);
        colours.init(4, keld::kComponentUnsignedByte, 4, 0, true);
        for (int i = 0; i < 4; ++i) {
            positions.appendFloat3(float(i & 1), float(i >> 1), 0.0f);
            uvs.appendFloat2(float(i & 1), float(i >> 1));
            colours.appendBytes4(255, 255, 255, 255);
        }
        geometry.addAttributeArray(&positions);
        geometry.addAttributeArray(&uvs);
        geometry.addAttributeArray(&colours);
    }
    void recolour(uint8_t red) {
        colours.resetCount();
        for (int i = 0; i < 4; ++i) colours.appendBytes4(red, 0, 0, 255);
    }
};

// The renderer on the recording back end with one queue in the slot.
struct RecordGeometryBenchScene {
    std::unique_ptr<keld::RenderQueueUnorderedBatch> queue;
    Owner owner;
    RecordGeometryBenchScene() {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        keld::createShaderTypes();
        keld::graphicsDriver()->currentScreenFramebuffer()->bindForDrawing();
        queue = std::make_unique<keld::RenderQueueUnorderedBatch>("l3dOpaque", 0);
        queue->setShader(0, 0);
        keld::registerRenderQueue(kRecordGeometryBenchSlot, queue.get());
    }
    ~RecordGeometryBenchScene() {
        keld::clearRenderQueueSlot(kRecordGeometryBenchSlot);
        queue.reset();
        if (keld::IGraphics* g = keld::graphicsInstance()) g->releaseUniformBuffer(owner.transform);
        keld::releaseShaderTypes();
        keld::stopRecordingGraphics();
        keld::recordingLog().clear();
    }
    void attach(keld::RenderRecord& record, keld::Geometry& geometry, int slots) {
        record.setGeometry(slots, &geometry, nullptr, nullptr, false, 0);
        record.owner = &owner;
        record.material.setLayerSlot(kRecordGeometryBenchSlot);
        record.drawRange->initArrays(5, 4);
    }
};

// The counts of one frame; the log holds a frame of 1,000 records, so larger
// frames are counted over their first 1,000 and scaled.
void reportCounts(benchmark::State& state, int records, const std::function<void(size_t)>& frame) {
    const size_t counted = size_t(std::min(records, 1000));
    keld::recordingLog().clear();
    frame(counted);
    const double scale = double(records) / double(counted);
    state.counters["maps/frame"] = scale * double(keld::recordingLog().count(keld::RecOp::BufferMap));
    state.counters["uploads/frame"] = scale * double(keld::recordingLog().count(keld::RecOp::BufferUpload));
    state.counters["draws/frame"] = scale * double(keld::recordingLog().count(keld::RecOp::RenderableDrawArrays));
}

void BM_StaticRecordsFrame(benchmark::State& state) {
    const int records = int(state.range(0));
    RecordGeometryBenchScene scene;
    RecordGeometryBenchQuad mesh;
    keld::KdBuffer* buffer = keld::graphicsFactory()->createBuffer(0);
    buffer->upload(96, nullptr);
    mesh.positions.bindBuffer(buffer, 0);
    mesh.uvs.bindBuffer(buffer, 48);
    mesh.colours.bindBuffer(buffer, 80);
    std::vector<keld::RenderRecord> list(static_cast<size_t>(records));
    for (keld::RenderRecord& record : list) scene.attach(record, mesh.geometry, 1);
    auto frame = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) list[i].draw();
    };
    frame(list.size());
    for (auto _ : state) {
        keld::recordingLog().clear();
        frame(list.size());
    }
    reportCounts(state, records, frame);
    state.SetItemsProcessed(state.iterations() * records);
    list.clear();
    keld::graphicsInstance()->releaseVertexBuffer(buffer);
}
BENCHMARK(BM_StaticRecordsFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DynamicUploadsFrame(benchmark::State& state) {
    const int records = int(state.range(0));
    RecordGeometryBenchScene scene;
    std::vector<std::unique_ptr<RecordGeometryBenchQuad>> quads;
    std::vector<keld::RenderRecord> list(static_cast<size_t>(records));
    for (keld::RenderRecord& record : list) {
        quads.push_back(std::make_unique<RecordGeometryBenchQuad>());
        scene.attach(record, quads.back()->geometry, 2);
    }
    uint8_t red = 0;
    auto frame = [&](size_t n) {
        ++red;
        for (size_t i = 0; i < n; ++i) {
            quads[i]->recolour(red);
            list[i].draw();
        }
    };
    frame(list.size());
    frame(list.size());
    for (auto _ : state) {
        keld::recordingLog().clear();
        frame(list.size());
    }
    reportCounts(state, records, frame);
    state.SetItemsProcessed(state.iterations() * records);
    list.clear();
}
BENCHMARK(BM_DynamicUploadsFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
