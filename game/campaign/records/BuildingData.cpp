#include "game/campaign/records/BuildingData.h"

#include <algorithm>
#include <limits>
#include <map>

#include "engine/app/GameNetwork.h"
#include "engine/core/string/Strings.h"
#include "framework/stats/StatText.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

constexpr const char* kCrystals = "crystals";

struct BuildingKind {
    int32_t type;
    const char* name;
    const char* icon;
    int32_t modelSubType;
    int32_t category;
    int32_t buildable;
    const char* description;
    const char* effectText;
};

constexpr const char* kTowersNote = " All towers are permanent structures that cannot be destroyed by the enemy.";

const BuildingKind kKinds[] = {
    {BuildingData::kCastleCrystal, "Crystal", "castle_crystal", BuildingData::kCrystalSubType, 0, 1,
     "The heart of the castle. Once this falls, you lose!", "Heals nearby heroes [param1] HP/s."},
    {BuildingData::kWall, "Wall", "walls", BuildingData::kWallSubType, 0, 1,
     "Protects the castle crystal and creates a safe haven to retreat to.", nullptr},
    {BuildingData::kForge, "Forge", "", BuildingData::kNoSubType, 0, 0, "This building doesn't do anything.", nullptr},
    {BuildingData::kCannonTower, "Cannon Tower", "cannon_tower", BuildingData::kTowerSubType, 3, 1,
     "A powerful turret with good damage, long range and a large blast radius. Note that Cannon Towers have a "
     "minimum range.",
     nullptr},
    {BuildingData::kBallistaTower, "Ballista Tower", "ballista_tower", BuildingData::kTowerSubType, 3, 1,
     "A turret designed specifically to take down large enemy units. They have long range, deal very high "
     "damage, but have a minimum range and a very long cooldown.",
     nullptr},
    {BuildingData::kCrystalTower, "Crystal Tower", "crystal_tower", BuildingData::kTowerSubType, 3, 1,
     "A short ranged tower good at providing magic-based defensive support, which ignores enemy defense. "
     "Blasts have a chance to chain to nearby enemies.",
     "[param2]% chance to chain to nearby enemies."},
};

// Upgrade prices by level from 1: the castle crystal's and the wall's up to
// level 9, the towers' up to level 4.
constexpr int32_t kCrystalUpgrade[] = {3, 5, 7, 9, 11, 14, 17, 20, 25};
constexpr int32_t kWallUpgrade[] = {2, 4, 7, 9, 11, 14, 17, 20, 25};
constexpr int32_t kCannonUpgrade[] = {5, 7, 10, 15};
constexpr int32_t kCrystalTowerUpgrade[] = {3, 5, 8, 12};
constexpr int32_t kCannonBuild = 7;
constexpr int32_t kCrystalTowerBuild = 5;
constexpr int32_t kTowerBaseLevels = 5;

const BuildingKind* findKind(int32_t type) {
    for (const BuildingKind& kind : kKinds) {
        if (kind.type == type) return &kind;
    }
    return nullptr;
}

