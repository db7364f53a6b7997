#include "game/app/state/ArenaSaveData.h"

#include <map>
#include <string>

#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "game/data/SVData.h"

namespace keld {
namespace {
namespace arena_save {

bool acceptable(const std::string& key, const std::string& text) {
    if (key == "currentRound" || key == "selectedHeroIndex") {
        int32_t v = 0;
        return parseSavedInt(text, v) && v >= 0;
    }
    if (key == "heroHp" || key == "heroMana") {
        float v = 0.0f;
        return parseSavedFloat(text, v) && v >= 0.0f;
    }
    return true;
}

}  // namespace arena_save
}  // namespace

ArenaSaveData::ArenaSaveData() {
    className_ = "ArenaSaveData";
    bindIntProperty("currentRound", &currentRound, 0, PropertyFlags::Saved);
    bindIntProperty("selectedHeroIndex", &selectedHeroIndex, 0, PropertyFlags::Saved);
    bindFloat("heroHp", &heroHp, 0.0f, PropertyFlags::Saved);
    bindFloat("heroMana", &heroMana, 0.0f, PropertyFlags::Saved);
}

ArenaSaveData::~ArenaSaveData() = default;

void ArenaSaveData::deserializeProperties(std::string_view packed) {
    if (packed.empty()) return;
    std::map<std::string, std::string> values;
    if (!tryUnpackStringMap(packed, values)) {
        logMessage("ArenaSaveData: saved run refused: not a packed map");
        return;
    }
    bool refused = false;
    for (auto it = values.begin(); it != values.end();) {
        if (arena_save::acceptable(it->first, it->second)) {
            ++it;
            continue;
        }
        logMessage("ArenaSaveData: saved \"%s\" refused: \"%.64s\"", it->first.c_str(), it->second.c_str());
        it = values.erase(it);
        refused = true;
    }
    Object::deserializeProperties(refused ? packStringMap(values) : std::string(packed));
}

}  // namespace keld
