// The per-frame presentation of 200 fighters, half of them hurt, one blob
// each: updateShadowBlobs and updateHealthBar, against a flat loop writing
// the same particle fields and bar values over arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/fighters/Game3DModel.h"

namespace {

using namespace keld;

constexpr int kPresentationFighters = 200;

void BM_FighterPresentation200_Keld(benchmark::State& state) {
    auto* shadows = new ParticleSystem();
    shadows->maxParticles = std::max(shadows->maxParticles, kPresentationFighters);
    Game3DModel::sharedShadowSystem = shadows;
    std::vector<std::unique_ptr<Game3DModel>> fighters;
    for (int i = 0; i < kPresentationFighters; ++i) {
        auto f = std::make_unique<Game3DModel>();
        f->radius = 10.0f;
        f->centerOffset[1] = 20.0f;
        f->showHealthBar = 1;
        f->maxHp = 10.0f;
        f->hp = i % 2 ? 7.5f : 10.0f;
        f->setPosition(float(i), float(i % 7), float(-i));
        fighters.push_back(std::move(f));
    }
    const auto frame = [&] {
        for (auto& f : fighters) {
            f->updateShadowBlobs();
            f->updateHealthBar();
        }
    };
    // The first frame makes the blobs and bars.
    frame();
    for (auto _ : state) frame();
    benchmark::DoNotOptimize(fighters.back()->shadowBlobs.front()->width);
    state.SetItemsProcessed(state.iterations() * kPresentationFighters);
    fighters.clear();
    Game3DModel::sharedShadowSystem = nullptr;
    shadows->destroy();
    Game3DModel::resetUnitNumbers();
}
BENCHMARK(BM_FighterPresentation200_Keld);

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

}  // namespace
