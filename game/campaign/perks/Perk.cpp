#include "game/campaign/perks/Perk.h"

#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/UniqueId.h"
#include "engine/core/string/Strings.h"
#include "framework/teams/TeamServices.h"
#include "game/campaign/perks/PerkTable.h"
#include "game/data/SVData.h"
#include "game/equipment/Equipment.h"
#include "game/services/IGameState.h"
#include "game/units/UnitTable.h"

namespace keld {

namespace {

constexpr int32_t kPerkWeaponFamilyCount = 16;
constexpr const char* kPerkWeaponFamilyNames[kPerkWeaponFamilyCount] = {
    "Axe", "Hammer", "Club", "Sword", "Sword", "Bow",   "Bow",   "Crossbow",
    "Gun", "Mace",   "Pick", "Scythe", "Spear", "Staff", "Sword", "Double Sword"};
constexpr int32_t kFirstDiscountUnit = 1000;
constexpr int32_t kLastDiscountUnit = 1120;
constexpr const char* kProficiencySuffix = " Proficiency";

int32_t perkDrawInt(PerkStream stream, int32_t min, int32_t max) {
    return stream == PerkStream::Synchronised ? randomInt(min, max) : localRandomInt(min, max);
}

bool perkDrawChance(PerkStream stream, float p) {
    return stream == PerkStream::Synchronised ? randomChance(p) : localRandomChance(p);
}

}  // namespace

int32_t perkValueAsInt(float value) {
    if (!std::isfinite(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

Perk::Perk(int32_t type, int32_t level, float value, PerkStream stream)
    : perkType(type), level(level), version(currentEquipmentVersion),
      // A saved value that is not a number must not reach the names or the index.
      value_(std::isfinite(value) ? value : 0.0f) {
    className_ = "Perk";
    const PerkTypeEntry* entry = findPerkType(type);
    const bool ranked = level >= 1 && level <= kPerkLevelCount;
    if (entry) {
        name = entry->name;
        if (ranked) {
            const float levelAmount = entry->levels[level - 1];
            if (type == kSlowPoisonPerkType) {
                value_ = levelAmount;
            } else if (type == kUnitDiscountPerkType || type == kProficiencyPerkType) {
                amount_ = levelAmount;
            } else if (*entry->statName) {
                addModification(entry->statName, 0, levelAmount);
            }
        }
    }
    if (type >= 0 && type <= 5) perkFlag = 0;
    if (type == kUnitDiscountPerkType) {
        if (value_ == 0.0f) value_ = static_cast<float>(perkDrawInt(stream, 0, 1000));
        const UnitEntry* unit = findUnitEntry(getDiscountedUnitType(gameState().localTeam()));
        name = std::string(unit ? unit->name : "") + " Discount";
    }
    if (type == kProficiencyPerkType) nameProficiency(stream);
    if (description.empty()) describe();
}

void Perk::nameProficiency(PerkStream stream) {
    IGameState& state = gameState();
    const char* family = "Weapon";
    if (value_ == 0.0f) {
        const int32_t f = perkDrawInt(stream, 0, kPerkWeaponFamilyCount - 1);
        const bool twoHanded = perkDrawChance(stream, 0.5f);
        value_ = static_cast<float>(state.getWeaponTypeId(f, twoHanded, 0));
        family = kPerkWeaponFamilyNames[f];
    } else {
        for (int32_t f = 0; f < kPerkWeaponFamilyCount; ++f) {
            if (static_cast<float>(state.getWeaponTypeId(f, false, 0)) == value_ ||
                static_cast<float>(state.getWeaponTypeId(f, true, 0)) == value_) {
                family = kPerkWeaponFamilyNames[f];
                break;
            }
        }
    }
    name = perkValueAsInt(value_) % 2 != 0 ? "2-Handed " : "";
    name += family;
    name += kProficiencySuffix;
}

void Perk::describe() {
    switch (perkType) {
    case kSlowPoisonPerkType:
        description = formatFloat("%.0f", value_ * 100.0f) + "% Chance to poison enemies";
        return;
    case kUnitDiscountPerkType:
        description = formatSignedFloat("%.0f", amount_ * 100.0f) + "% " + name;
        return;
    case kMechanicPerkType:
        // A level outside 1-6 adds no change: nothing to describe then.
        if (!modifications_.empty()) {
            description = "Heals a nearby wall " + formatFloat("%.1f", 1.0f / modifications_.front().amount) + " HP/s";
        }
        return;
    case kProficiencyPerkType:
        description = formatSignedFloat("%.0f", amount_) + " " +
                      name.substr(0, name.size() - std::char_traits<char>::length(kProficiencySuffix)) + " Damage";
        return;
    default:
        break;
    }
    IGameState& state = gameState();
    for (const PerkModification& m : modifications_) {
        if (!description.empty()) description += '\n';
        description += state.getStatModificationText(m.statName, m.kind, true, m.amount);
    }
}

void Perk::addModification(const std::string& statName, uint8_t kind, float amount) {
    modifications_.push_back({kind, nextUniqueId(), statName, amount, -1});
    changes_.push_back({kind, statName, amount});
}

int32_t Perk::getDiscountedUnitType(int32_t team) const {
    if (perkType != kUnitDiscountPerkType) return 0;
    IGameState& state = gameState();
    ITeamGame& teams = teamGame();
    const bool evil = teams.isEvilTeam(team);
    int32_t units[kLastDiscountUnit - kFirstDiscountUnit + 1];
    int32_t count = 0;
    for (int32_t id = kFirstDiscountUnit; id <= kLastDiscountUnit; ++id) {
        const SVData* record = state.getDataById(id);
        if (record && record->buildable != 0 && !record->name.empty() && teams.isEvilTeam(record->ownerTeam) == evil) {
            units[count++] = id;
        }
    }
    if (count == 0) return 0;
    // A negative saved value counts back from the end instead of reading before the list.
    int32_t index = perkValueAsInt(value_) % count;
    if (index < 0) index += count;
    return units[index];
}

std::vector<int32_t> getPerkTypePool() {
    std::vector<int32_t> pool;
    pool.reserve(kLastRolledPerkType + 1);
    for (int32_t type = 0; type <= kLastRolledPerkType; ++type) pool.push_back(type);
    return pool;
}

int32_t rollPerkType(int32_t location, int32_t rarity, int32_t avoid) {
    // Team-wide and castle perks are left to runes; the top two of them to high rarities.
    constexpr uint32_t kRuneOnly = (1u << 11) | (1u << 12) | (1u << 18) | (1u << 20) | (1u << 21) | (1u << 22) |
                                   (1u << 24) | (1u << 19) | (1u << 23);
    constexpr uint32_t kHighRarityRune = (1u << 19) | (1u << 23);
    uint32_t removed = 0;
    if (location >= 0 && location <= 2) removed = kRuneOnly;
    if (location == 3 && rarity < 5) removed = kHighRarityRune;
    int32_t pool[kLastRolledPerkType + 1];
    int32_t size = 0;
    for (int32_t type = 0; type <= kLastRolledPerkType; ++type) {
        if (type != avoid && !(removed & (1u << type))) pool[size++] = type;
    }
    if (size == 0) return 2;
    return pool[localRandomInt(0, size - 1)];
}

Perk* makeItemPerk(int32_t type, int32_t level, float value) { return new Perk(type, level, value); }

Perk* makeRunePerk(int32_t type, int32_t level) { return new Perk(type, level, 0.0f, PerkStream::Synchronised); }

}  // namespace keld
