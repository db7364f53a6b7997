// A 3D layer's frame of 10,000 drawables on the recording back end: the
// render walk with each drawable's queue selection from its queue word
// (mixed over every queue of the layer) and its submission (mixed draw
// orders, so the ordered queues gather nested queues), then
// clearRenderQueues. Its peer is libstdc++'s stable_sort putting the same
// 10,000 (queue, draw order) keys in order. Also the per-frame rebuild of a
// layer's active lights (100 lights), against stable_sort of the lights that
// take part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/Object.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/scene/Light.h"

namespace {

constexpr int kGroups = 100;
constexpr int kPerGroup = 100;
constexpr int kLights = 100;

// Queue words by drawable, over every queue of the layer; the sorted
// queues ("l3dOrderedOpaque", "l3dAlpha") stay below their 1,024 limit.
constexpr uint32_t kWords[20] = {0,     0,     0,     0,      0,     0,   0,      0,      0x200, 0x4000,
                                 0x4,   0x1,   0x10,  0x20,   0x40,  0x2040, 0x8, 0x8000, 0x400, 0x1000};

// Selects its queue each frame and submits its record with its draw order.
struct Drawable : keld::DisplayObject {
    Drawable(uint32_t word, int32_t order, int slot) {
        flags |= keld::kFlagDrawable;
        keld::RenderRecord* record = addRenderRecord();
        record->material.queueWord = word;
        record->material.setLayerSlot(uint32_t(slot));
        // Blending comes from the material, not from the word alone.
        if (word & 0x20) record->material.setColor(0xFFFFFF80u);
        drawOrder = order;
    }
    bool prepareRenderRecord(keld::RenderRecord* record) override {
        record->material.updateRenderQueue();
        return true;
    }
    void submitRenderRecord(keld::RenderRecord* record) override { record->submit(drawOrder, layer); }
};

struct World {
    keld::Layer3D* layer = nullptr;
    std::vector<std::pair<uint32_t, int32_t>> keys;

    World() {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        keld::createShaderTypes();
        layer = new keld::Layer3D();
        for (int g = 0; g < kGroups; ++g) {
            auto* group = new keld::DisplayObject();
            layer->addChild(group);
            for (int k = 0; k < kPerGroup; ++k) {
                const int i = g * kPerGroup + k;
                const uint32_t word = kWords[i % 20];
                const int32_t order = i % 3 == 0 ? -1 : (i / 7) % 12;
                group->addChild(new Drawable(word, order, layer->layerIndex()));
                keys.emplace_back(word, order);
            }
        }
        keld::DisplayObject::flushInvalidations();
    }
    ~World() {
        delete layer;
        keld::deleteDeferredObjects();
        keld::releaseShaderTypes();
        keld::stopRecordingGraphics();
        keld::recordingLog().clear();
    }
};

void BM_Layer3DFrame10000(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        world.layer->render();
        world.layer->clearRenderQueues();
    }
    state.counters["drawables"] = double(world.keys.size());
}
BENCHMARK(BM_Layer3DFrame10000)->Unit(benchmark::kMillisecond);

// The peer: the same keys, stably sorted by queue word and draw order.
void BM_Layer3DFrameStableSortPeer(benchmark::State& state) {
    std::vector<std::pair<uint32_t, int32_t>> keys;
    for (int i = 0; i < kGroups * kPerGroup; ++i) keys.emplace_back(kWords[i % 20], i % 3 == 0 ? -1 : (i / 7) % 12);
    std::vector<std::pair<uint32_t, int32_t>> work(keys.size());
    for (auto _ : state) {
        std::copy(keys.begin(), keys.end(), work.begin());
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_Layer3DFrameStableSortPeer)->Unit(benchmark::kMillisecond);

// A layer of 100 lights, priorities 0-9, one in ten off.
struct LitLayer {
    keld::Layer layer;
    std::vector<keld::Light*> lights;
    LitLayer() {
        std::mt19937 random(5);
        for (int i = 0; i < kLights; ++i) {
            auto* light = new keld::Light(i % 4 == 0 ? keld::Light::Directional : keld::Light::Point);
            light->priority = int32_t(random() % 10);
            layer.addLight(light);
            if (i % 10 == 3) light->turnOff();
            lights.push_back(light);
        }
    }
};

void BM_ActiveLightRebuild100(benchmark::State& state) {
    LitLayer lit;
    for (auto _ : state) {
        lit.layer.rebuildActiveLights();
        benchmark::DoNotOptimize(lit.layer.activeLights().data());
    }
    state.counters["active"] = double(lit.layer.activeLights().size());
}
BENCHMARK(BM_ActiveLightRebuild100);

// The peer: the lights that take part, stably sorted by priority.
void BM_ActiveLightStableSortPeer(benchmark::State& state) {
    LitLayer lit;
    std::vector<keld::Light*> work;
    work.reserve(kLights);
    for (auto _ : state) {
        work.clear();
        for (keld::Light* light : lit.lights) {
            if (light->prepare()) work.push_back(light);
        }
        std::stable_sort(work.begin(), work.end(),
                         [](const keld::Light* a, const keld::Light* b) { return a->priority < b->priority; });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_ActiveLightStableSortPeer);

}  // namespace
