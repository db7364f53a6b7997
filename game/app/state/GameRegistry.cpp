#include "game/app/state/GameRegistry.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/currency/GameCurrency.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/teams/GameTeam.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/data/TeamContentRecord.h"
#include "game/heroes/HeroData.h"

namespace keld {

namespace {
namespace game_registry {

constexpr const char* kCrystals = "crystals";
// The persistent player wallet's index.
constexpr int32_t kPlayerWallet = -1;

// The dense slot of the id, or null when the id has none.
SVData** denseSlot(int32_t id) {
    ContentSlots& slots = contentSlots;
    const auto unit = static_cast<uint32_t>(id - GameGlobals::kFirstUnitId);
    if (unit < std::size(slots.units)) return &slots.units[unit];
    const auto building = static_cast<uint32_t>(id - GameGlobals::kFirstBuildingId);
    if (building < std::size(slots.buildings)) return &slots.buildings[building];
    const auto tech = static_cast<uint32_t>(id - GameGlobals::kFirstTechId);
    if (tech < std::size(slots.techs)) return &slots.techs[tech];
    const auto land = static_cast<uint32_t>(id - GameGlobals::kFirstMapLandId);
    if (land < std::size(slots.mapLands)) return &slots.mapLands[land];
    return nullptr;
}

MapLandData* mapLandOf(int32_t id) {
    SVData* record = getDataById(id);
    if (!record || record->recordKind != SVData::RecordKind::kMapLand) return nullptr;
    return dynamic_cast<MapLandData*>(record);
}

// The land's buildings become copies of the castle's, in the castle's order.
void mirrorCastleBuildings(MapLandData& land) {
    land.clearBuildings();
    MapLandData* castle = mapLandOf(GameGlobals::kPlayerCastleLand);
    if (!castle || castle == &land) return;
    for (int32_t i = 0; BuildingData* source = castle->buildingAt(i); ++i) {
        auto* copy = new BuildingData(source->type);
        copy->deserializeProperties(source->serializeProperties());
        // The copy's stats follow the level it took over.
        copy->setUpData();
        land.addBuilding(copy, -1);
    }
}

// Runs the call with the persistent player wallet current, then puts the
// previous one back.
template <class Call>
auto withPlayerWallet(Call call) {
    const int32_t previous = GameCurrency::currentWalletIndex;
    GameCurrency::setCurrentWallet(kPlayerWallet);
    struct Restore {
        int32_t index;
        ~Restore() { GameCurrency::setCurrentWallet(index); }
    } restore{previous};
    return call();
}

}  // namespace game_registry
}  // namespace

// --- Content registry ----------------------------------------------------------------

void registerData(int32_t id, SVData* record) {
    GameGlobals& g = gameGlobals();
    if (!record) {
        unregisterData(id);
        return;
    }
    g.contentRegistry[id] = record;
    auto& ordered = g.contentInOrder;
    auto at = std::lower_bound(ordered.begin(), ordered.end(), id,
                               [](const std::pair<int32_t, SVData*>& entry, int32_t key) { return entry.first < key; });
    if (at != ordered.end() && at->first == id) {
        at->second = record;
    } else {
        ordered.insert(at, {id, record});
    }
    if (SVData** slot = game_registry::denseSlot(id)) *slot = record;
}

void registerData(SVData* record) {
    if (record) registerData(record->type, record);
}

void unregisterData(int32_t id) {
    GameGlobals& g = gameGlobals();
    g.contentRegistry.erase(id);
    auto& ordered = g.contentInOrder;
    auto at = std::lower_bound(ordered.begin(), ordered.end(), id,
                               [](const std::pair<int32_t, SVData*>& entry, int32_t key) { return entry.first < key; });
    if (at != ordered.end() && at->first == id) ordered.erase(at);
    if (SVData** slot = game_registry::denseSlot(id)) *slot = nullptr;
}

void clearContentRegistry() {
    GameGlobals& g = gameGlobals();
    g.contentRegistry.clear();
    g.contentInOrder.clear();
    contentSlots = ContentSlots{};
}

SVData* findSparseData(int32_t id) {
    GameGlobals& g = gameGlobals();
    if (game_registry::denseSlot(id)) return nullptr;
    auto it = g.contentRegistry.find(id);
    return it == g.contentRegistry.end() ? nullptr : it->second;
}

// --- Teams ---------------------------------------------------------------------------------

GameTeam* getTeam(int32_t team) {
    const std::map<int32_t, GameTeam*>& teams = gameGlobals().teams;
    auto it = teams.find(team);
    return it == teams.end() ? nullptr : it->second;
}

GameTeam* createTeam(int32_t team, int32_t flag) {
    GameTeam*& entry = gameGlobals().teams[team];
    if (entry) {
        entry->reset();
        entry->setUp();
    } else {
        entry = new GameTeam(team, flag != 0);
    }
    return entry;
}

SVData* getTeamData(int32_t team, int32_t id) {
    GameTeam* side = getTeam(team);
    if (!side) return nullptr;
    if (id >= GameGlobals::kHeroIdBase) {
        const std::vector<HeroData*>& heroes = gameGlobals().heroList;
        const int64_t index = int64_t(id) - GameGlobals::kHeroIdBase;
        if (index < int64_t(heroes.size())) return heroes[size_t(index)];
    }
    auto* record = dynamic_cast<TeamContentRecord*>(side->getData(id, -1));
    return record ? record->record() : nullptr;
}

int32_t getHeroDataId(const HeroData* hero) {
    if (!hero) return -1;
    const std::vector<HeroData*>& heroes = gameGlobals().heroList;
    for (size_t i = 0; i < heroes.size(); ++i) {
        if (heroes[i] == hero) return GameGlobals::kHeroIdBase + static_cast<int32_t>(i);
    }
    return -1;
}

void addTeamGold(int32_t amount, int32_t team, int32_t player) {
    if (GameTeam* side = getTeam(team)) side->addGold(amount, player);
}

int64_t getTeamGold(int32_t team, int32_t player) {
    GameTeam* side = getTeam(team);
    return side ? side->getGold(player) : 0;
}

void setTeamFrame(int32_t team, float baseX, float baseY, float baseZ, float forwardX, float forwardY,
                  float forwardZ, float thirdX, float thirdY, float thirdZ) {
    GameTeam* side = getTeam(team);
    if (!side) return;
    side->position1 = {baseX, baseY, baseZ};
    side->position2 = {forwardX, forwardY, forwardZ};
    side->gatePosition = {thirdX, thirdY, thirdZ};
}

bool startTeamResearch(int32_t team, int32_t techId, int32_t player) {
    GameTeam* side = getTeam(team);
    return side && side->startResearch(techId, player);
}

bool cancelTeamResearch(int32_t team, int32_t techId, int32_t player) {
    GameTeam* side = getTeam(team);
    return side && side->cancelResearch(techId, player);
}

void applyTeamTechs(Game3DModel* combatant) {
    if (!combatant) return;
    if (GameTeam* side = getTeam(combatant->team)) side->applyTechs(combatant);
}

void registerTeamBuilding(ITeamModel* building, int32_t team, bool block) {
    if (GameTeam* side = getTeam(team)) side->addModel(building, block);
}

void unregisterTeamBuilding(ITeamModel* building, int32_t team, bool unblock) {
    if (GameTeam* side = getTeam(team)) side->removeModel(building, unblock);
}

bool hasTeamReachedLimit(int32_t team) {
    GameTeam* side = getTeam(team);
    return side && side->hasReachedLimit();
}

// --- Messages, the mission level and the map land ---------------------------------------

void pushGlobalMessage(std::vector<std::string>& list, std::string text) { list.push_back(std::move(text)); }

void pushGlobalMessage(std::string text) { pushGlobalMessage(gameGlobals().messageQueue, std::move(text)); }

Level* getCurrentMissionLevel() {
    Level* mission = findLevel(gameGlobals().mainMissionIndex);
    if (!mission) return nullptr;
    const MapLandData* keep = game_registry::mapLandOf(GameGlobals::kEnemyKeepLand);
    if (!keep || keep->daysHeld <= 0) return mission;
    Level* endless = findLevel(Level::kEndless);
    if (endless) endless->unlocked = 1;
    return endless;
}

MapLandData* setCurrentMapLand(int32_t id) {
    GameGlobals& g = gameGlobals();
    g.previousMapLand = g.currentMapLand;
    g.currentMapLand = game_registry::mapLandOf(id);
    if (g.currentMapLand && id == GameGlobals::kMirroredCastleLand && g.currentMapLand->mirrorsCastle) {
        game_registry::mirrorCastleBuildings(*g.currentMapLand);
    }
    return g.currentMapLand;
}

// --- Crystals ----------------------------------------------------------------------------

void addCrystals(int64_t amount, bool remember) {
    game_registry::withPlayerWallet([amount] {
        GameCurrency::addAmount(game_registry::kCrystals, amount, GameCurrency::CURRENT_WALLET);
        return 0;
    });
    if (!remember) return;
    constexpr int64_t kTop = std::numeric_limits<int32_t>::max();
    constexpr int64_t kBottom = std::numeric_limits<int32_t>::min();
    gameGlobals().lastCrystalReward = static_cast<int32_t>(amount > kTop ? kTop : amount < kBottom ? kBottom : amount);
}

int64_t getCrystals() {
    return game_registry::withPlayerWallet(
        [] { return GameCurrency::getAmount(game_registry::kCrystals, GameCurrency::CURRENT_WALLET); });
}

}  // namespace keld
