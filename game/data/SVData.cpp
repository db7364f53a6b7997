#include "game/data/SVData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"

namespace keld {

SVData::SVData(int32_t id) {
    type = id;
    className_ = "SVData";
    registerCharacterStats();
    bindIntProperty("type", &type, id);
    bindIntProperty("canBuild", &buildable, 1);
    bindIntProperty("category", &category, 0);
    bindIntProperty("level", &level, 1, PropertyFlags::Saved);
    bindIntProperty("unlocked", &unlocked, 0, PropertyFlags::Saved);
}

SVData::~SVData() = default;

void SVData::upgrade() {
    if (unlocked == UnlockState::kLocked) {
        unlocked = UnlockState::kUnlocked;
    } else if (level < std::numeric_limits<int32_t>::max()) {
        ++level;
    }
    setUpData();
}

// A saved level at the top of the range stays there rather than wrap.
void SVData::levelUp() {
    if (level < std::numeric_limits<int32_t>::max()) ++level;
    setUpData();
}

void SVData::setUpData() {}

void SVData::reset() {
    resetProperties();
    setUpData();
}

// Through the record's own serializer, so a subclass's saved strings are fresh.
void SVData::updateSaveString() { saveString = serializeProperties(); }

bool SVData::isUnlocked() const { return unlocked > 0; }

float SVData::getBuildTime(int32_t, int32_t) { return buildTime; }

bool SVData::canBuild(int32_t, int32_t) { return true; }

GameCurrencyAmount SVData::getCost(int32_t, int32_t) { return cost; }

std::string SVData::getDescription() { return {}; }

std::string SVData::profileKey(std::string_view prefix, int32_t id) {
    return std::string(prefix) + std::to_string(id);
}

bool parseSavedInt(std::string_view text, int32_t& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseSavedFloat(std::string_view text, float& out) {
    if (text.empty() || text.size() > 64) return false;
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
    const float narrowed = static_cast<float>(value);
    if (!std::isfinite(narrowed)) return false;
    out = narrowed;
    return true;
}

bool SVData::acceptsSavedValue(const std::string& key, const std::string& text) const {
    const Property* p = findProperty(key);
    if (!p || !p->isSaved()) return true;
    if (p->type() == PropertyType::Int) {
        int32_t v = 0;
        if (!parseSavedInt(text, v)) return false;
        if (key == "level" && v < 1) return false;
    } else if (p->type() == PropertyType::Float) {
        float v = 0.0f;
        if (!parseSavedFloat(text, v)) return false;
    }
    return true;
}

void SVData::refuseSavedValue(const std::string& key, const std::string& text) const {
    logMessage("%s %d: saved \"%s\" refused: \"%.64s\"", className_.c_str(), type, key.c_str(), text.c_str());
}

void SVData::deserializeProperties(std::string_view packed) {
    std::map<std::string, std::string> values;
    if (!tryUnpackStringMap(packed, values)) {
        if (!packed.empty()) logMessage("%s %d: saved text unreadable", className_.c_str(), type);
        return;
    }
    bool refused = false;
    for (auto it = values.begin(); it != values.end();) {
        if (acceptsSavedValue(it->first, it->second)) {
            ++it;
        } else {
            refuseSavedValue(it->first, it->second);
            it = values.erase(it);
            refused = true;
        }
    }
    if (!refused) {
        Object::deserializeProperties(packed);
        return;
    }
    const std::string kept = packStringMap(values);
    Object::deserializeProperties(kept);
}

}  // namespace keld
