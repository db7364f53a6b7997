// Emitter data: parsing the value texts of a large definition set (peer: a
// plain splitString + strtof pass over the same texts in the same run),
// applying terms and drawing seeded values (peer: std::minstd_rand), and the
// private copy of a full type (25 tracks x 6 keyframes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Strings.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleEmitter.h"
#include "ParticleBenchSupport.h"

namespace {

using namespace keld;

constexpr int kTexts = 2000;

struct EmitterBenchScene {
    EmitterBenchScene() {
        startEffectBench();
        emitter = new ParticleEmitter();
        emitter->setVariable("speed", 2.0f);
        for (int32_t id = 0; id < kTrackCount; ++id) {
            if (id != 14) emitter->trackOrder.push_back(id);
        }
    }
    ~EmitterBenchScene() {
        delete emitter;
        stopEffectBench();
    }
    ParticleEmitter* emitter;
};

// The mix of a definition set: plain numbers, ranges, spaced ranges,
// variable references and numbers with terms.
std::vector<std::string> definitionTexts() {
    const char* forms[] = {"0.5", "1.25,3.5", "12 , 40", "varSpeed", "varSpeed,3", "0,1,+",
                           "2,4,rnd5", "-30,30,+-", "100", "0.1,0.9"};
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i) texts.emplace_back(forms[i % std::size(forms)]);
    return texts;
}

void BM_ParseValueTexts(benchmark::State& state) {
    EmitterBenchScene scene;
    const auto texts = definitionTexts();
    scene.emitter->currentTrack = kAlphaTrack;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            float minimum = 0.0f, maximum = 0.0f;
            TermList terms;
            scene.emitter->parseValueText(text, minimum, maximum, terms);
            benchmark::DoNotOptimize(minimum);
            benchmark::DoNotOptimize(maximum);
            benchmark::DoNotOptimize(terms);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ParseValueTexts);

// Peer: the same texts cut at commas and read with strtof.
void BM_ParseValueTextsSplitStrtofPeer(benchmark::State& state) {
    const auto texts = definitionTexts();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            float values[2] = {0.0f, 0.0f};
            int n = 0;
            for (const std::string& piece : splitString(text, ",")) {
                const float v = std::strtof(piece.c_str(), nullptr);
                if (n < 2) values[n++] = v;
            }
            benchmark::DoNotOptimize(values);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ParseValueTextsSplitStrtofPeer);

void BM_ApplyTerm(benchmark::State& state) {
    EmitterBenchScene scene;
    std::vector<Term> terms;
    for (const char* word : {"+", "*", "-", "i", "sv2", "mvarspeed", "rnd5", "+-", "L3", "x"}) {
        terms.emplace_back();
        parseTerm(terms.back(), word);
    }
    RandomState random{0, 1234};
    scene.emitter->currentRandomState = &random;
    float value = 1.0f;
    for (auto _ : state) {
        for (const Term& term : terms) {
            applyTerm(term, *scene.emitter, value, true, 1.5f);
            if (!(value < 1.0e6f && value > -1.0e6f)) value = 1.0f;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(terms.size()));
}
BENCHMARK(BM_ApplyTerm);

void BM_DrawRandom(benchmark::State& state) {
    RandomState random{0, 4321};
    randomTable();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < 1000; ++i) sum += drawRandom(random);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawRandom);

// Peer: one float in [0, 1) from std::minstd_rand per draw.
void BM_DrawRandomMinstdPeer(benchmark::State& state) {
    std::minstd_rand generator(4321);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < 1000; ++i) sum += unit(generator);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawRandomMinstdPeer);

void BM_CopyTypeOnWrite(benchmark::State& state) {
    EmitterBenchScene scene;
    ParticleEmitter& definition = *scene.emitter;
    definition.types.resize(kEmitterTypeCount);
    for (int32_t track = 0; track < kTrackCount; ++track) {
        for (int32_t k = 0; k < kKeyframePositions; ++k) {
            definition.addKeyframe(0, track, 0, 1, 2, 3, 4, 1, 1, 0, 0);
            Keyframe* added = &definition.types[0].tracks[size_t(track)].back();
            added->startTerms.push_back(Term{TERM_ADD, "+", {}});
        }
    }
    auto* sharer = new ParticleEmitter();
    sharer->sharedTypes = &definition.types;
    sharer->copyOnWrite = true;
    for (auto _ : state) {
        sharer->typeCopies.clear();
        sharer->typeRefs.clear();
        sharer->copyTypeOnWrite(0);
        benchmark::DoNotOptimize(sharer->typeRefs[0]);
    }
    delete sharer;
}
BENCHMARK(BM_CopyTypeOnWrite);

}  // namespace
