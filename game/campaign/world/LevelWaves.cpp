// The procedural waves of land battles and arena rounds.

#include "game/campaign/world/Level.h"

namespace keld {

void Level::generateWaves() {}

SpawnGroup& Level::addSpawnGroup(const std::string& name, int32_t minStrength, int32_t maxStrength, bool grouped,
                                 bool repeats, float minInterval, float maxInterval, float firstDelay,
                                 float stopAfter) {
    SpawnGroup& group = spawnGroups.emplace_back();
    group.name = name;
    group.minStrength = minStrength;
    group.maxStrength = maxStrength;
    group.grouped = grouped;
    group.repeats = repeats;
    group.minInterval = minInterval;
    group.maxInterval = maxInterval;
    group.firstDelay = firstDelay;
    group.stopAfter = stopAfter;
    return group;
}

}  // namespace keld
