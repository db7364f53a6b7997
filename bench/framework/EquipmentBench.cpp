// Equipping and unequipping an item with four stat entries on a wearer with
// ten stats, against adding and removing the same four modifications through
// the Stats calls directly; and upgrade(true) with a three-currency price
// and three prerequisites, against GameCurrency::spend of the price alone.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/currency/GameCurrency.h"
#include "framework/equipment/EquipStats.h"
#include "framework/equipment/Equippable.h"

namespace {

using namespace keld;

using EquipBenchUpgradableRow = Upgradable<Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>>;

struct EquipBenchWearer : EquipStats<Destructable<Levelable<GameBehavior<Model>>>> {
    EquipBenchWearer() {
        ownsItems = false;
        for (int i = 0; i < 10; ++i) registerStat("stat" + std::to_string(i), &values[i], 0.0f, 1e9f, 100.0f);
    }
    float values[10] = {};
};

void BM_EquipUnequipFourEntries(benchmark::State& state) {
    EquipBenchWearer wearer;
    Equippable<EventDispatcher> item;
    item.slotName = "weapon";
    for (int i = 0; i < 4; ++i) item.addEquipStat("stat" + std::to_string(i * 2), i % 2 == 1, 1.5f);
    for (auto _ : state) {
        wearer.equip(&item);
        wearer.unequip(&item);
    }
    benchmark::DoNotOptimize(wearer.values[0]);
}
BENCHMARK(BM_EquipUnequipFourEntries);

void BM_FourStatModificationsAddedAndRemoved(benchmark::State& state) {
    EquipBenchWearer wearer;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            wearer.addStatModification("EquippableBench", "stat" + std::to_string(i * 2), i % 2 == 1, -1, 1.5f, 0.0f);
        }
        wearer.removeStatModificationsFrom("EquippableBench");
    }
    benchmark::DoNotOptimize(wearer.values[0]);
}
BENCHMARK(BM_FourStatModificationsAddedAndRemoved);

constexpr const char* kEquipBenchCurrencies[] = {"crystals", "gold", "skillPoints"};

void equipBenchWallet(GameCurrencyAmount& price) {
    GameCurrency::resetModule();
    GameCurrencyAmount start;
    for (const char* name : kEquipBenchCurrencies) {
        GameCurrency::create(name, name, "currency", "", 0, 0);
        start.setAmount(name, 4000000000000LL);
        price.setAmount(name, 3);
    }
    GameCurrency::setWallet(1, &start);
    GameCurrency::setCurrentWallet(1);
}

void BM_UpgradeWithPriceAndPrerequisites(benchmark::State& state) {
    EquipBenchUpgradableRow item, a, b, c;
    GameCurrencyAmount price;
    equipBenchWallet(price);
    *item.upgradeCost = price;
    a.level = b.level = c.level = 5;
    item.addRequirement(&a, 1);
    item.addRequirement(&b, 2);
    item.addRequirement(&c, 3);
    for (auto _ : state) {
        item.upgrade(true);
        item.level = 0;
    }
    GameCurrency::resetModule();
    deleteDeferredObjects();
}
BENCHMARK(BM_UpgradeWithPriceAndPrerequisites);

void BM_SpendThePriceAlone(benchmark::State& state) {
    GameCurrencyAmount price;
    equipBenchWallet(price);
    for (auto _ : state) benchmark::DoNotOptimize(GameCurrency::spend(&price, -1));
    GameCurrency::resetModule();
    deleteDeferredObjects();
}
BENCHMARK(BM_SpendThePriceAlone);

}  // namespace