// level² (less the offset) in 64 bits, held to int32's range: a saved level
// above 46,340 would overflow the square.
int64_t squarePrice(int32_t level, int64_t offset) {
    const int64_t l = level;
    const int64_t price = l * l - offset;
    return std::clamp<int64_t>(price, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

template <size_t N>
int64_t tablePrice(const int32_t (&table)[N], int32_t level, int64_t offset) {
    if (level >= 1 && level <= static_cast<int32_t>(N)) return table[level - 1];
    return squarePrice(level, offset);
}

}  // namespace

BuildingData::BuildingData(int32_t id) : SVData(id) {
    className_ = "BuildingData";
    recordKind = RecordKind::kBuilding;
    modelSubType = kNoSubType;
    // A land saves its buildings through these.
    bindIntProperty("type", &type, id, PropertyFlags::Saved);
    bindIntProperty("level", &level, 1, PropertyFlags::Saved);
    bindIntProperty("unlocked", &unlocked, UnlockState::kUnlocked, PropertyFlags::Saved);
    bindIntProperty("buildingIndex", &buildingIndex, 0, PropertyFlags::Saved);
    BuildingData::setUpData();
    bindFloat("currentHp", &currentHp, hpStat, PropertyFlags::Saved);
}

BuildingData::~BuildingData() = default;

void BuildingData::upgrade() { levelUp(); }

void BuildingData::levelUp() {
    if (level < std::numeric_limits<int32_t>::max()) ++level;
    setUpData();
}

bool BuildingData::isTower(int32_t id) { return id >= kCannonTower && id <= kCrystalTower; }

bool BuildingData::isTowerRecord() const { return isTower(type); }

void BuildingData::setUpData() {
    maxLevel = 10;
    weightStat = -1.0f;
    speedStat = 0.0f;
    const BuildingKind* kind = findKind(type);
    if (!kind) return;

    // Doubles: t of a huge saved level is past float's exact integers.
    const double t = static_cast<double>(level) - 1.0;
    auto scaled = [t](double step, double base) { return static_cast<float>(step * t + base); };
    name = kind->name;
    description = kind->description;
    if (isTower(type)) description += kTowersNote;
    icon = kind->icon;
    modelSubType = kind->modelSubType;
    category = kind->category;
    buildable = kind->buildable;

    switch (type) {
        case kCastleCrystal:
            hpStat = scaled(75, 150);
            params[0] = static_cast<float>(level);
            break;
        case kWall:
            hpStat = scaled(100, 150);
            armorStat = scaled(5, 15);
            break;
        case kForge:
            hpStat = scaled(50, 250);
            break;
        case kCannonTower:
            damageStat = scaled(35, 50);
            armorPiercingStat = scaled(3, 5);
            rangeStat = scaled(1000, 5000);
            rotationStat = 2.0f;
            params[0] = 30.0f;
            break;
        case kBallistaTower:
            damageStat = scaled(75, 175);
            armorPiercingStat = scaled(10, 50);
            rangeStat = 10000.0f;
            rotationStat = 4.0f;
            params[0] = 45.0f;
            break;
        case kCrystalTower:
            damageStat = scaled(5, 20);
            rangeStat = scaled(100, 500);
            rotationStat = 0.0f;
            params[0] = 10.0f;
            params[1] = static_cast<float>(0.05 + 0.05 * static_cast<double>(level));
            params[2] = 300.0f;
            params[3] = 5.0f;
            break;
        default:
            break;
    }
    if (isTower(type)) {
        // In 64 bits: a saved count near int32's top must not wrap the cap.
        const int64_t top = kTowerBaseLevels + static_cast<int64_t>(gameState().newGamePlusCount());
        maxLevel = static_cast<int32_t>(std::clamp<int64_t>(top, 1, std::numeric_limits<int32_t>::max()));
    }

    switch (type) {
        case kCastleCrystal:
        case kWall:
            // From level 10 on the last price stays.
            if (level >= 1 && level <= 9) {
                upgradeCost.setAmount(kCrystals, (type == kWall ? kWallUpgrade : kCrystalUpgrade)[level - 1]);
            }
            break;
        case kForge:
            upgradeCost.setAmount(kCrystals, 0);
            break;
        case kCannonTower:
        case kBallistaTower:
            upgradeCost.setAmount(kCrystals, tablePrice(kCannonUpgrade, level, 0));
            cost.setAmount(kCrystals, kCannonBuild);
            break;
        case kCrystalTower:
            upgradeCost.setAmount(kCrystals, tablePrice(kCrystalTowerUpgrade, level, 3));
            cost.setAmount(kCrystals, kCrystalTowerBuild);
            break;
        default:
            break;
    }

    if (kind->effectText) effectText = kind->effectText;
}

GameCurrencyAmount BuildingData::getCost(int32_t team, int32_t playerNumber) {
    IGameState& state = gameState();
    IGameNetwork* network = IGameNetwork::instance();
    const int32_t localPlayer = network ? network->localPlayerNumber() : 1;
    const int32_t land = state.currentLandId();
    if (playerNumber != localPlayer || team != state.localTeam() || land == 0) return cost;

    const bool held = campaign().landHasBuilding(land, type, isTower(type) ? buildingIndex : -1);
    return held ? upgradeCost : cost;
}

std::string BuildingData::formatDescription() {
    if (effectText.empty()) return {};
    const std::string text = fillStatPlaceholders(statStorage, effectText, "[", "]");
    // param6 and param7 are not written here.
    std::map<std::string, float*, StatNameLess> paramStorage;
    for (int32_t i = 0; i < 5; ++i) {
        paramStorage.emplace("param" + intToString(i + 1), &params[i]);
    }
    return fillStatPlaceholders(paramStorage, text, "[", "]");
}

std::string BuildingData::getDescription() {
    std::string text = formatDescription();
    IGameState& state = gameState();
    const int32_t localTeam = state.localTeam();
    const float ownType = static_cast<float>(type);
    const float ownLevel = static_cast<float>(level);
    for (const auto& [id, record] : state.contentRegistry()) {
        if (!record) continue;
        const bool unit = record->recordKind == RecordKind::kUnitOrHero;
        if (!unit && record->recordKind != RecordKind::kBattleTech) continue;
        if (record->ownerTeam != -1 && record->ownerTeam != localTeam) continue;
        if (record->requiredBuildingId != ownType || record->requiredBuildingLevel != ownLevel) continue;
        if (!text.empty()) text += "\n";
        text += "Unlocks the " + record->name + (unit ? " unit." : " research.");
    }
    return text;
}

}  // namespace keld
