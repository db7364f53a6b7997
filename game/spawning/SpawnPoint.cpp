#include "game/spawning/SpawnPoint.h"

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Reference.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/levels/GameSpawnData.h"
#include "framework/levels/SpawnRegistry.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "game/heromodels/Hero.h"
#include "game/services/IBattleServices.h"
#include "game/services/IBattleState.h"
#include "game/services/IGameState.h"
#include "game/units/unit/Unit.h"

namespace keld {

namespace {

constexpr int32_t kPointCountedModelType = 1;  // units and heroes
constexpr int32_t kPointWallTargetType = 3;
constexpr int32_t kPointWallCategory = 1;

bool isPointHeroRace(int32_t type) {
    switch (type) {
        case Hero::kHuman:
        case Hero::kDwarf:
        case Hero::kElf:
        case Hero::kSkeleton:
        case Hero::kGoblin:
        case Hero::kMummy:
            return true;
        default:
            return false;
    }
}

}  // namespace

SpawnPoint::SpawnPoint(int32_t id, float x, float y, float z) : GameSpawnPoint(id, x, y, z) {
    className_ = "SpawnPoint";
}

SpawnPoint::~SpawnPoint() = default;

// The wave's own team is counted, and whether the limit applies does not ask
// which team this device plays: every device refuses the same waves.
bool SpawnPoint::countsTowardLimit(GameSpawnData* data, bool) {
    if (!data || data->typeId < kFirstUnitType || data->typeId > kLastUnitType) return false;
    const GameTeam* side = gameState().getTeam(data->team);
    return side && side->computerControlled;
}

void SpawnPoint::applyPopulationLimit(const GameSpawnData& wave) {
    const int32_t side = wave.team;
    DataCollection* models = Game3DModel::models;
    DataCollection* counted = nullptr;
    float limit = kFieldUnitLimit;
    if (models) counted = models->filterByInt("team", side)->filterByInt("modelType", kPointCountedModelType);
    if (battleState().hasTeamCastle(side)) {
        const SVData* record = gameState().getTeamData(side, wave.typeId);
        const bool wallKind = record && record->category == kPointWallCategory;
        limit = wallKind ? kWallUnitLimit : kCastleUnitLimit;
        if (counted) {
            counted = counted->filterByInt("targetType", kPointWallTargetType,
                                           wallKind ? DataCollection::Equal : DataCollection::NotEqual);
        }
    }
    setSpawnLimit(limit, counted, true);
}

DisplayObject* SpawnPoint::spawn(GameSpawnData* data, bool fromQueue) {
    if (!data) return nullptr;
    if (this->countsTowardLimit(data, fromQueue)) {
        applyPopulationLimit(*data);
        const SpawnRegistry& registry = spawnRegistry();
        const DataCollection* counted = registry.counted.get();
        if (registry.limit > 0.0f && counted && float(counted->size()) >= registry.limit) {
            // A refused queued wave stays where it is in the queue.
            if (!fromQueue && registry.queueWhenFull) this->queueSpawn(data);
            return nullptr;
        }
    }
    TypedReference<GameSpawnPoint>& cache = Unit::heroSpawnPointCache();
    cache.reset(nullptr);
    // A combatant's construction or spawn, or a listener of SPAWNED, may end
    // the point or the wave: what the loop needs of them is read first.
    Reference self(this);
    TypedReference<GameSpawnData> wave(data);
    TypedReference<Game3DModel> last;
    const int32_t units = data->count;
    const int32_t team = data->team;
    const bool together = data->spawnTogether != 0;
    const float px = x, py = y, pz = z, disc = radius;
    for (int32_t i = 0; i < units && self.get() && wave.get(); ++i) {
        Game3DModel* made = this->createSpawn(data);
        if (!made) continue;
        TypedReference<Game3DModel> alive(made);
        if (!together) cache.reset(nullptr);
        made->setTeam(team);
        made->setPosition(px, py, pz);
        const Vector3 at = made->randomPointAround(0.0f, disc);
        made->setPosition(at.x, at.y, at.z);
        made->onSpawn();
        if (!alive.get()) continue;
        if (Layer* world = battleServices().battleLayer()) {
            world->addChild(made);
        } else if (!made->parent) {
            made->destroyLater();  // nobody to hand it to
        }
        last.reset(made);
        if (self.get()) dispatchEvent(SPAWNED);
    }
    cache.reset(nullptr);
    if (fromQueue && self.get() && wave.get() && !queue.empty() && queue.front() == data) {
        queue.pop_front();
        data->destroy();
    }
    return last.get();
}

Game3DModel* SpawnPoint::createSpawn(GameSpawnData* data) {
    if (!data) return nullptr;
    const int32_t type = data->typeId;
    if (type >= kFirstUnitType && type <= kLastUnitType) return battleServices().createUnit(type, data->team, 0);
    if (type >= kFirstBuildingType && type <= kLastBuildingType) return new Building(type, data->team);
    if (isPointHeroRace(type)) return new Hero(type);
    if (type >= kHeroListBase) {
        // The owner's list as the match shared it: every device makes the
        // same hero, or none.
        IGameState& state = gameState();
        HeroData* record = state.playerHeroRecord(state.spawningPlayer(), type - kHeroListBase);
        return record ? state.createHeroModel(record, true, true) : nullptr;
    }
    return nullptr;
}

GameSpawnPoint* pickSpawnPointForUnit(int32_t team, int32_t unitType) {
    const std::vector<SpawnPointEntry>& points = spawnRegistry().points;
    auto qualifies = [&](const GameSpawnPoint* p) {
        return p && p->acceptsKind(unitType) && (p->team == -1 || p->team == team);
    };
    int32_t count = 0;
    for (const SpawnPointEntry& e : points) count += qualifies(e.point) ? 1 : 0;
    if (count == 0) return nullptr;
    int32_t pick = randomInt(0, count - 1);
    for (const SpawnPointEntry& e : points) {
        if (!qualifies(e.point)) continue;
        if (pick-- == 0) return e.point;
    }
    return nullptr;
}

}  // namespace keld
