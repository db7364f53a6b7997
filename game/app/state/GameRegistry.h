#pragma once
// The free functions over the game-wide state: the content registry by id,
// the teams of the current battle and the calls forwarded to them, the
// message lists, the current main-mission level and map land, and the
// crystals of the player's persistent wallet. No lookup here inserts: a
// missing id or team answers none, and a call forwarded to a missing team
// does nothing. Game thread only.

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/app/state/GameGlobals.h"

namespace keld {

class Game3DModel;
class GameTeam;
class HeroData;
class ITeamModel;
class Level;
class MapLandData;
class SVData;

// --- Content registry ----------------------------------------------------------
// Stores the record under the id (replacing what was there; the caller owns
// both). Every change of contentRegistry goes through these two.
void registerData(int32_t id, SVData* record);
// Under the record's own id (its type).
void registerData(SVData* record);
void unregisterData(int32_t id);
// Every entry out, the records left alone.
void clearContentRegistry();
// The record of the id, or null. The dense ids (units, buildings, battle
// techs, map lands) read their slot inline.
inline SVData* getDataById(int32_t id);
// The record of an id outside the dense ranges, or null.
SVData* findSparseData(int32_t id);

// --- Teams -------------------------------------------------------------------------
// The team of the number, or null.
GameTeam* getTeam(int32_t team);
// A team already held under the number is reset, set up again and kept;
// else a new one (flag: computer controlled) is stored under it.
GameTeam* createTeam(int32_t team, int32_t flag);
// The team's record of the id (a hero's from 200000 up); null for a
// missing team or record.
SVData* getTeamData(int32_t team, int32_t id);
// 200000 + the hero's index in heroList; -1 when it is not listed.
int32_t getHeroDataId(const HeroData* hero);

// The calls forwarded to a team; each does nothing (0, false) when the team
// is missing. Player -1 is the team's own wallet.
void addTeamGold(int32_t amount, int32_t team, int32_t player);
int64_t getTeamGold(int32_t team, int32_t player);
// The team's ground frame: base point, forward direction, third vector.
void setTeamFrame(int32_t team, float baseX, float baseY, float baseZ, float forwardX, float forwardY,
                  float forwardZ, float thirdX, float thirdY, float thirdZ);
bool startTeamResearch(int32_t team, int32_t techId, int32_t player);
// Player -1: whoever queued it.
bool cancelTeamResearch(int32_t team, int32_t techId, int32_t player);
// Every researched tech of the combatant's team applied to it.
void applyTeamTechs(Game3DModel* combatant);
void registerTeamBuilding(ITeamModel* building, int32_t team, bool block);
void unregisterTeamBuilding(ITeamModel* building, int32_t team, bool unblock);
bool hasTeamReachedLimit(int32_t team);

// --- Messages, the mission level and the map land -------------------------------
// Moves the text to the end of the list (messageQueue without one).
void pushGlobalMessage(std::vector<std::string>& list, std::string text);
void pushGlobalMessage(std::string text);
// Level mainMissionIndex, or the endless defence (marked unlocked) while the
// enemy keep has been held a day; null when mainMissionIndex names no level.
Level* getCurrentMissionLevel();
// The land of the id becomes current (null when there is none) and the old
// one previous; the mirroring land takes copies of the castle's buildings.
MapLandData* setCurrentMapLand(int32_t id);

// --- Crystals of the persistent player wallet ------------------------------------
// The previously current wallet is current again afterwards; with remember
// the amount is the latest reward shown.
void addCrystals(int64_t amount, bool remember);
int64_t getCrystals();

inline SVData* getDataById(int32_t id) {
    const auto unit = static_cast<uint32_t>(id - GameGlobals::kFirstUnitId);
    if (unit < std::size(contentSlots.units)) return contentSlots.units[unit];
    const auto building = static_cast<uint32_t>(id - GameGlobals::kFirstBuildingId);
    if (building < std::size(contentSlots.buildings)) return contentSlots.buildings[building];
    const auto tech = static_cast<uint32_t>(id - GameGlobals::kFirstTechId);
    if (tech < std::size(contentSlots.techs)) return contentSlots.techs[tech];
    const auto land = static_cast<uint32_t>(id - GameGlobals::kFirstMapLandId);
    if (land < std::size(contentSlots.mapLands)) return contentSlots.mapLands[land];
    return findSparseData(id);
}

}  // namespace keld
