// Opening the hero equipment pane on 100 inventory items (40 of them
// weapons): clearing and refreshing sorts the inventory, fills the grid,
// dresses the preview and compares its stats; beside it the same items
// sorted the same way into the same grid of plain rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/math/Random.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/UIEquipHero.h"

namespace {

using namespace keld;

constexpr int kEquipBenchItems = 100;
constexpr int kEquipBenchWeapons = 40;

int64_t equipBenchClock() { return 1234; }

// The inventory: weapons first, then shields, armour and runes; the hero
// (id 7) wears a weapon and armour.
struct EquipBenchInventory {
    EquipBenchInventory() {
        resetGameGlobals();
        setEquipmentClock(&equipBenchClock);
        seedLocalRandom(77);
        record = new HeroData(0, true);
        record->heroId = 7;
        gameGlobals().heroList.push_back(record);
        for (int i = 0; i < kEquipBenchItems; ++i) {
            const int32_t location = i < kEquipBenchWeapons ? Equipment::kRightHand : 1 + i % 3;
            auto* item = new Equipment();
            item->generate(1 + i % 6, location);
            if (location == Equipment::kArmour) item->raceType = i % 4 == 0 ? 1 : 0;
            if (i == 3 || i == kEquipBenchWeapons + 1) item->equippedOnUnitId = 7;
            gameGlobals().inventory.push_back(item);
        }
        hero = new Hero(0, true);
        hero->setUpFromData(record);
        hero->equippedFlag = 1;
        setEquipHero(hero);
    }
    ~EquipBenchInventory() {
        setEquipHero(nullptr);
        hero->destroy();
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        record->destroy();
        resetGameGlobals();
        setEquipmentClock(nullptr);
        deleteDeferredObjects();
    }
    HeroData* record = nullptr;
    Hero* hero = nullptr;
};

void BM_OpenEquipPane(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    EquipBenchInventory inventory;
    auto* pane = new UIEquipHero(480.0f, 320.0f);
    run.layer->addChild(pane);
    for (auto _ : state) {
        pane->clearItems();
        pane->refresh();
        benchmark::DoNotOptimize(pane->selection());
    }
    pane->destroy();
    deleteDeferredObjects();
    state.SetItemsProcessed(state.iterations() * kEquipBenchItems);
}
BENCHMARK(BM_OpenEquipPane)->Unit(benchmark::kMicrosecond);

void BM_OpenEquipPane_PlainRows(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    EquipBenchInventory inventory;
    auto* list = new DynamicList(new ListItem(nullptr, {}, {}, {}), 0, UIEquipHero::kListWidth,
                                 UIEquipHero::kListHeight);
    list->cols = UIEquipHero::kListColumns;
    run.layer->addChild(list);
    for (auto _ : state) {
        list->removeAllItems();
        // The same keys: worn first, then unworn by rarity, starters last.
        std::vector<std::pair<int32_t, Equipment*>> keyed;
        for (Equipment* item : gameGlobals().inventory) {
            const int32_t key = item->equippedOnUnitId != -1        ? -1
                                : item->starterEquipmentForRace != -1 ? 8
                                                                      : 7 - std::clamp(item->level, 1, 6);
            keyed.emplace_back(key, item);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Object*> shown;
        for (const auto& entry : keyed) {
            if (entry.second->baseType == Equipment::kRightHand) shown.push_back(entry.second);
        }
        list->setItems(shown);
        benchmark::DoNotOptimize(list->getItemCount());
    }
    list->destroy();
    deleteDeferredObjects();
    state.SetItemsProcessed(state.iterations() * kEquipBenchItems);
}
BENCHMARK(BM_OpenEquipPane_PlainRows)->Unit(benchmark::kMicrosecond);

}  // namespace
