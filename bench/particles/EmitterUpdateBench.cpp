// The emitter's particle update: each of the 24 specialised forms against
// the generic loop that tests the settings at every particle (the peer, in
// the same run), in ns per particle with 8 or 16 animations each; and a
// scene of 20 emitters holding 30,000 particles, updated, culled and filled
// per frame on one core (aim: under 4 ms a frame), with the generic loop and
// a flat loop over packed arrays (the same tweens and the same quad fill) as
// its peers.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <cmath>
#include <cstring>

#include "engine/app/Device.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/TrigTables.h"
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

// The flat peer: the scene's particles copied into packed arrays (values,
// then each particle's tweens back to back), aged and tweened with the same
// curves and repeat modes, then their world-space quads filled through the
// camera's view matrix as the emitters fill them (rotation from the three
// angles, four corners, uv, colour, normal).
struct FlatTween {
    float start, duration, from, delta;
    uint8_t easing, field, repeatMode;
};
struct FlatParticleScene {
    std::vector<float> values;  // kParticleFieldCount a particle
    std::vector<FlatTween> tweens;
    std::vector<uint32_t> firstTween;  // one past the last at [i + 1]
    float view[16];

    explicit FlatParticleScene(EmitterScene& scene) {
        std::memcpy(view, scene.layer->camera->viewMatrix(), sizeof view);
        firstTween.push_back(0);
        for (auto& e : scene.emitters) {
            for (ParticleLink* l = e->firstParticle; l; l = l->next) {
                auto* p = static_cast<AdvancedParticle*>(l);
                const float* v = &p->width;
                values.insert(values.end(), v, v + kParticleFieldCount);
                for (int i = p->pendingCount; i < p->animationCount; ++i) {
                    const ParticleAnimation& a = p->animations[i];
                    tweens.push_back({a.start, a.duration, a.from, a.delta, a.easing, uint8_t(a.field), a.repeatMode});
                }
                firstTween.push_back(uint32_t(tweens.size()));
            }
        }
    }
    int32_t frame(std::vector<uint8_t>& out) {
        const float* table = easingTable();
        const float step = 1.0f / 60.0f;
        const size_t count = firstTween.size() - 1;
        uint8_t* base = out.data();
        int32_t quads = 0;
        for (size_t i = 0; i < count; ++i) {
            float* v = values.data() + i * kParticleFieldCount;
            float& age = v[int(ParticleField::Age)];
            age += step;
            for (uint32_t t = firstTween[i]; t < firstTween[i + 1]; ++t) {
                const FlatTween& r = tweens[t];
                const float c = (age - r.start) / r.duration;
                float progress;
                if (r.repeatMode == kParticleRepeatLoop) {
                    progress = c - std::trunc(c);
                } else if (r.repeatMode == kParticleRepeatPingPong) {
                    const float half = c / 2.0f;
                    progress = 1.0f - std::fabs(2.0f * (half - std::trunc(half)) - 1.0f);
                } else {
                    progress = c < 1.0f ? c : 1.0f;
                }
                v[r.field] = r.from + r.delta * table[int(r.easing) * kEasingTableSamples + int(progress * 4094.0f)];
            }
            // Quads of one emitter's worth of particles share the stream, as
            // the scene's emitters do.
            const size_t q = i % kSceneParticles;
            auto* positions = reinterpret_cast<float*>(base) + q * 12;
            auto* uv = reinterpret_cast<float*>(base + kSceneParticles * kQuadPositionBytes) + q * 8;
            uint8_t* colors = base + kSceneParticles * (kQuadPositionBytes + kQuadTexCoordBytes) + q * 16;
            uint8_t* normals = base + kSceneParticles * (kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes) + q * 16;
            const SinCos ry = sinCosDegrees(v[int(ParticleField::RotationY)]);
            const SinCos rx = sinCosDegrees(v[int(ParticleField::RotationX)]);
            const SinCos rz = sinCosDegrees(v[int(ParticleField::RotationZ)]);
            // Y x X x Z, rows.
            const float r[9] = {ry.cos * rz.cos + ry.sin * rx.sin * rz.sin, -ry.cos * rz.sin + ry.sin * rx.sin * rz.cos, ry.sin * rx.cos,
                                rx.cos * rz.sin, rx.cos * rz.cos, -rx.sin,
                                -ry.sin * rz.cos + ry.cos * rx.sin * rz.sin, ry.sin * rz.sin + ry.cos * rx.sin * rz.cos, ry.cos * rx.cos};
            const float px = v[int(ParticleField::X)], py = v[int(ParticleField::Y)], pz = v[int(ParticleField::Z)];
            float mp[12];
            for (int k = 0; k < 3; ++k) {
                mp[k] = view[k] * r[0] + view[4 + k] * r[3] + view[8 + k] * r[6];
                mp[3 + k] = view[k] * r[1] + view[4 + k] * r[4] + view[8 + k] * r[7];
                mp[6 + k] = view[k] * r[2] + view[4 + k] * r[5] + view[8 + k] * r[8];
                mp[9 + k] = view[k] * px + view[4 + k] * py + view[8 + k] * pz + view[12 + k];
            }
            const float sx = v[int(ParticleField::ScaleX)], sy = v[int(ParticleField::ScaleY)];
            const float w = v[int(ParticleField::Width)] * 0.5f, h = v[int(ParticleField::Height)] * 0.5f;
            const float corners[4][2] = {{-w * sx, h * sy}, {-w * sx, -h * sy}, {w * sx, -h * sy}, {w * sx, h * sy}};
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 3; ++k) positions[c * 3 + k] = mp[k] * corners[c][0] + mp[3 + k] * corners[c][1] + mp[9 + k];
            }
            const float frameU = float(int(v[int(ParticleField::Frame)]) & 7) * 0.125f;
            const float rect[8] = {frameU, 1.0f, frameU, 0.0f, frameU + 0.125f, 0.0f, frameU + 0.125f, 1.0f};
            std::memcpy(uv, rect, sizeof rect);
            const float a = v[int(ParticleField::Alpha)] * 255.0f;
            const uint8_t rgba[4] = {255, 255, 255, a > 0.0f ? uint8_t(std::min(a, 255.0f)) : uint8_t(0)};
            for (int c = 0; c < 4; ++c) std::memcpy(colors + 4 * c, rgba, 4);
            const uint8_t normal[4] = {uint8_t(int8_t(mp[6] * 127.0f)), uint8_t(int8_t(mp[7] * 127.0f)),
                                       uint8_t(int8_t(mp[8] * 127.0f)), 0};
            for (int c = 0; c < 4; ++c) std::memcpy(normals + 4 * c, normal, 4);
            ++quads;
        }
        return quads;
    }
};

void BM_EmitterSceneFlatPeer(benchmark::State& state) {
    EmitterScene scene;
    FlatParticleScene flat(scene);
    int32_t quads = 0;
    for (auto _ : state) {
        quads = flat.frame(scene.out);
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = double(quads);
    state.counters["ms_per_frame"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmitterSceneFlatPeer)->Unit(benchmark::kMillisecond);

}  // namespace
