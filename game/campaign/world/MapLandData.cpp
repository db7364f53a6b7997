#include "game/campaign/world/MapLandData.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/os/Log.h"
#include "engine/core/string/StringMap.h"
#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/records/TeamBuildingRecord.h"
#include "game/campaign/world/MapLandTable.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace landdata {

constexpr const char* kBuildingKey = "building";

std::string buildingKey(int32_t i) { return kBuildingKey + intToString(i); }

BuildingData* recordOf(ITeamRecord* record) { return static_cast<TeamBuildingRecord*>(record)->building(); }

// Saved counts that cannot be negative; a hostile save must not make a
// land held for a negative number of days or owe crystals.
bool isCount(const std::string& key) { return key == "daysHeld" || key == "numTreasures" || key == "pendingCrystals"; }

// The saved text of one property, as the land writes it.
std::string savedText(const Property& p) {
    switch (p.type()) {
        case PropertyType::Int:
            return intToString(p.intValue());
        case PropertyType::Int64:
            return int64ToString(p.int64Value());
        case PropertyType::Float:
            return floatToString(p.floatValue());
        case PropertyType::Double:
            return doubleToString(p.doubleValue());
        case PropertyType::String:
            return p.stringValue();
        default:
            return {};
    }
}

}  // namespace landdata
}  // namespace

MapLandData::MapLandData(int32_t id) : SVData(id) {
    className_ = "MapLandData";
    recordKind = RecordKind::kMapLand;

    bindIntProperty("level", &level, 1, PropertyFlags::Saved);
    bindIntProperty("newMission", &newMission, 0, PropertyFlags::Saved);
    bindIntProperty("daysHeld", &daysHeld, 0, PropertyFlags::Saved);
    // The castle's attack countdown starts running at once.
    bindIntProperty("underAttack", &underAttack, id == kCastleLand ? 0 : -1, PropertyFlags::Saved);
    bindIntProperty("attacksDefended", &attacksDefended, 0, PropertyFlags::Saved);
    bindIntProperty("numTimesLost", &numTimesLost, 0, PropertyFlags::Saved);
    bindIntProperty("levelRandSeed", &levelRandSeed, -1, PropertyFlags::Saved);
    bindFloat("outpostXp", &outpostXp, 0.0f, PropertyFlags::Saved);
    bindIntProperty("pendingCrystals", &pendingCrystals, 0, PropertyFlags::Saved);
    bindIntProperty("numTreasures", &numTreasures, 0, PropertyFlags::Saved);

    if (const MapLandRow* row = findMapLandRow(id)) {
        name = row->name;
        description = row->description;
        landKind = row->landKind;
        terrain = row->terrain;
        cumulativeStrengthValue = row->strength;
        mapX = row->mapX;
        mapY = row->mapY;
        mapModel = row->mapModel;
        isVillage = row->isVillage;
        isMainCastle = row->isMainCastle;
        isHidden = row->isHidden;
        mirrorsCastle = row->mirrorsCastle;
        missionType = row->missionType;
        shieldObelisks = row->shieldObelisks;
        for (int32_t i = 0; i < row->propCount; ++i) {
            addGroundProp(row->props[i].kind, row->props[i].density, row->props[i].radius);
        }
        if (const MapLandReward* reward = row->reward) addReward(reward->type, 1, reward->amount, reward->param);
        for (int32_t link : row->links) {
            if (link == 0) break;
            linkedLands.insert(link);
        }
    }

    if (mirrorsCastle) isHidden = true;
    bindIntProperty("cumulativeStrengthValue", &cumulativeStrengthValue, cumulativeStrengthValue,
                    PropertyFlags::Saved);
    bindIntProperty("extraCumulativeStrengthValue", &extraCumulativeStrengthValue, extraCumulativeStrengthValue,
                    PropertyFlags::Saved);
    bindIntProperty("missionType", &missionType, missionType, PropertyFlags::Saved);

    // The units and techs this land unlocks, by ascending id: the registry
    // must hold them before the lands.
    for (const auto& [recordId, record] : gameState().contentRegistry()) {
        if (!record || record->requiredLandId != id) continue;
        int32_t rewardType = 0;
        if (record->recordKind == RecordKind::kUnitOrHero) {
            rewardType = MapReward::kUnlockUnit;
        } else if (record->recordKind == RecordKind::kBattleTech) {
            rewardType = MapReward::kUnlockTech;
        } else {
            continue;
        }
        int32_t requiredLevel = 1;
        if (record->requiredBuildingId == static_cast<float>(BuildingData::kCastleCrystal) &&
            std::isfinite(record->requiredBuildingLevel) && std::fabs(record->requiredBuildingLevel) < 2.0e9f) {
            requiredLevel = static_cast<int32_t>(record->requiredBuildingLevel);
        }
        addReward(rewardType, requiredLevel, static_cast<float>(record->type), 0.0f);
    }
}

