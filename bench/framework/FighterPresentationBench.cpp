// The per-frame presentation of 200 fighters, half of them hurt, one blob
// each: the table's presentation pass (blob shadows and health bars), of a
// standing crowd and of one that moved, against flat loops writing the same
// particle fields and bar values over arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/display/Layer3D.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/fighters/FighterTable.h"
#include "framework/fighters/Game3DModel.h"

namespace {

using namespace keld;

constexpr int kPresentationFighters = 200;

// 200 fighters in a 3D layer, in a table whose pass presents them.
struct PresentedCrowd {
    ParticleSystem* shadows = new ParticleSystem();
    Layer3D* layer = new Layer3D();
    FighterTable table;
    std::vector<Game3DModel*> fighters;
    PresentedCrowd() {
        shadows->maxParticles = std::max(shadows->maxParticles, kPresentationFighters);
        Game3DModel::sharedShadowSystem = shadows;
        table.reserve(kPresentationFighters);
        for (int i = 0; i < kPresentationFighters; ++i) {
            auto* f = new Game3DModel();
            f->radius = 10.0f;
            f->centerOffset[1] = 20.0f;
            f->showHealthBar = 1;
            f->maxHp = 10.0f;
            f->hp = i % 2 ? 7.5f : 10.0f;
            f->setPosition(float(i), float(i % 7), float(-i));
            layer->addChild(f);
            table.add(f);
            fighters.push_back(f);
        }
        // The first pass makes the blobs and bars.
        Game3DModel::presentFighters(table);
    }
    ~PresentedCrowd() {
        table.moveAllTo(FighterTable::processWide());
        layer->destroy();
        deleteDeferredObjects();
        Game3DModel::sharedShadowSystem = nullptr;
        shadows->destroy();
        deleteDeferredObjects();
        Game3DModel::resetUnitNumbers();
    }
};

// A standing crowd: what did not change is not written again.
void BM_FighterPresentation200_Keld(benchmark::State& state) {
    PresentedCrowd crowd;
    for (auto _ : state) Game3DModel::presentFighters(crowd.table);
    benchmark::DoNotOptimize(crowd.fighters.back()->shadowBlobs.front()->width);
    state.SetItemsProcessed(state.iterations() * kPresentationFighters);
}
BENCHMARK(BM_FighterPresentation200_Keld);

// Every fighter moved since the last pass (as in a battle's melee), its
// blob and bar written: against the flat loop's moving twin.
void BM_FighterPresentation200Moving_Keld(benchmark::State& state) {
    PresentedCrowd crowd;
    float step = 0.0f;
    for (auto _ : state) {
        step += 0.25f;
        for (Game3DModel* f : crowd.fighters) f->setPosition(f->x + 0.25f, f->y, f->z);
        Game3DModel::presentFighters(crowd.table);
    }
    benchmark::DoNotOptimize(crowd.fighters.back()->shadowBlobs.front()->x + step);
    state.SetItemsProcessed(state.iterations() * kPresentationFighters);
}
BENCHMARK(BM_FighterPresentation200Moving_Keld);

// The same writes over arrays: blob position, size and the bar's value,
// range, colour and alpha, and the holder's position.
struct FlatBlob {
    float x, y, z, width, height;
};
struct FlatBar {
    float value, maximum, alpha;
    int32_t colour;
    float x, y, z;
};

void BM_FighterPresentation200_Flat(benchmark::State& state) {
    std::vector<float> px(kPresentationFighters), py(kPresentationFighters), pz(kPresentationFighters);
    std::vector<float> hp(kPresentationFighters), maxHp(kPresentationFighters, 10.0f);
    for (int i = 0; i < kPresentationFighters; ++i) {
        px[i] = float(i), py[i] = float(i % 7), pz[i] = float(-i);
        hp[i] = i % 2 ? 7.5f : 10.0f;
    }
    std::vector<FlatBlob> blobs(kPresentationFighters);
    std::vector<FlatBar> bars(kPresentationFighters);
    const float radius = 10.0f, size = 20.0f, lift = 1.15f;
    for (auto _ : state) {
        for (int i = 0; i < kPresentationFighters; ++i) {
            const float fade = py[i] > 0.0f ? std::max(0.2f, 1.0f - py[i] / (8.0f * radius)) : 1.0f;
            blobs[i] = {px[i], lift, pz[i], size * fade, size * fade};
            const float share = hp[i] / maxHp[i];
            const int32_t red = int32_t(std::clamp(2.0f * (1.0f - share), 0.0f, 1.0f) * 255.0f);
            const int32_t green = int32_t(std::clamp(2.0f * share, 0.0f, 1.0f) * 255.0f);
            bars[i] = {hp[i], maxHp[i], 1.0f, red << 16 | green << 8, px[i], py[i] + 40.0f, pz[i]};
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(blobs.back().width + bars.back().value);
    state.SetItemsProcessed(state.iterations() * kPresentationFighters);
}
BENCHMARK(BM_FighterPresentation200_Flat);

void BM_FighterPresentation200Moving_Flat(benchmark::State& state) {
    std::vector<float> px(kPresentationFighters), py(kPresentationFighters), pz(kPresentationFighters);
    std::vector<float> hp(kPresentationFighters), maxHp(kPresentationFighters, 10.0f);
    for (int i = 0; i < kPresentationFighters; ++i) {
        px[i] = float(i), py[i] = float(i % 7), pz[i] = float(-i);
        hp[i] = i % 2 ? 7.5f : 10.0f;
    }
    std::vector<FlatBlob> blobs(kPresentationFighters);
    std::vector<FlatBar> bars(kPresentationFighters);
    const float radius = 10.0f, size = 20.0f, lift = 1.15f;
    for (auto _ : state) {
        for (float& x : px) x += 0.25f;
        for (int i = 0; i < kPresentationFighters; ++i) {
            const float fade = py[i] > 0.0f ? std::max(0.2f, 1.0f - py[i] / (8.0f * radius)) : 1.0f;
            blobs[i] = {px[i], lift, pz[i], size * fade, size * fade};
            const float share = hp[i] / maxHp[i];
            const int32_t red = int32_t(std::clamp(2.0f * (1.0f - share), 0.0f, 1.0f) * 255.0f);
            const int32_t green = int32_t(std::clamp(2.0f * share, 0.0f, 1.0f) * 255.0f);
            bars[i] = {hp[i], maxHp[i], 1.0f, red << 16 | green << 8, px[i], py[i] + 40.0f, pz[i]};
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(blobs.back().width + bars.back().value);
    state.SetItemsProcessed(state.iterations() * kPresentationFighters);
}
BENCHMARK(BM_FighterPresentation200Moving_Flat);

}  // namespace
