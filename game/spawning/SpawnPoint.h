#pragma once
// The game's spawn point, class "SpawnPoint": where a wave's combatants
// appear. It decides what the framework's point leaves open: whether a
// computer team's wave waits under the population limit, which combatant a
// type id stands for, and how each one is placed and started.
//
// Synchronised draws of a spawn, per combatant made: its construction's,
// then the point on the disc (randomPointAround), then its onSpawn's. A
// refused wave and a type that makes nothing draw none.

#include <cstdint>

#include "framework/fighters/Game3DModel.h"
#include "framework/levels/GameSpawnPoint.h"

namespace keld {

class GameSpawnData;

class SpawnPoint : public GameSpawnPoint {
public:
    static constexpr int32_t kFirstUnitType = 1000;
    static constexpr int32_t kLastUnitType = 1120;
    static constexpr int32_t kFirstBuildingType = 2000;
    static constexpr int32_t kLastBuildingType = 2005;
    // 200000 + i: entry i of the wave owner's hero list.
    static constexpr int32_t kHeroListBase = 200000;
    // The population limits: wall units and other units of a team with a
    // castle, and every unit of a team without one.
    static constexpr float kWallUnitLimit = 15.0f;
    static constexpr float kCastleUnitLimit = 20.0f;
    static constexpr float kFieldUnitLimit = 25.0f;

    // id -1: the next free id; an id in use is replaced (see GameSpawnPoint).
    SpawnPoint(int32_t id, float x, float y, float z);
    ~SpawnPoint() override;

    // The wave under its team's population limit (refused while full; a
    // wave not from the queue is queued then), then `count` combatants, each
    // given the wave's team, put on the point's disc, spawned, added to the
    // battle's layer and announced with SPAWNED. A queued wave that spawned
    // leaves the queue. Gives the last combatant made, or null.
    DisplayObject* spawn(GameSpawnData* data, bool fromQueue) override;
    // A computer team's wave of unit kinds, whichever device runs it.
    bool countsTowardLimit(GameSpawnData* data, bool fromQueue) override;
    // What the wave's type stands for: a unit through the battle's services,
    // a building, a race's hero, a hero of the owner's list (dressed), or
    // null for any other type.
    Game3DModel* createSpawn(GameSpawnData* data) override;

private:
    // Sets the spawn limit the wave's team is counted under: its wall units
    // (15) or its other units (20) when it has a castle, else all its units
    // (25); refused waves are queued.
    static void applyPopulationLimit(const GameSpawnData& wave);
};

// A registered point, drawn among those (in id order) that accept the unit
// type for the team (point team -1 or the team); null, without a draw, when
// none does.
GameSpawnPoint* pickSpawnPointForUnit(int32_t team, int32_t unitType);

}  // namespace keld