MapLandData::~MapLandData() {
    for (MapReward* reward : rewards) {
        gameState().removeActiveMapReward(reward);
        reward->destroy(true);
    }
    for (ITeamRecord* record : buildings) record->destroy(true);
}

void MapLandData::clearGroundProps() { groundProps.clear(); }

void MapLandData::addGroundProp(int32_t kind, float density, float radius) {
    groundProps.push_back({static_cast<float>(kind), density, radius});
}

void MapLandData::addReward(int32_t type, int32_t requiredLevel, float amount, float param) {
    auto* reward = new MapReward(type, amount, param);
    reward->requiredLevel = requiredLevel;
    rewards.push_back(reward);
}

int32_t MapLandData::getCrystalReward(int32_t type) {
    if (type >= MapReward::kEquipmentChance) return 0;
    for (const MapReward* reward : rewards) {
        const bool crystals =
            reward->rewardType == MapReward::kCrystalsEveryBattles || reward->rewardType == MapReward::kCrystalsOnDefence;
        if (!crystals || (type >= 0 && reward->rewardType != type)) continue;
        if (!std::isfinite(reward->amount) || std::fabs(reward->amount) >= 2.0e9f) return 0;
        return static_cast<int32_t>(reward->amount);
    }
    return 0;
}

void MapLandData::addBuilding(BuildingData* building, int32_t index) {
    if (!building) return;
    if (index >= 0) {
        building->buildingIndex = index;
    } else {
        building->buildingIndex = 0;
        if (building->isTowerRecord()) {
            for (ITeamRecord* record : buildings) {
                if (landdata::recordOf(record)->isTowerRecord()) ++building->buildingIndex;
            }
        }
    }
    buildings.push_back(new TeamBuildingRecord(building));
}

void MapLandData::removeBuilding(BuildingData* building) {
    for (size_t i = 0; i < buildings.size(); ++i) {
        if (landdata::recordOf(buildings[i]) == building) {
            removeBuildingAt(static_cast<int32_t>(i));
            return;
        }
    }
}

void MapLandData::removeBuildingAt(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(buildings.size())) return;
    ITeamRecord* record = buildings[static_cast<size_t>(i)];
    buildings.erase(buildings.begin() + i);
    record->destroy(true);
}

void MapLandData::removeAllBuildings() {
    // Emptied first: a destroy must never find the record still listed.
    std::vector<ITeamRecord*> old;
    old.swap(buildings);
    for (ITeamRecord* record : old) record->destroy(true);
}

void MapLandData::clearBuildings() { removeAllBuildings(); }

void MapLandData::upgradeBuilding(BuildingData* building) {
    for (size_t i = 0; i < buildings.size(); ++i) {
        if (landdata::recordOf(buildings[i]) == building) {
            upgradeBuildingAt(static_cast<int32_t>(i));
            return;
        }
    }
}

void MapLandData::upgradeBuildingAt(int32_t i) {
    if (BuildingData* building = buildingAt(i)) building->upgrade();
}

BuildingData* MapLandData::findBuilding(int32_t type, int32_t index) {
    for (ITeamRecord* record : buildings) {
        BuildingData* building = landdata::recordOf(record);
        if (building->type != type) continue;
        if (index == -1 || !building->isTowerRecord() || building->buildingIndex == index) return building;
    }
    return nullptr;
}

int32_t MapLandData::getBuildingLevel(int32_t type, int32_t index) {
    int32_t best = 0;
    bool found = false;
    for (ITeamRecord* record : buildings) {
        const BuildingData* building = landdata::recordOf(record);
        if (building->type != type) continue;
        if (index != -1 && building->isTowerRecord() && building->buildingIndex != index) continue;
        best = found ? std::max(best, building->level) : building->level;
        found = true;
    }
    return best;
}

