// Selling every unworn item of one kind on the forge pane: 100 inventory
// items, 50 of them unworn epic weapons; the walk, the crystals, the list
// and inventory removals, the new selection and the pane's refresh. Beside
// it the same 50 items taken out of a list of the 100 and the inventory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/math/Random.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/UIForgeEquipment.h"

namespace {

using namespace keld;

constexpr int kSellBenchItems = 100;
constexpr int kSellBenchMatching = 50;
constexpr int32_t kSellBenchRarity = 4;

int64_t sellBenchClock() { return 4321; }

// The 50 matching weapons, generated once and copied from their saved text
// for every round, so the rounds sell the same items.
struct SellBenchWorld {
    SellBenchWorld() {
        resetGameGlobals();
        setEquipmentClock(&sellBenchClock);
        seedLocalRandom(77);
        record = new HeroData(0, true);
        record->heroId = 7;
        gameGlobals().heroList.push_back(record);
        for (int i = 0; i < kSellBenchItems - kSellBenchMatching; ++i) {
            auto* item = new Equipment();
            item->generate(1 + i % 3, i % 4);
            gameGlobals().inventory.push_back(item);
        }
        auto* model = new Equipment();
        model->generate(kSellBenchRarity, Equipment::kRightHand);
        saved = model->serializeProperties();
        model->destroy();
        hero = new Hero(0, true);
        hero->setUpFromData(record);
        hero->equippedFlag = 1;
        setEquipHero(hero);
    }
    ~SellBenchWorld() {
        setEquipHero(nullptr);
        hero->destroy();
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        record->destroy();
        resetGameGlobals();
        setEquipmentClock(nullptr);
        deleteDeferredObjects();
    }
    std::vector<Equipment*> addMatching() const {
        std::vector<Equipment*> made;
        for (int i = 0; i < kSellBenchMatching; ++i) {
            auto* item = new Equipment(saved);
            gameGlobals().inventory.push_back(item);
            made.push_back(item);
        }
        return made;
    }
    HeroData* record = nullptr;
    Hero* hero = nullptr;
    std::string saved;
};

void BM_SellAll(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    SellBenchWorld world;
    auto* pane = new UIForgeEquipment(480.0f, 320.0f);
    run.layer->addChild(pane);
    pane->selectCategory(UIEquipHero::kWeapons);
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Equipment*> made = world.addMatching();
        pane->setMode(UIForgeEquipment::kSell);
        pane->sellAllTemplate.reset(made.front());
        state.ResumeTiming();
        pane->sellAll(nullptr);
        benchmark::DoNotOptimize(pane->selection());
        state.PauseTiming();
        deleteDeferredObjects();
        state.ResumeTiming();
        // What the loop released waits in the release rings for the frames
        // a real run would draw.
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    pane->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_SellAll)->Unit(benchmark::kMicrosecond);

void BM_SellAll_ListRemoval(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    SellBenchWorld world;
    auto* list = new DynamicList(new ListItem(nullptr, {}, {}, {}), 0, UIEquipHero::kListWidth,
                                 UIEquipHero::kListHeight);
    list->cols = UIForgeEquipment::kListColumns;
    run.layer->addChild(list);
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Equipment*> made = world.addMatching();
        std::vector<Object*> all(gameGlobals().inventory.begin(), gameGlobals().inventory.end());
        list->setItems(all);
        state.ResumeTiming();
        std::vector<Equipment*>& inventory = gameGlobals().inventory;
        for (Equipment* item : made) {
            list->removeItem(item);
            inventory.erase(std::remove(inventory.begin(), inventory.end(), item), inventory.end());
            item->destroy();
        }
        benchmark::DoNotOptimize(list->getItemCount());
        state.PauseTiming();
        deleteDeferredObjects();
        state.ResumeTiming();
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    list->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_SellAll_ListRemoval)->Unit(benchmark::kMicrosecond);

}  // namespace
