// The game windows' per-frame refresh: 20 open windows over unchanged
// wallets, each comparing what its header shows with the wallet, beside a
// flat loop reading and comparing the same 20 amounts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/ui/focus/FocusManager.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "game/windows/kit/SVWindow.h"

namespace {

using namespace keld;

constexpr int kGameWindowBenchWindows = 20;

struct GameWindowBenchWallet {
    GameWindowBenchWallet() {
        GameCurrency::create("crystals", "Crystals", "crystal", "crystal_icon", 0, 0);
        GameCurrencyAmount start;
        start.setAmount("crystals", 120);
        GameCurrency::setWallet(1, &start);
        GameCurrency::setCurrentWallet(1);
    }
    ~GameWindowBenchWallet() { GameCurrency::resetModule(); }
};

void BM_GameWindowFrames_Keld(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    GameWindowBenchWallet wallet;
    std::vector<SVWindow*> windows;
    for (int i = 0; i < kGameWindowBenchWindows; ++i) {
        auto* window = new SVWindow();
        run.layer->addChild(window);
        window->open(false, -1);
        windows.push_back(window);
    }
    for (auto _ : state) {
        for (SVWindow* window : windows) window->onFrame(nullptr);
    }
    for (SVWindow* window : windows) window->close(false);
    state.SetItemsProcessed(state.iterations() * kGameWindowBenchWindows);
}
BENCHMARK(BM_GameWindowFrames_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GameWindowFrames_Flat(benchmark::State& state) {
    GameWindowBenchWallet wallet;
    std::vector<int64_t> shown(kGameWindowBenchWindows, 120);
    int64_t changed = 0;
    for (auto _ : state) {
        for (int64_t& amount : shown) {
            const int64_t now = GameCurrency::getAmount("crystals", GameCurrency::CURRENT_WALLET);
            if (now != amount) {
                amount = now;
                ++changed;
            }
        }
        benchmark::DoNotOptimize(changed);
    }
    state.SetItemsProcessed(state.iterations() * kGameWindowBenchWindows);
}
BENCHMARK(BM_GameWindowFrames_Flat)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
