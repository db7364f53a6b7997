// The profile chooser's list rebuilt over 100 saved profiles (a guest row,
// then a row with a delete button per profile, the look read from the
// bundle), against filling a List with 100 plain ListLabelButtons of the
// same size and text in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "bench/ui/UiBenchLayer.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/Profile.h"
#include "engine/files/BundleIndex.h"
#include "engine/ui/button/ListLabelButton.h"
#include "engine/ui/lists/List.h"
#include "framework/screens/profiles/GamePlayersWindow.h"

namespace {

using namespace keld;

constexpr int kPlayersBenchProfiles = 100;

struct PlayersBenchIO : IDataManagerIO {
    bool write(std::string_view) override { return true; }
};

struct PlayersBenchStore {
    PlayersBenchStore() {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<PlayersBenchIO>());
        DataManager::eraseAll();
        Profile::setSingleton(new Profile());
        for (int i = 0; i < kPlayersBenchProfiles; ++i) Profile::setName("player" + std::to_string(i));
    }
    ~PlayersBenchStore() {
        Profile::setSingleton(nullptr);
        Profile::setName("");
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        File::setResourceRoot("");
    }
    UiBenchLayer bench;
};

void BM_RefreshPlayerList100(benchmark::State& state) {
    PlayersBenchStore store;
    auto* window = new GamePlayersWindow();
    store.bench.layer->addChild(window);
    for (auto _ : state) window->refreshPlayerList();
    state.SetItemsProcessed(state.iterations() * (kPlayersBenchProfiles + 1));
}
BENCHMARK(BM_RefreshPlayerList100);

void BM_FillList100Plain(benchmark::State& state) {
    PlayersBenchStore store;
    auto* list = new List(List::kVertical, 440.0f, 200.0f);
    list->spacing = 2.0f;
    list->margin = 2.0f;
    store.bench.layer->addChild(list);
    for (auto _ : state) {
        list->removeAllItems(true);
        for (int i = 0; i < kPlayersBenchProfiles + 1; ++i) {
            auto* row = new ListLabelButton();
            row->setChildColorAlpha(UIComponent::kBackgroundId, 0x009900, 1.0f, 436.0f, 40.0f);
            row->setChildText(UIComponent::kLabelId, "player" + std::to_string(i), "Arial.ttf", 8, 0xFFFFFF);
            list->addItem(row, false);
        }
        list->layout();
    }
    state.SetItemsProcessed(state.iterations() * (kPlayersBenchProfiles + 1));
}
BENCHMARK(BM_FillList100Plain);

}  // namespace
