// The emitter's particle update: each of the 24 specialised forms against
// the generic loop that tests the settings at every particle (the peer, in
// the same run), in ns per particle with 8 or 16 animations each; and a
// scene of 20 emitters holding 30,000 particles, updated, culled and filled
// per frame on one core (aim: under 4 ms a frame), with the generic loop as
// its peer.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Camera.h"

namespace {

using namespace keld;

constexpr int kFormParticles = 4096;
constexpr int kSceneEmitters = 20;
constexpr int kSceneParticles = 1500;  // per emitter: 30,000 in all
constexpr size_t kQuadBytes = kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes + kQuadNormalBytes;

class BenchEmitter : public ParticleEmitter {
public:
    float stepTime() override { return 1.0f / 60.0f; }
};

// Particles that live for ever under every death rule: looping animations
// keep alpha and scale above 0; the stop fade-out is already decided.
void fillEmitter(BenchEmitter* e, int count, int animations, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    e->frameCount = 8;
    for (int i = 0; i < count; ++i) {
        AdvancedParticle* p = e->newAdvancedParticle();
        p->type = uint16_t(i % 3);
        p->x = unit(rng) * 50.0f - 25.0f;
        p->y = unit(rng) * 50.0f - 25.0f;
        p->z = -200.0f - unit(rng) * 20.0f;
        p->width = p->height = 2.0f;
        p->sortGroup = uint8_t(i % 4);
        p->alignToMotion = i % 2 ? 0.3f : 0.0f;
        p->flags |= kParticleEmitterBit;
        const ParticleField fields[] = {ParticleField::X,     ParticleField::Y,      ParticleField::Z,
                                        ParticleField::Alpha, ParticleField::ScaleX, ParticleField::ScaleY,
                                        ParticleField::Frame, ParticleField::RotationY};
        for (int k = 0; k < animations; ++k) {
            const ParticleField field = fields[k % 8];
            const bool positive = field == ParticleField::Alpha || field == ParticleField::ScaleX ||
                                  field == ParticleField::ScaleY;
            // Positions move around where the particle starts, in front of the camera.
            const float base = field == ParticleField::X   ? p->x
                               : field == ParticleField::Y ? p->y
                               : field == ParticleField::Z ? p->z
                                                           : 0.0f;
            const float from = positive ? 0.3f + unit(rng) * 0.5f : base + unit(rng) * 10.0f - 5.0f;
            const float to = positive ? 0.3f + unit(rng) * 0.5f : base + unit(rng) * 10.0f - 5.0f;
            addParticleAnimationFrom(p, field, uint8_t(k % 22), uint8_t(k % 3), kParticleValueFloat, from, to,
                                     0.5f + unit(rng), 0.0f);
        }
    }
}

struct Graphics {
    Graphics() {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
        setFrameRate(60.0f);
        Effect::resetGlobals();
    }
    ~Graphics() {
        deleteDeferredObjects();
        Effect::resetGlobals();
        stopRecordingGraphics();
        resetFrameClock();
    }
};

void configure(BenchEmitter* e, const ParticleEmitter::UpdateForm& form) {
    e->repeatingAnimations = form.repeating;
    e->clearInvisibleParticles = form.deathRule != ParticleEmitter::DeathRule::None;
    e->lifeTime = form.deathRule == ParticleEmitter::DeathRule::Invisible ? 3.0f : 0.0f;
    e->stopping = form.fadeOut;
}

// range(0): 1 for the generic loop, varying fastest so that each form runs
// right beside its peer; range(1): form 0-23; range(2): animations per particle.
void BM_EmitterUpdateForm(benchmark::State& state) {
    Graphics graphics;
    const int32_t index = int32_t(state.range(1));
    const auto form = ParticleEmitter::updateFormAt(index);
    auto emitter = std::make_unique<BenchEmitter>();
    std::mt19937 rng(5);
    fillEmitter(emitter.get(), kFormParticles, int(state.range(2)), rng);
    configure(emitter.get(), form);
    // One particle in 64 has a shape object in the forms that keep them.
    std::vector<std::unique_ptr<DisplayObject>> shapes;
    if (form.shapes) {
        int i = 0;
        for (ParticleLink* l = emitter->firstParticle; l; l = l->next, ++i) {
            if (i % 64) continue;
            shapes.push_back(std::make_unique<DisplayObject>());
            emitter->shapeObjects[static_cast<AdvancedParticle*>(l)] = shapes.back().get();
        }
    }
    const bool generic = state.range(0) != 0;
    for (auto _ : state) {
        emitter->sortGroupHeads.clear();
        if (generic) emitter->updateParticleListGeneric(form);
        else emitter->updateParticleList(index);
        benchmark::ClobberMemory();
    }
    if (emitter->particleCount != kFormParticles) state.SkipWithError("particles died");
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(kFormParticles) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    emitter->shapeObjects.clear();
    emitter.reset();
}
BENCHMARK(BM_EmitterUpdateForm)
    ->ArgNames({"generic", "form", "animations"})
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, 23, 1), {8, 16}});

struct EmitterScene {
    Graphics graphics;
    std::unique_ptr<Layer3D> layer;
    std::vector<std::unique_ptr<BenchEmitter>> emitters;
    std::vector<uint8_t> out = std::vector<uint8_t>(kSceneParticles * kQuadBytes);

    EmitterScene() {
        layer = std::make_unique<Layer3D>();
        layer->camera->setPosition(0.0f, 0.0f, 0.0f);
        layer->camera->setRotation(0.0f, 0.0f, 0.0f);
        layer->camera->updateMatrices();
        std::mt19937 rng(9);
        for (int i = 0; i < kSceneEmitters; ++i) {
            emitters.push_back(std::make_unique<BenchEmitter>());
            BenchEmitter* e = emitters.back().get();
            e->layer = layer.get();
            e->farDistance = 1000.0f;
            fillEmitter(e, kSceneParticles, 8 + i % 9, rng);
            e->repeatingAnimations = 1;
        }
    }
    ~EmitterScene() {
        emitters.clear();
        layer.reset();
    }
    int32_t frame(bool generic) {
        int32_t quads = 0;
        for (auto& e : emitters) {
            e->sortGroupHeads.clear();
            if (generic) e->updateParticleListGeneric(e->selectUpdateForm());
            else e->updateParticles();
            e->isCulled();
            uint8_t* base = out.data();
            ParticleQuadStreams streams;
            streams.positions = reinterpret_cast<float*>(base);
            streams.texCoords = reinterpret_cast<float*>(base + kSceneParticles * kQuadPositionBytes);
            streams.colors = base + kSceneParticles * (kQuadPositionBytes + kQuadTexCoordBytes);
            streams.normals = base + kSceneParticles * (kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes);
            streams.quadLimit = kSceneParticles;
            quads += e->fillQuads(streams);
        }
        return quads;
    }
};

// range(0): 1 for the generic loop.
void BM_EmitterScene(benchmark::State& state) {
    EmitterScene scene;
    int32_t quads = 0;
    for (auto _ : state) {
        quads = scene.frame(state.range(0) != 0);
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = double(quads);
    state.counters["ms_per_frame"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmitterScene)->ArgName("generic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
