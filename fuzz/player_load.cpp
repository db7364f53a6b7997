// Loads arbitrary saved data into the framework's player. The input is read
// as key and value lines (a key line, then its value line), stored in the
// player's section, then GamePlayer::load runs over three currencies, two
// registered achievements and two levels. Every counter part and flag must be
// its stored text read by toInt (0 when missing or without "data"), vsData
// must hold exactly what the stored "vsData" unpacks to, and the load reports
// a "data" that does not unpack, keeping it as "data.damaged".
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/string/StringMap.h"
#include "engine/core/string/TextParse.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "framework/profile/GamePlayer.h"
#include "fuzz/KeyValueLines.h"
#include "fuzz/FuzzTarget.h"

namespace {

using namespace keld;

constexpr const char* kFuzzPlayerSection = "Keld.Player.fuzz";
constexpr const char* kFuzzCurrencies[] = {"skillPoints", "gold", "crystals"};
constexpr int32_t kFuzzAchievements[] = {1, 12908};

// Takes every save and keeps none.
struct FuzzPlayerIO : IDataManagerIO {
    bool write(std::string_view) override { return true; }
};

GamePlayer* fuzzPlayer() {
    static GamePlayer* player = [] {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<FuzzPlayerIO>());
        for (const char* name : kFuzzCurrencies) GameCurrency::create(name, name, "currency", "", 0, 0);
        for (int32_t id : kFuzzAchievements) GameAchievement::registerAchievement(new GameAchievement(id));
        new GameLevel(0);
        new GameLevel(1);
        auto* p = new GamePlayer;
        p->bindTutorialFlags(4);
        Profile::setSingleton(p);
        Profile::setName("fuzz");
        return p;
    }();
    return player;
}

}  // namespace

KELD_FUZZ_TARGET(player_load)(const uint8_t* data, size_t size) {
    GamePlayer* player = fuzzPlayer();
    DataManager::beginBatch();
    DataManager::setSection(kFuzzPlayerSection);
    DataManager::eraseSection("", true);
    // Names the store refuses (holding "::") are left out, as a store would.
    for (const auto& [key, value] : fuzzKeyValueLines({reinterpret_cast<const char*>(data), size}))
        DataManager::setValue(key, value, kFuzzPlayerSection);
    DataManager::endBatch();

    const bool found = player->load();
    const std::string saved = DataManager::getValue("data", kFuzzPlayerSection);
    // A "data" that does not unpack is reported (and kept aside); the keys
    // beside it are read all the same.
    std::map<std::string, std::string> unpacked;
    const bool hasData = !saved.empty();
    if (found != (hasData && tryUnpackStringMap(saved, unpacked))) std::abort();
    if (hasData && !found && DataManager::getValue("data.damaged", kFuzzPlayerSection) != saved) std::abort();
    auto stored = [&](const std::string& key) { return hasData ? toInt(DataManager::getValue(key, kFuzzPlayerSection)) : 0; };

    for (const char* name : kFuzzCurrencies) {
        const GameCurrency* c = GameCurrency::findCurrency(name);
        if (c->ownLow != stored(std::string("currency") + name)) std::abort();
        if (c->ownChunks != stored(std::string("currency") + name + ".loops")) std::abort();
    }
    for (int32_t id : kFuzzAchievements) {
        if (GameAchievement::findRegistered(id)->unlocked != stored("achievement" + std::to_string(id))) std::abort();
    }
    std::map<int32_t, int32_t> expected;
    if (hasData) {
        for (const auto& [k, v] : unpackStringMap(DataManager::getValue("vsData", kFuzzPlayerSection)))
            expected[toInt(k)] = toInt(v);
    }
    if (GamePlayer::vsData() != expected) std::abort();
    return 0;
}
