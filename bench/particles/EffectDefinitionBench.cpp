// Applying a cached effect definition: a reference with overrides to an
// object list of three emitters (a flash, smoke, sparks), as every instance
// after the first of a bundled effect is made. The time includes making the
// three emitters, which is what an instance costs; making and deleting the
// effects themselves is left out (batches outside the timing). A second
// measure applies the object list directly.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/Effect.h"
#include "engine/particles/EffectDefinition.h"
#include "engine/particles/EmitterDefinition.h"
#include "ParticleBenchSupport.h"

namespace {

using namespace keld;

constexpr int kEffectDefinitionBenchBatch = 32;

std::string emitter(const std::string& name, const std::string& keys) {
    return "<objects type=\"particleemitter\"><name>" + name + "</name><lifeTime>1</lifeTime>" + keys + "</objects>";
}

std::string definitionFile() {
    std::string tracks;
    for (const char* track : {"alpha", "x", "y", "sx", "color"}) {
        for (int i = 0; i < 3; ++i) {
            const std::string suffix = "_p0f" + std::to_string(i);
            const std::string prefix = std::string(".") + track;
            const bool color = std::string(track) == "color";
            tracks += "<" + prefix + "_start" + suffix + ">" + (color ? "255,128,0" : "0,1") + "</" + prefix +
                      "_start" + suffix + ">";
        }
    }
    const std::string list = emitter("flash", "<.emission_start_p0f0>R,20</.emission_start_p0f0>" + tracks) +
                             emitter("smoke", "<.emission_end_p0f0>30</.emission_end_p0f0>" + tracks) +
                             emitter("sparks", "<.emission_end_p0f0>60</.emission_end_p0f0>" + tracks);
    return "<keld><version>3</version><scenes><name>explosion</name>" + list +
           "</scenes><scenes><name>big</name><type>effect</type><scene>explosion</scene><size>2</size>"
           "<color>255,200,120</color><hidden>smoke</hidden><delay>0.5</delay></scenes></keld>";
}

struct EffectDefinitionBenchScene {
    EffectDefinitionBenchScene() {
        startEffectBench();
        installDataFile("benchEffects", definitionFile());
        loadDataFile("benchEffects");
        list = findDataFileScene("explosion");
        reference = findDataFileScene("big");
        // The first instance reads the nodes; the measured ones use the records.
        Effect first(1.0f, 1.0f);
        first.applyAttributes(*reference);
    }
    ~EffectDefinitionBenchScene() {
        clearEffectDefinitionCache();
        releaseDefinitionCache();
        clearDataFiles();
        stopEffectBench();
    }
    static std::vector<Effect*> batch() {
        std::vector<Effect*> effects;
        for (int i = 0; i < kEffectDefinitionBenchBatch; ++i) effects.push_back(new Effect(1.0f, 1.0f));
        return effects;
    }
    static void drop(std::vector<Effect*>& effects) {
        for (Effect* e : effects) delete e;
        effects.clear();
        deleteDeferredObjects();
    }
    const Data* list = nullptr;
    const Data* reference = nullptr;
};

void measure(benchmark::State& state, const Data& node) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Effect*> effects = EffectDefinitionBenchScene::batch();
        state.ResumeTiming();
        for (Effect* e : effects) e->applyAttributes(node);
        state.PauseTiming();
        EffectDefinitionBenchScene::drop(effects);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEffectDefinitionBenchBatch);
}

void BM_ApplyCachedEffectReference(benchmark::State& state) {
    EffectDefinitionBenchScene scene;
    measure(state, *scene.reference);
}
BENCHMARK(BM_ApplyCachedEffectReference)->Unit(benchmark::kMicrosecond);

void BM_ApplyCachedEffectObjectList(benchmark::State& state) {
    EffectDefinitionBenchScene scene;
    measure(state, *scene.list);
}
BENCHMARK(BM_ApplyCachedEffectObjectList)->Unit(benchmark::kMicrosecond);

}  // namespace
