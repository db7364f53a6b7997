// Spawning emitter particles with 8 and 16 keyframes per type (terms, draws,
// a spawn distribution and a path transform), per particle. The peer, in the
// same run, writes the same number of animation records per particle with
// precomputed values through addParticleAnimationFrom.
#include <benchmark/benchmark.h>

#include <initializer_list>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticlePools.h"
#include "ParticleBenchSupport.h"

namespace {

using namespace keld;

constexpr int kBurst = 200;

struct SpawnScene {
    explicit SpawnScene(int keyframes) {
        startEffectBench();
        fillTrackParticleFields();
        emitter = new ParticleEmitter();
        emitter->types.resize(kEmitterTypeCount);
        emitter->setVariable("speed", 2.0f);
        emitter->addKeyframe(0, 19, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        Keyframe& shape = emitter->typeRecord(0)->tracks[19].back();
        shape.prev = shape.cur = 202.0f;
        // Keyframes spread over position, colour, alpha, scale and frame
        // tracks, two per track for 16.
        const int32_t tracks[] = {1, 2, 3, 5, 8, 12, 13, 15};
        for (int i = 0; i < keyframes; ++i) {
            const int32_t track = tracks[i % 8];
            emitter->addKeyframe(0, track, i % 4, 0.0f, 1.0f, 2.0f, 4.0f, 0.5f, 1.0f, 0.0f, 0.2f);
            Keyframe& k = emitter->typeRecord(0)->tracks[size_t(track)].back();
            k.hasEnd = true;
            terms(k.startTerms, {"mvarspeed", "+"});
            terms(k.endTerms, i % 2 ? std::initializer_list<const char*>{"+", "sv1"}
                                    : std::initializer_list<const char*>{"*", "i"});
            terms(k.timeTerms, {"+-"});
        }
        emitter->typeKeyframeCounts[0] = int16_t(keyframes);
        emitter->emitTotal = kBurst;
        emitter->setPathTransform(10.0f, 20.0f, 30.0f, 1.5f);
    }
    ~SpawnScene() {
        delete emitter;
        stopEffectBench();
    }
    static void terms(TermList& list, std::initializer_list<const char*> texts) {
        for (const char* text : texts) {
            Term term;
            parseTerm(term, text);
            list.push_back(term);
        }
    }
    ParticleEmitter* emitter;
};

// The burst's particles go back to the pools outside the timing.
void clearUntimed(benchmark::State& state, ParticleEmitter& e) {
    state.PauseTiming();
    e.clearParticles();
    state.ResumeTiming();
}

void reportPerParticle(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(state.iterations()) * kBurst * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmitterSpawn(benchmark::State& state) {
    SpawnScene scene(int(state.range(0)));
    ParticleEmitter* e = scene.emitter;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            e->emitIndex = i;
            benchmark::DoNotOptimize(e->addAdvancedParticle(0));
        }
        clearUntimed(state, *e);
    }
    reportPerParticle(state);
}
BENCHMARK(BM_EmitterSpawn)->Arg(8)->Arg(16);

// The same particles from the system with their records written directly.
void BM_EmitterSpawnPrecomputedPeer(benchmark::State& state) {
    SpawnScene scene(int(state.range(0)));
    ParticleEmitter* e = scene.emitter;
    const int records = int(state.range(0));
    const ParticleField fields[] = {ParticleField::X,      ParticleField::Y,      ParticleField::Z,
                                    ParticleField::Red,    ParticleField::Alpha,  ParticleField::ScaleX,
                                    ParticleField::ScaleY, ParticleField::Frame};
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            AdvancedParticle* p = e->ParticleSystem::addAdvancedParticle(0);
            growParticleAnimations(p, capacityFor(records - 1));
            for (int k = 0; k < records; ++k) {
                addParticleAnimationFrom(p, fields[k % 8], uint8_t(k % 4), kParticleRepeatClamp, kParticleValueFloat,
                                         0.5f * float(k), 3.0f, 0.75f, 0.1f * float(k / 8));
            }
            benchmark::DoNotOptimize(p);
        }
        clearUntimed(state, *e);
    }
    reportPerParticle(state);
}
BENCHMARK(BM_EmitterSpawnPrecomputedPeer)->Arg(8)->Arg(16);

}  // namespace
