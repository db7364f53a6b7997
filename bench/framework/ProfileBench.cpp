// The framework player's save with 3 currencies, 50 achievements and 100
// levels against the profile's own save of "data" alone, both one inline
// store save to a storage that only takes the text; and addCurrency (one
// batched save of six keys) against one unbatched DataManager::setValue.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "framework/profile/GamePlayer.h"

namespace {

using namespace keld;

// Takes every save, keeps none (so the store always writes).
struct ProfileBenchIO : IDataManagerIO {
    bool write(std::string_view blob) override {
        benchmark::DoNotOptimize(blob.data());
        return true;
    }
};

// A current player "bench" with the registries filled.
class ProfileBenchScene {
public:
    ProfileBenchScene() {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<ProfileBenchIO>());
        DataManager::eraseAll();
        GameCurrency::resetModule();
        GameCurrency::create("skillPoints", "Skill points", "currency", "skill", 0, 0);
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
        GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
        GameAchievement::destroyAll();
        for (int32_t id = 1; id <= 50; ++id) {
            auto* a = new GameAchievement(id);
            a->unlocked = id % 2;
            GameAchievement::registerAchievement(a);
        }
        GameLevel::destroyAll();
        for (int32_t type = 0; type < 100; ++type) {
            auto* level = new GameLevel(type);
            level->played = type;
        }
        player = new GamePlayer;
        Profile::setSingleton(player);
        Profile::setName("bench");
    }
    ~ProfileBenchScene() {
        Profile::setSingleton(nullptr);
        Profile::setName("");
        GameAchievement::destroyAll();
        GameLevel::destroyAll();
        GameCurrency::resetModule();
        deleteDeferredObjects();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
    }
    GamePlayer* player = nullptr;
};

void BM_GamePlayerSave(benchmark::State& state) {
    ProfileBenchScene scene;
    for (auto _ : state) benchmark::DoNotOptimize(scene.player->save());
}
BENCHMARK(BM_GamePlayerSave)->Unit(benchmark::kMicrosecond);

// The same store and profile; the base class's save writes "data" only.
void BM_ProfileSaveDataOnly(benchmark::State& state) {
    ProfileBenchScene scene;
    scene.player->save();
    for (auto _ : state) benchmark::DoNotOptimize(scene.player->Profile::save());
}
BENCHMARK(BM_ProfileSaveDataOnly)->Unit(benchmark::kMicrosecond);

void BM_GamePlayerAddCurrency(benchmark::State& state) {
    ProfileBenchScene scene;
    scene.player->save();
    for (auto _ : state) scene.player->addCurrency("gold", 1);
}
BENCHMARK(BM_GamePlayerAddCurrency)->Unit(benchmark::kMicrosecond);

void BM_UnbatchedSetValue(benchmark::State& state) {
    ProfileBenchScene scene;
    scene.player->save();
    int n = 0;
    for (auto _ : state) DataManager::setValue("currencygold", std::to_string(++n));
}
BENCHMARK(BM_UnbatchedSetValue)->Unit(benchmark::kMicrosecond);

}  // namespace
