// Loads arbitrary saved text into a map land, as the profile does, then runs
// one campaign day on it and saves it. The input is tried twice: as the
// saved text itself, and read as key and value lines packed into one ("b:N"
// with "TYPE LEVEL INDEX" becomes building entry N). The land must hold at
// most 64 buildings, each of a known building type, never a negative
// "daysHeld", and saving it twice must give the same text. The land battle is
// then set up for it: a countdown of 0 to 180 s and at least one unit in
// every spawn entry.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/KeyValueLines.h"
#include "framework/levels/GameSpawnData.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/units/UnitData.h"
#include "tests/support/GameDoubles.h"

namespace {
namespace map_land_fuzz {

using namespace keld;

// The unit records the wave generator picks from, made once.
test::TestGameState& fuzzState() {
    static test::TestGameState* state = [] {
        auto* s = new test::TestGameState;
        for (int32_t kind = 1000; kind <= 1120; ++kind) {
            auto* unit = new UnitData(kind);
            unit->unlocked = SVData::UnlockState::kUnlockedForGood;
            s->registry[kind] = unit;
        }
        return s;
    }();
    return *state;
}

void checkLandBattle(MapLandData* land) {
    test::TestGameState& state = fuzzState();
    state.currentLand = land;
    auto* level = new Level(Level::kLandBattle);
    level->setUpLandBattle(land);
    level->setUpSpawns();
    if (!(level->duration >= 0.0f && level->duration <= 180.0f)) std::abort();
    for (const GameSpawnData* entry : level->spawnWaves) {
        if (entry->count < 1) std::abort();
    }
    level->destroy();
    state.currentLand = nullptr;
}

void checkLoadedLand(std::string_view saved, int32_t id) {
    auto* land = new MapLandData(id);
    land->deserializeProperties(saved);
    land->advanceDay();
    if (land->buildings.size() > static_cast<size_t>(MapLandData::kMaxSavedBuildings)) std::abort();
    for (size_t i = 0; i < land->buildings.size(); ++i) {
        const int32_t type = land->buildingAt(static_cast<int32_t>(i))->type;
        if (type < BuildingData::kCastleCrystal || type > BuildingData::kCrystalTower) std::abort();
    }
    if (land->daysHeld < 0) std::abort();
    const std::string first = land->serializeProperties();
    if (land->serializeProperties() != first) std::abort();
    checkLandBattle(land);
    land->destroy();
    deleteDeferredObjects();
}

std::string buildingText(const std::string& fields) {
    std::istringstream in(fields);
    std::string type;
    std::string level;
    std::string index;
    in >> type >> level >> index;
    return packStringMap({{"type", type}, {"level", level}, {"buildingIndex", index}});
}

}  // namespace map_land_fuzz
}  // namespace

KELD_FUZZ_TARGET(map_land_load)(const uint8_t* data, size_t size) {
    using namespace map_land_fuzz;
    (void)fuzzState();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // An outpost, and the castle that gets buildings of its own on reset.
    const int32_t land = size > 0 && (data[0] & 1) ? MapLandData::kCastleLand : 6003;
    checkLoadedLand(text, land);

    std::map<std::string, std::string> values;
    for (auto& [key, value] : fuzzKeyValueLines(text)) {
        if (key.rfind("b:", 0) == 0) {
            values["building" + key.substr(2)] = buildingText(value);
        } else {
            values[key] = value;
        }
    }
    checkLoadedLand(packStringMap(values), land);
    return 0;
}
