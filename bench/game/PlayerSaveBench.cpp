// The game's profile saved with 10 heroes and 1,000 items (Player::save: the
// packed "data" with every content record's save string, the numbered hero
// and item keys, one batch) against the same keys and texts handed to
// DataManager::setValue in one batch. Both end in one store write a save,
// counted as "writes".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object/Object.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/Profile.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/PlayerScope.h"

namespace {
namespace player_save_bench {

using namespace keld;

constexpr int32_t kHeroes = 10;
constexpr int32_t kItems = 1000;

// Counts the store's writes and keeps none.
struct CountingIO : IDataManagerIO {
    explicit CountingIO(int64_t* writes) : writes_(writes) {}
    bool write(std::string_view blob) override {
        benchmark::DoNotOptimize(blob.data());
        ++*writes_;
        return true;
    }
    int64_t* writes_;
};

// A current profile "bench" with the heroes and items.
class PlayerSaveScene {
public:
    PlayerSaveScene() : scope_("bench", std::make_unique<CountingIO>(&writes)), player(scope_.player) {
        GameGlobals& g = gameGlobals();
        while (static_cast<int32_t>(g.heroList.size()) < kHeroes) {
            player->addNewHero(static_cast<int32_t>(g.heroList.size()) % 3);
        }
        for (int32_t i = 0; static_cast<int32_t>(g.inventory.size()) < kItems; ++i) {
            auto* item = new Equipment();
            item->generate(1 + i % 5, i % 4);
            player->addEquipmentToInventory(item);
        }
        player->arenaSaveData->currentRound = 3;
        player->save();
        section = Profile::sectionOf("bench");
        writes = 0;
    }

    void report(benchmark::State& state) const {
        state.counters["writes"] =
            benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    }

    test::TestGameState game;
    int64_t writes = 0;

private:
    test::PlayerScope scope_;

public:
    Player* player = nullptr;
    std::string section;
};

void BM_PlayerSave_Keld(benchmark::State& state) {
    PlayerSaveScene scene;
    for (auto _ : state) benchmark::DoNotOptimize(scene.player->save());
    scene.report(state);
}
BENCHMARK(BM_PlayerSave_Keld)->Unit(benchmark::kMillisecond);

// What the save writes, already serialised.
void BM_PlayerSave_Flat(benchmark::State& state) {
    PlayerSaveScene scene;
    std::map<std::string, std::string> texts;
    for (const std::string& key : DataManager::getKeys(scene.section)) {
        texts[key] = DataManager::getValue(key, scene.section);
    }
    for (auto _ : state) {
        DataManager::beginBatch();
        for (const auto& [key, text] : texts) DataManager::setValue(key, text, scene.section);
        DataManager::endBatch();
    }
    scene.report(state);
}
BENCHMARK(BM_PlayerSave_Flat)->Unit(benchmark::kMillisecond);

}  // namespace player_save_bench
}  // namespace
