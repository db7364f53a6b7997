#include "framework/levels/SpawnRegistry.h"

#include <algorithm>

namespace keld {

namespace {

template <class Points>
auto pointSlot(Points& points, int64_t id) {
    return std::lower_bound(points.begin(), points.end(), id,
                            [](const SpawnPointEntry& e, int64_t v) { return e.id < v; });
}

}  // namespace

SpawnRegistry& spawnRegistry() {
    static auto* registry = new SpawnRegistry;  // never destroyed
    return *registry;
}

GameSpawnPoint* SpawnRegistry::findPoint(int32_t id) const {
    auto it = pointSlot(points, id);
    return it != points.end() && it->id == id ? it->point : nullptr;
}

void SpawnRegistry::putPoint(int32_t id, GameSpawnPoint* point) {
    auto it = pointSlot(points, id);
    if (it != points.end() && it->id == id) {
        it->point = point;
    } else {
        points.insert(it, SpawnPointEntry{id, point});
    }
}

void SpawnRegistry::forgetPoint(int32_t id, const GameSpawnPoint* point) {
    auto it = pointSlot(points, id);
    if (it != points.end() && it->id == id && it->point == point) points.erase(it);
}

const SpawnPointEntry* SpawnRegistry::pointAfter(int64_t after) const {
    auto it = pointSlot(points, after);
    if (it != points.end() && it->id == after) ++it;
    return it == points.end() ? nullptr : &*it;
}

GameSpawnData* SpawnRegistry::putWave(int32_t eventId, GameSpawnData* wave) {
    GameSpawnData*& slot = waves[eventId];
    GameSpawnData* replaced = slot == wave ? nullptr : slot;
    slot = wave;
    return replaced;
}

GameSpawnData* SpawnRegistry::takeWave(int32_t eventId) {
    auto it = waves.find(eventId);
    if (it == waves.end()) return nullptr;
    GameSpawnData* wave = it->second;
    waves.erase(it);
    return wave;
}

void SpawnRegistry::forgetWave(int32_t eventId, const GameSpawnData* wave) {
    auto it = waves.find(eventId);
    if (it != waves.end() && it->second == wave) waves.erase(it);
}

}  // namespace keld
