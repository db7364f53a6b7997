// The HUD's gauges over a battle: 300 diamond bars bound to 300 objects
// whose "hp" changes every frame, each reading its two properties and
// writing its fill and percentage text, beside a flat loop computing the
// same ratios, ceilings and "%.0f%%" texts into fixed buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/object/Object.h"
#include "engine/ui/focus/FocusManager.h"
#include "game/panes/common/UIDiamondProgressBar.h"

namespace {

using namespace keld;

constexpr int kDiamondBenchBars = 300;

// The value of bar i on a frame: moves every frame, stays within 1..100.
float diamondBenchHp(int i, int64_t frame) { return float(1 + (i * 7 + frame) % 100); }

void BM_DiamondBars(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    std::vector<std::unique_ptr<Object>> fighters;
    std::vector<UIDiamondProgressBar*> bars;
    for (int i = 0; i < kDiamondBenchBars; ++i) {
        fighters.push_back(std::make_unique<Object>());
        fighters.back()->addFloatProperty("hp", diamondBenchHp(i, 0));
        fighters.back()->addFloatProperty("maxHp", 100.0f);
        auto* bar = new UIDiamondProgressBar(fighters.back().get(), "hp", "maxHp", 0x795756, "", true, 24.0f, 0.0f,
                                             1.0f);
        run.layer->addChild(bar);
        bars.push_back(bar);
    }
    int64_t frame = 1;
    for (auto _ : state) {
        for (int i = 0; i < kDiamondBenchBars; ++i) fighters[size_t(i)]->setFloatProperty("hp", diamondBenchHp(i, frame));
        for (UIDiamondProgressBar* bar : bars) bar->update(nullptr);
        ++frame;
    }
    for (UIDiamondProgressBar* bar : bars) bar->destroy();
    state.SetItemsProcessed(state.iterations() * kDiamondBenchBars);
}
BENCHMARK(BM_DiamondBars)->Unit(benchmark::kMicrosecond);

void BM_DiamondBars_FlatLoop(benchmark::State& state) {
    std::vector<float> hp(kDiamondBenchBars), maxHp(kDiamondBenchBars, 100.0f), fill(kDiamondBenchBars);
    std::vector<char> texts(size_t(kDiamondBenchBars) * 24);
    int64_t frame = 1;
    for (auto _ : state) {
        for (int i = 0; i < kDiamondBenchBars; ++i) hp[size_t(i)] = diamondBenchHp(i, frame);
        for (size_t i = 0; i < hp.size(); ++i) {
            const float ratio = maxHp[i] > 0.0f ? hp[i] / maxHp[i] : 0.0f;
            fill[i] = std::fmax(0.01f, 24.0f * 1.4142135f * ratio);
            std::snprintf(&texts[i * 24], 24, "%.0f%%", double(std::ceil(ratio * 100.0f)));
        }
        benchmark::DoNotOptimize(fill.data());
        benchmark::DoNotOptimize(texts.data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kDiamondBenchBars);
}
BENCHMARK(BM_DiamondBars_FlatLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