BuildingData* MapLandData::buildingAt(int32_t i) const {
    if (i < 0 || i >= static_cast<int32_t>(buildings.size())) return nullptr;
    return landdata::recordOf(buildings[static_cast<size_t>(i)]);
}

int32_t MapLandData::ownerTeam() const {
    if (landKind == kCastle) {
        // Versus sides each hold their own castle: no device's local team
        // may name the owner there.
        return gameState().multiplayerMode() == 2 ? 0 : gameState().localTeam();
    }
    if (landKind == kEnemyKeep) return gameState().enemyTeam();
    return 0;
}

std::string MapLandData::serializeProperties() const {
    std::map<std::string, std::string> values;
    forEachSavedProperty([&values](const Property& p) {
        if (p.type() != PropertyType::Untyped && p.type() != PropertyType::Object) {
            values.emplace(p.name(), landdata::savedText(p));
        }
    });
    for (size_t i = 0; i < buildings.size(); ++i) {
        values.emplace(landdata::buildingKey(static_cast<int32_t>(i)), landdata::recordOf(buildings[i])->serializeProperties());
    }
    if (values.empty()) return {};
    return packStringMap(values);
}

void MapLandData::deserializeProperties(std::string_view packed) {
    if (packed.empty()) return;
    std::map<std::string, std::string> values;
    if (!tryUnpackStringMap(packed, values)) {
        // Unreadable: the land keeps what it has rather than lose its buildings.
        logMessage("MapLandData %d: saved text unreadable", type);
        return;
    }

    forEachSavedProperty([&](const Property& p) {
        auto it = values.find(p.name());
        if (it == values.end()) return;
        const std::string key = p.name();
        const std::string text = std::move(it->second);
        values.erase(it);
        if (!acceptsSavedValue(key, text)) {
            refuseSavedValue(key, text);
            return;
        }
        switch (p.type()) {
            case PropertyType::Int: {
                int32_t v = 0;
                parseSavedInt(text, v);
                if (v < 0 && landdata::isCount(key)) v = 0;
                setIntProperty(key, v);
                break;
            }
            case PropertyType::Float: {
                float v = 0.0f;
                parseSavedFloat(text, v);
                setFloatProperty(key, v);
                break;
            }
            case PropertyType::Double:
                setDoubleProperty(key, toDouble(text));
                break;
            case PropertyType::String:
                setStringProperty(key, text);
                break;
            default:
                break;
        }
    });

    clearBuildings();
    for (int32_t i = 0;; ++i) {
        auto it = values.find(landdata::buildingKey(i));
        if (it == values.end()) break;
        if (i >= kMaxSavedBuildings) {
            logMessage("MapLandData %d: saved buildings past %d ignored", type, kMaxSavedBuildings);
            break;
        }
        auto* building = new BuildingData(-1);
        building->deserializeProperties(it->second);
        values.erase(it);
        if (building->type < BuildingData::kCastleCrystal || building->type > BuildingData::kCrystalTower) {
            logMessage("MapLandData %d: saved building %d of unknown type %d skipped", type, i, building->type);
            building->destroy();
            continue;
        }
        building->setUpData();
        addBuilding(building, building->buildingIndex);
    }

    registerRewards();
    if (isHidden) underAttack = -1;
}

void MapLandData::registerRewards() {
    IGameState& state = gameState();
    for (MapReward* reward : rewards) {
        state.removeActiveMapReward(reward);
        if (daysHeld >= 1 && level >= reward->requiredLevel) state.addActiveMapReward(reward);
    }
}

MapLandData* findMapLand(int32_t id) {
    SVData* record = gameState().getDataById(id);
    if (!record || record->recordKind != SVData::RecordKind::kMapLand) return nullptr;
    return dynamic_cast<MapLandData*>(record);
}

void MapLandData::reset() {
    resetProperties();
    clearBuildings();
    if (landKind == kCastle) {
        addBuilding(new BuildingData(BuildingData::kCastleCrystal), -1);
        addBuilding(new BuildingData(BuildingData::kWall), -1);
    }
    setUpData();
}

}  // namespace keld
