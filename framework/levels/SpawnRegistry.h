#pragma once
// What spawning keeps process-wide: the spawn point registry (points by id,
// ascending, not owned), the spawn data registry (waves by event id, owned)
// and the spawn limit. Made on first use, never destroyed; game thread only.
// The spawn classes' statics are the interface; tests read the state here.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class DataCollection;
class GameSpawnData;
class GameSpawnPoint;

struct SpawnPointEntry {
    int32_t id;
    GameSpawnPoint* point;
};

struct SpawnRegistry {
    // Ascending id: every walk over the points is in id order.
    std::vector<SpawnPointEntry> points;
    std::map<int32_t, GameSpawnData*> waves;

    float limit = 0.0f;  // 0: none
    TypedReference<DataCollection> counted;
    bool queueWhenFull = false;

    // The candidates of a volley, kept so that steady volleys do not allocate.
    std::vector<SpawnPointEntry> candidates;

    GameSpawnPoint* findPoint(int32_t id) const;
    // Sets or replaces the entry of the id.
    void putPoint(int32_t id, GameSpawnPoint* point);
    // Removes the entry of the id when it holds that point.
    void forgetPoint(int32_t id, const GameSpawnPoint* point);
    // The first entry with an id above `after`: walks that go on this way
    // survive points coming and going under them.
    const SpawnPointEntry* pointAfter(int64_t after) const;

    // Stores the wave under the id; the wave it replaces, or null.
    GameSpawnData* putWave(int32_t eventId, GameSpawnData* wave);
    // Removes and returns the wave of the id, or null.
    GameSpawnData* takeWave(int32_t eventId);
    // Removes the entry of the id when it holds that wave.
    void forgetWave(int32_t eventId, const GameSpawnData* wave);
};

SpawnRegistry& spawnRegistry();

// Calls visit(point) for each registered point, lowest id first, also when
// the visits register or destroy points.
template <class Visit>
void forEachSpawnPoint(Visit&& visit) {
    int64_t after = INT64_MIN;
    while (const SpawnPointEntry* e = spawnRegistry().pointAfter(after)) {
        after = e->id;
        visit(e->point);
    }
}

}  // namespace keld
