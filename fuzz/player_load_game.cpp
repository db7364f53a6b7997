// Loads an arbitrary saved profile section into the game's Player and saves
// it, as a restart after a cloud download does (the framework's own profile
// has player_load). The input is key and value lines (fuzz/KeyValueLines.h)
// of the section: "data.K" is the entry K of the packed "data",
// "arenaData.K" the entry K of the saved arena run inside it, "heroN.K" and
// "equipmentN.K" the entry K of the packed numbered key; any other line is a
// key of the section as it stands (a raw "data" or "hero3" among them, used
// when no entry of that key is given). After the load the selected hero must
// be in the list, the lists at most as long as the numbered keys given (a new
// profile: one hero, two items), the arena run's values whole numbers or
// finite and not negative, and saving twice must write the same texts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/KeyValueLines.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/PlayerScope.h"
#include "tests/support/ServiceDoubles.h"

namespace {
namespace player_load_fuzz {

using namespace keld;

constexpr const char* kName = "fz";

// "heroN"/"equipmentN": the number, else -1.
long numberedKey(std::string_view key, std::string_view prefix) {
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix) return -1;
    long n = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9' || n > 1000000) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The consecutive non-empty numbered keys from 0.
size_t statedCount(const std::map<std::string, std::string>& section, const char* prefix) {
    size_t n = 0;
    while (true) {
        auto it = section.find(prefix + std::to_string(n));
        if (it == section.end() || it->second.empty()) return n;
        ++n;
    }
}

std::map<std::string, std::string> sectionFrom(std::string_view text) {
    std::map<std::string, std::string> raw;
    std::map<std::string, std::map<std::string, std::string>> packed;
    std::map<std::string, std::string> arena;
    for (auto& [key, value] : fuzzKeyValueLines(text)) {
        const size_t dot = key.find('.');
        const std::string head = key.substr(0, dot);
        if (dot != std::string::npos &&
            (head == "data" || numberedKey(head, "hero") >= 0 || numberedKey(head, "equipment") >= 0)) {
            packed[head][key.substr(dot + 1)] = value;
        } else if (dot != std::string::npos && head == "arenaData") {
            arena[key.substr(dot + 1)] = value;
        } else {
            raw[key] = value;
        }
    }
    if (!arena.empty()) packed["data"]["arenaData"] = packStringMap(arena);
    for (const auto& [key, entries] : packed) raw[key] = packStringMap(entries);
    return raw;
}

std::map<std::string, std::string> savedTexts(const std::string& section) {
    std::map<std::string, std::string> texts;
    for (const std::string& key : DataManager::getKeys(section)) texts[key] = DataManager::getValue(key, section);
    return texts;
}

struct Fixture {
    int writes = 0;
    test::TestGameState state;
    test::PlayerScope scope{kName, std::make_unique<test::CountingSaveIO>(&writes)};
    Player* player = scope.player;
    std::string section = Profile::sectionOf(kName);

    Fixture() { state.registry = gameGlobals().contentRegistry; }
};

}  // namespace player_load_fuzz
}  // namespace

KELD_FUZZ_TARGET(player_load_game)(const uint8_t* data, size_t size) {
    using namespace keld;
    using namespace player_load_fuzz;
    static Fixture* fixture = new Fixture;
    const std::map<std::string, std::string> section =
        sectionFrom(std::string_view(reinterpret_cast<const char*>(data), size));

    DataManager::eraseAll();
    for (const auto& [key, value] : section) DataManager::setValue(key, value, fixture->section);
    const bool hadData = fixture->player->load();
    deleteDeferredObjects();

    const GameGlobals& g = gameGlobals();
    const size_t heroes = g.heroList.size();
    const size_t items = g.inventory.size();
    if (hadData) {
        if (heroes > statedCount(section, "hero") || heroes > static_cast<size_t>(Player::kMaxLoadedHeroes)) {
            std::abort();
        }
        if (items > statedCount(section, "equipment") || items > static_cast<size_t>(Player::kMaxLoadedItems)) {
            std::abort();
        }
    } else if (heroes != 1 || items != 2) {
        std::abort();
    }
    if (heroes > 0 ? (g.selectedHeroIndex < 0 || static_cast<size_t>(g.selectedHeroIndex) >= heroes ||
                      !fixture->player->getSelectedHeroData())
                   : fixture->player->getSelectedHeroData() != nullptr) {
        std::abort();
    }
    const ArenaSaveData* arena = fixture->player->arenaSaveData;
    if (!arena || arena->currentRound < 0 || arena->selectedHeroIndex < 0 || !std::isfinite(arena->heroHp) ||
        arena->heroHp < 0.0f || !std::isfinite(arena->heroMana) || arena->heroMana < 0.0f) {
        std::abort();
    }

    if (!fixture->player->save()) std::abort();
    const std::map<std::string, std::string> first = savedTexts(fixture->section);
    if (!fixture->player->save()) std::abort();
    if (savedTexts(fixture->section) != first) std::abort();
    deleteDeferredObjects();
    return 0;
}
