// Crafting a weapon of a chosen family on the equipment pane over 100
// inventory items (40 of them weapons): the price, the rarity and family
// tables, the generation, the inventory, the list insert, the selection and
// the pane's refresh (no profile, so no save); beside it the same item
// generated at the same rarity and location and added to a list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "framework/currency/GameCurrency.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"
#include "game/panes/common/EquipTargets.h"
#include "game/panes/equipment/UIEquipHero.h"
#include "game/windows/kit/SVButton.h"

namespace {

using namespace keld;

constexpr int kCraftBenchItems = 100;
constexpr int kCraftBenchWeapons = 40;
constexpr int32_t kCraftBenchChoice = 3;
constexpr int32_t kCraftBenchRarity = 1;

int64_t craftBenchClock() { return 4321; }

// The inventory (weapons first, then shields, armour and runes), a hero
// wearing a weapon and armour, and crystals enough for every craft.
struct CraftBenchWorld {
    CraftBenchWorld() {
        resetGameGlobals();
        setEquipmentClock(&craftBenchClock);
        seedLocalRandom(91);
        GameCurrency::resetModule();
        GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
        GameCurrency::setAmount("crystals", int64_t(1) << 40, GameCurrency::CURRENT_WALLET);
        record = new HeroData(0, true);
        record->heroId = 7;
        gameGlobals().heroList.push_back(record);
        for (int i = 0; i < kCraftBenchItems; ++i) {
            const int32_t location = i < kCraftBenchWeapons ? Equipment::kRightHand : 1 + i % 3;
            auto* item = new Equipment();
            item->generate(1 + i % 6, location);
            if (location == Equipment::kArmour) item->raceType = i % 4 == 0 ? 1 : 0;
            if (i == 3 || i == kCraftBenchWeapons + 1) item->equippedOnUnitId = 7;
            gameGlobals().inventory.push_back(item);
        }
        hero = new Hero(0, true);
        hero->setUpFromData(record);
        hero->equippedFlag = 1;
        setEquipHero(hero);
    }
    ~CraftBenchWorld() {
        setEquipHero(nullptr);
        hero->destroy();
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        record->destroy();
        GameCurrency::resetModule();
        resetGameGlobals();
        setEquipmentClock(nullptr);
        deleteDeferredObjects();
    }
    // Takes the newest item out of the inventory and the list again.
    static void dropNewest(DynamicList* list) {
        Equipment* item = gameGlobals().inventory.back();
        gameGlobals().inventory.pop_back();
        list->removeItem(item);
        item->destroy();
        deleteDeferredObjects();
    }
    HeroData* record = nullptr;
    Hero* hero = nullptr;
};

void BM_CraftItem(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    CraftBenchWorld world;
    auto* pane = new UIEquipHero(480.0f, 320.0f);
    run.layer->addChild(pane);
    pane->clearItems();
    pane->refresh();
    Event click(Button::CLICKED, pane->primaryButton(), nullptr);
    for (auto _ : state) {
        // Every craft is the first one: the same rarity row each time.
        gameGlobals().numEquipmentForged = 0;
        pane->craftChoice = kCraftBenchChoice;
        pane->craftItem(&click);
        benchmark::DoNotOptimize(pane->selection());
        state.PauseTiming();
        CraftBenchWorld::dropNewest(pane->itemList());
        state.ResumeTiming();
    }
    pane->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_CraftItem)->Unit(benchmark::kMicrosecond);

void BM_CraftItem_GenerateOnly(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    CraftBenchWorld world;
    auto* list = new DynamicList(new ListItem(nullptr, {}, {}, {}), 0, UIEquipHero::kListWidth,
                                 UIEquipHero::kListHeight);
    list->cols = UIEquipHero::kListColumns;
    run.layer->addChild(list);
    std::vector<Object*> weapons(gameGlobals().inventory.begin(),
                                 gameGlobals().inventory.begin() + kCraftBenchWeapons);
    list->setItems(weapons);
    for (auto _ : state) {
        auto* item = new Equipment();
        item->equipmentType = kCraftBenchChoice;
        item->generate(kCraftBenchRarity, Equipment::kRightHand);
        gameGlobals().inventory.push_back(item);
        list->addItem(item, true);
        benchmark::DoNotOptimize(list->getItemCount());
        state.PauseTiming();
        CraftBenchWorld::dropNewest(list);
        state.ResumeTiming();
    }
    list->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_CraftItem_GenerateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
