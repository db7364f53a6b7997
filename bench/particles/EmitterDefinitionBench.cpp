// Configuring an emitter from a definition of 20 types with six keyframes on
// ten tracks each: from the cached record (every emitter after the first of a
// node), against its peer in the same run, reading the node (the first one).
// Construction is left out: emitters are made and deleted in batches outside
// the timing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/EmitterDefinition.h"
#include "ParticleBenchSupport.h"

namespace {

using namespace keld;

constexpr int kEmitterDefinitionBenchBatch = 32;

Data makeDefinition() {
    Data node;
    node.child("lifeTime").setText("2");
    node.child("loop").setText("1");
    node.child("version").setText("1");
    node.child("varGlow").setText("0.5");
    const char* tracks[] = {"alpha", "x", "y", "z", "rx", "sx", "sy", "frame", "regx", "color"};
    for (int t = 0; t < 20; ++t) {
        const std::string type = "_p" + std::to_string(t) + "f";
        node.child(".emission_start" + type + "0").setText("4,8");
        for (const char* track : tracks) {
            const bool color = std::string(track) == "color";
            for (int i = 0; i < 6; ++i) {
                const std::string suffix = type + std::to_string(i);
                const std::string prefix = std::string(".") + track;
                node.child(prefix + "_start" + suffix).setText(color ? "255,128,0" : "0,1");
                node.child(prefix + "_end" + suffix).setText(color ? "0,0,255" : "1,varGlow");
                node.child(prefix + "_time" + suffix).setText("0.5");
                node.child(prefix + "_ease" + suffix).setText("Regular.easeIn");
            }
        }
    }
    return node;
}

struct EmitterDefinitionBenchScene {
    EmitterDefinitionBenchScene() {
        startEffectBench();
        releaseDefinitionCache();
    }
    ~EmitterDefinitionBenchScene() {
        releaseDefinitionCache();
        stopEffectBench();
    }
    std::vector<ParticleEmitter*> batch() {
        std::vector<ParticleEmitter*> emitters;
        for (int i = 0; i < kEmitterDefinitionBenchBatch; ++i) emitters.push_back(new ParticleEmitter());
        return emitters;
    }
    static void drop(std::vector<ParticleEmitter*>& emitters) {
        for (ParticleEmitter* e : emitters) delete e;
        emitters.clear();
        deleteDeferredObjects();
    }
    Data node = makeDefinition();
};

void BM_ConfigureEmitterFromNode(benchmark::State& state) {
    EmitterDefinitionBenchScene scene;
    // The first batch grows the heap by a few hundred megabytes; measured
    // batches reuse it.
    std::vector<ParticleEmitter*> warm = scene.batch();
    for (ParticleEmitter* e : warm) {
        releaseDefinitionCache();
        e->applyAttributes(scene.node);
    }
    EmitterDefinitionBenchScene::drop(warm);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ParticleEmitter*> emitters = scene.batch();
        state.ResumeTiming();
        for (ParticleEmitter* e : emitters) {
            releaseDefinitionCache();
            e->applyAttributes(scene.node);
        }
        state.PauseTiming();
        EmitterDefinitionBenchScene::drop(emitters);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEmitterDefinitionBenchBatch);
}
BENCHMARK(BM_ConfigureEmitterFromNode)->Unit(benchmark::kMicrosecond);

void BM_ConfigureEmitterFromCache(benchmark::State& state) {
    EmitterDefinitionBenchScene scene;
    auto* first = new ParticleEmitter();
    first->applyAttributes(scene.node);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ParticleEmitter*> emitters = scene.batch();
        state.ResumeTiming();
        for (ParticleEmitter* e : emitters) e->applyAttributes(scene.node);
        state.PauseTiming();
        EmitterDefinitionBenchScene::drop(emitters);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEmitterDefinitionBenchBatch);
    delete first;
}
BENCHMARK(BM_ConfigureEmitterFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace
