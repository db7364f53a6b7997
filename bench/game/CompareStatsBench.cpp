// The equipment pane's comparison as the player steps through candidates:
// a hero with two weapons and perks against copies wearing one of two other
// right-hand items, alternately, through the stat sheet's compareStats,
// beside a flat loop doing the same 22 stat reads and formatting the same
// 11 lines with their changes into fixed buffers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/resources/font/FontData.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/ui/focus/FocusManager.h"
#include "game/app/TextStyleTable.h"
#include "game/campaign/perks/Perk.h"
#include "game/equipment/Equipment.h"
#include "game/panes/hero/UIHeroStatsPane.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/app/GameTablesScope.h"
#include "tests/support/GameDoubles.h"

namespace {

using namespace keld;

const char* const kCompareKeys[] = {"hpStat",      "damageStat",   "armorPiercingStat", "criticalChance",
                                    "weaponSkill", "defenseStat",  "armorStat",         "dodgeStat",
                                    "staminaStat", "staminaRecoveryPerSecStat",         "blockTimeStat"};

// A combatant with the sheet's stats registered.
class CompareCombatant : public test::FakeCombatant {
public:
    explicit CompareCombatant(float step) {
        int i = 0;
        for (const char* key : kCompareKeys) {
            registerStat(key, &slots[i], -1.0e6f, 1.0e6f, 10.0f + step * float(i));
            ++i;
        }
        registerStat("mobilityStat", &slots[i++], 0.0f, 10.0f, 1.1f);
        registerStat("extraMeleeDamage", &slots[i++], -1.0e6f, 1.0e6f, 2.0f);
        registerStat("extraRangedDamage", &slots[i], -1.0e6f, 1.0e6f, 0.0f);
        setStat("criticalChance", 0.05f + step * 0.01f);
        setStat("blockTimeStat", 1.5f + step * 0.5f);
    }
    float slots[14] = {};
};

struct CompareItems {
    std::vector<Equipment*> all;
    Equipment* make(int32_t seed, float damage, int perks) {
        auto* item = new Equipment();
        item->randSeed = seed;
        auto* weapon = new SVWeapon();
        weapon->coneStrike = true;
        weapon->setStat("minDamage", damage);
        weapon->setStat("armorPiercing", 2.0f);
        weapon->setStat("criticalChance", 0.05f);
        item->weapon.reset(weapon);
        for (int i = 0; i < perks; ++i) {
            auto* perk = new Perk(10, 1, 0.0f);
            perk->description = "Perk " + std::to_string(seed) + "." + std::to_string(i);
            item->perks.push_back(perk);
        }
        all.push_back(item);
        return item;
    }
    ~CompareItems() {
        for (Equipment* item : all) item->destroy(true);
    }
};

struct CompareBenchRun {
    CompareBenchRun() {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        FocusManager::setGlobalNavigation(false);
        game::TextStyleTable::registerAll();
    }
    ~CompareBenchRun() {
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
    }
    test::GameTablesScope tables;
};

void BM_CompareStats(benchmark::State& state) {
    UiBenchLayer ui;
    CompareBenchRun run;
    test::TestGameState gameState;
    CompareItems items;
    CompareCombatant hero(0.0f), first(1.0f), second(2.0f);
    Equipment* right = items.make(1, 10.0f, 2);
    Equipment* left = items.make(2, 6.0f, 1);
    hero.equipped = {{"rhand", right}, {"lhand", left}};
    first.equipped = {{"rhand", items.make(3, 14.0f, 2)}, {"lhand", left}};
    second.equipped = {{"rhand", items.make(4, 8.0f, 1)}, {"lhand", left}};
    auto* pane = new UIHeroStatsPane();
    ui.layer->addChild(pane);
    int64_t n = 0;
    for (auto _ : state) {
        pane->compareStats(&hero, (n++ & 1) ? &second : &first);
        benchmark::DoNotOptimize(pane->valuesText);
    }
    pane->destroy();
    deleteDeferredObjects();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompareStats)->Unit(benchmark::kMicrosecond);

void BM_CompareStats_FlatLoop(benchmark::State& state) {
    test::TestGameState gameState;
    CompareCombatant hero(0.0f), first(1.0f), second(2.0f);
    char lines[11][48];
    int64_t n = 0;
    for (auto _ : state) {
        CompareCombatant& other = (n++ & 1) ? second : first;
        for (int i = 0; i < 11; ++i) {
            const float p = hero.getStat(kCompareKeys[i]);
            const float q = other.getStat(kCompareKeys[i]);
            const float d = q - p;
            if (std::fabs(d) > 0.01f) {
                std::snprintf(lines[i], sizeof(lines[i]), "%s: %.0f (%+.0f)", kCompareKeys[i], double(std::round(p)),
                              double(std::round(d)));
            } else {
                std::snprintf(lines[i], sizeof(lines[i]), "%s: %.0f", kCompareKeys[i], double(std::round(p)));
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompareStats_FlatLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
