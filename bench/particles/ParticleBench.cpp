// Particle hot loops, each with its peer in the same run: integrating 7,500
// simple particles, and 750 that stay in the caches (peer: the same
// arithmetic over a flat std::vector of structs); evaluating 7,500 advanced particles with 8 and with 16 running
// animations (peer: a loop that reaches each record's field through a switch);
// spawning and releasing 7,500 particles (peer: malloc and free of the same
// records).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/particles/FlatParticles.h"
#include "engine/app/Device.h"
#include "engine/core/math/Easing.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticlePools.h"
#include "engine/particles/ParticleSystem.h"

namespace {

using namespace keld;

constexpr int kParticles = 7500;

// A system of `count` moving simple or advanced particles on the recording
// back end.
struct Systems {
    std::unique_ptr<ParticleSystem> system;
    explicit Systems(bool advanced) {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
        setFrameRate(60.0f);
        system = std::make_unique<ParticleSystem>();
        system->advanced = uint8_t(advanced);
    }
    ~Systems() {
        system.reset();
        stopRecordingGraphics();
        resetFrameClock();
    }
};

void BM_IntegrateSimpleParticles(benchmark::State& state) {
    Systems scene(false);
    ParticleSystem& s = *scene.system;
    s.integrationMode = 1;
    for (int i = 0; i < state.range(0); ++i) {
        Particle* p = s.newParticle();
        p->velocityX = float(i % 7);
        p->velocityY = 1.0f;
        p->alphaRate = -0.0001f;
        p->rotationRateZ = 30.0f;
    }
    for (auto _ : state) {
        s.updateSystem();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IntegrateSimpleParticles)->Arg(750)->Arg(7500);

// The peer: twelve values and twelve rates per struct in a flat vector.
void BM_IntegrateFlatVectorPeer(benchmark::State& state) {
    setFrameRate(60.0f);
    std::vector<bench::FlatParticle> particles = bench::makeFlatParticles(size_t(state.range(0)));
    for (auto _ : state) {
        bench::integrateFlatParticles(particles, frameStep());
        benchmark::ClobberMemory();
    }
    resetFrameClock();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IntegrateFlatVectorPeer)->Arg(750)->Arg(7500);

// 7,500 advanced particles, each with `count` running animations on
// different fields, long enough never to end.
std::vector<AdvancedParticle*> animatedParticles(ParticleSystem& s, int count) {
    std::vector<AdvancedParticle*> out;
    for (int i = 0; i < kParticles; ++i) {
        AdvancedParticle* p = s.newAdvancedParticle();
        for (int k = 0; k < count; ++k) {
            addParticleAnimationFrom(p, ParticleField(k % kParticleFieldCount), uint8_t(k % 7), 0, 0, 0.0f, 100.0f,
                                     1e6f, 0.0f);
        }
        out.push_back(p);
    }
    return out;
}

void BM_EvaluateParticleAnimations(benchmark::State& state) {
    Systems scene(true);
    const std::vector<AdvancedParticle*> particles = animatedParticles(*scene.system, int(state.range(0)));
    for (auto _ : state) {
        for (AdvancedParticle* p : particles) evaluateParticleAnimations(p, 1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_EvaluateParticleAnimations)->Arg(8)->Arg(16);

// The peer: the same records, each field reached through a switch.
float& fieldBySwitch(AdvancedParticle& p, ParticleField f) {
    switch (f) {
        case ParticleField::Width: return p.width;
        case ParticleField::Height: return p.height;
        case ParticleField::Alpha: return p.alpha;
        case ParticleField::Age: return p.age;
        case ParticleField::X: return p.x;
        case ParticleField::Y: return p.y;
        case ParticleField::Z: return p.z;
        case ParticleField::RotationX: return p.rotationX;
        case ParticleField::RotationY: return p.rotationY;
        case ParticleField::RotationZ: return p.rotationZ;
        case ParticleField::ScaleX: return p.scaleX;
        case ParticleField::ScaleY: return p.scaleY;
        case ParticleField::ScaleZ: return p.scaleZ;
        case ParticleField::PivotX: return p.pivotX;
        case ParticleField::PivotY: return p.pivotY;
        case ParticleField::PivotZ: return p.pivotZ;
        case ParticleField::AlignToMotion: return p.alignToMotion;
        case ParticleField::Frame: return p.frame;
        case ParticleField::TrailCounter: return p.trailCounter;
        case ParticleField::Red: return p.red;
        case ParticleField::Green: return p.green;
        case ParticleField::Blue: return p.blue;
    }
    return p.width;
}

void BM_EvaluateSwitchPeer(benchmark::State& state) {
    Systems scene(true);
    const std::vector<AdvancedParticle*> particles = animatedParticles(*scene.system, int(state.range(0)));
    const float* table = easingTable();
    for (auto _ : state) {
        for (AdvancedParticle* p : particles) {
            p->age += 1.0f / 60.0f;
            ++p->updateCount;
            for (int i = p->pendingCount; i < p->animationCount; ++i) {
                const ParticleAnimation& r = p->animations[i];
                float c = (p->age - r.start) / r.duration;
                if (c > 1.0f) c = 1.0f;
                const float e = table[r.easing * kEasingTableSamples + int(c * 4094.0f)];
                fieldBySwitch(*p, r.field) = r.from + r.delta * e;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_EvaluateSwitchPeer)->Arg(8)->Arg(16);

void BM_SpawnAndReleaseThroughPools(benchmark::State& state) {
    Systems scene(true);
    ParticleSystem& s = *scene.system;
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) s.newAdvancedParticle()->flags |= kParticleDeadBit;
        s.updateSystem();  // every particle is dead: all released
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_SpawnAndReleaseThroughPools);

// The peer: the same records from malloc, kept on a list of the same shape,
// and freed.
void BM_SpawnAndReleaseMallocPeer(benchmark::State& state) {
    ParticleLink* first = nullptr;
    ParticleLink* last = nullptr;
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) {
            auto* p = new (std::malloc(sizeof(AdvancedParticle))) AdvancedParticle{};
            p->alpha = 1.0f;
            p->scaleX = p->scaleY = p->scaleZ = 1.0f;
            p->red = p->green = p->blue = 255.0f;
            p->flags = kParticleDeadBit;
            p->prev = last;
            if (last) last->next = p;
            else first = p;
            last = p;
        }
        for (ParticleLink* l = first; l;) {
            ParticleLink* next = l->next;
            auto* p = static_cast<AdvancedParticle*>(l);
            p->age += 1.0f / 60.0f;
            if (p->isDead()) std::free(p);
            l = next;
        }
        first = last = nullptr;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_SpawnAndReleaseMallocPeer);

}  // namespace
