#include "framework/levels/GameSpawnData.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/levels/BattleIds.h"
#include "framework/levels/GameSpawnPoint.h"
#include "framework/levels/SpawnRegistry.h"

namespace keld {

SpawnWaveEvent::SpawnWaveEvent(int type, GameSpawnData* wave) : DataEvent(type), wave_(wave) {}

GameSpawnData::GameSpawnData(int32_t count, int32_t kind, int32_t total, bool group, int32_t spawnPointId,
                             float delayMin, float delayMax)
    : count(count),
      total(total),
      spawnPointId(spawnPointId),
      delayMin(delayMin),
      delayMax(delayMax),
      group(group ? 1 : 0),
      initialCount(count),
      initialTotal(total) {
    className_ = "GameSpawnData";
    typeId = kind;
    enableGlobalPause();
    followGlobalTimeScale();
}

GameSpawnData::GameSpawnData(const GameSpawnData& other)
    : GameSpawnData(other.count, other.typeId, other.total, other.group != 0, other.spawnPointId, other.delayMin,
                    other.delayMax) {
    copyWaveFields(other);
}

void GameSpawnData::copyWaveFields(const GameSpawnData& other) {
    repeat = other.repeat;
    eventId = other.eventId;
    count = other.count;
    total = other.total;
    extra = other.extra;
    spawnPointId = other.spawnPointId;
    unusedInt = other.unusedInt;
    team = other.team;
    delayMin = other.delayMin;
    delayMax = other.delayMax;
    startDelay = other.startDelay;
    runningTime = other.runningTime;
    group = other.group;
    initialCount = other.initialCount;
    initialTotal = other.initialTotal;
    unusedFloat1 = other.unusedFloat1;
    unusedFloat2 = other.unusedFloat2;
    spawnTogether = other.spawnTogether;
    typeId = other.typeId;
}

GameSpawnData::~GameSpawnData() {
    // A registered wave destroyed by someone else leaves no dangling entry.
    spawnRegistry().forgetWave(eventId, this);
}

void GameSpawnData::setCount(int32_t newCount, int32_t newTotal) {
    count = initialCount = newCount;
    if (newTotal != kKeepTotal) total = initialTotal = newTotal;
}

void GameSpawnData::start(float delay) {
    if (delay == -1.0f) delay = startDelay;
    if (delay > 0.0f) {
        delayCall(SpecificFunctor(this, &GameSpawnData::fire), nullptr, delay);
    } else {
        this->fire();
    }
}

void GameSpawnData::fire() {
    GameSpawnPoint* point = nullptr;
    if (spawnPointId != -1) {
        point = spawnRegistry().findPoint(spawnPointId);
        if (!point) return;
    }
    this->resetCounts();
    if (eventId == -1) eventId = nextBattleId();
    if (point) {
        point->scheduleSpawn(this);
    } else {
        scheduleWave(this);
    }
    if (runningTime > 0.0f) delayCall(SpecificFunctor(this, &GameSpawnData::finish), nullptr, runningTime);
}

void GameSpawnData::finish() {
    Reference self(this);  // stopping a registered wave destroys it
    this->stop();
    if (self.get() && repeat) this->start(-1.0f);
}

void GameSpawnData::stop() {
    this->resetCounts();
    globalDelayObject().cancelDelayedCallsOf(this, -1, false);
    // A wave that never fired has nothing pending; a cancel of id -1 would
    // reach every wave.
    if (eventId == -1) return;
    if (spawnPointId != -1) {
        if (GameSpawnPoint* point = spawnRegistry().findPoint(spawnPointId)) point->cancelSpawns(eventId, 0.0f);
    } else {
        cancelWaves(eventId, 0.0f);
    }
}

void GameSpawnData::resetCounts() {
    count = initialCount;
    total = initialTotal;
}

void GameSpawnData::takeVolley() {
    if (total < 0) return;
    const int64_t left = int64_t(total) - int64_t(count);
    if (left < 0) {
        count = total;
        total = 0;
    } else {
        // A negative count would raise the total: held to the int range.
        total = int32_t(std::min<int64_t>(left, std::numeric_limits<int32_t>::max()));
    }
}

void GameSpawnData::scheduleWave(GameSpawnData* data) {
    if (!data) return;
    const FunctionFunctor handler(&GameSpawnData::onWaveEvent);
    delayCall(handler, new SpawnWaveEvent(data->eventId, data), randomFloat(data->delayMin, data->delayMax));
    DelayObject& delays = globalDelayObject();
    if (GameBehaviorRegistry::isGlobalPaused()) delays.pauseDelayedCall(handler, data->eventId);
    // The handler's calls run at the global time scale (the spawn points
    // set the pending ones when it changes); a new one starts there too.
    const float scale = GameBehaviorRegistry::globalTimeScale();
    if (scale != 1.0f) delays.setDelaySpeed(handler, data->eventId, scale);
}

void GameSpawnData::onWaveEvent(Event* event) {
    auto* volley = dynamic_cast<SpawnWaveEvent*>(event);
    GameSpawnData* data = volley ? volley->wave() : nullptr;
    if (!data) return;
    data->takeVolley();
    spawnWave(data);
    // The wave may have died during the volley.
    if (volley->wave() && data->total != 0) scheduleWave(data);
}

void GameSpawnData::spawnWave(GameSpawnData* data) {
    if (!data) return;
    SpawnRegistry& registry = spawnRegistry();
    // The kept list, taken out so that a volley started by a spawn has its own.
    std::vector<SpawnPointEntry> candidates = std::move(registry.candidates);
    candidates.clear();
    for (const SpawnPointEntry& e : registry.points) {
        if (e.point->accepts(data, false)) candidates.push_back(e);
    }
    if (!candidates.empty()) {
        const int32_t last = int32_t(candidates.size()) - 1;
        // A spawn may end the wave or a point (the game's units are made
        // there): draws go on alike, dead ends are skipped.
        TypedReference<GameSpawnData> wave(data);
        auto spawnAt = [&](const SpawnPointEntry& e) {
            if (registry.findPoint(e.id) == e.point) e.point->spawn(data, false);
        };
        if (data->group) {
            spawnAt(candidates[size_t(randomInt(0, last))]);
        } else {
            const int32_t units = data->count;
            data->count = 1;
            for (int32_t i = 0; i < units && wave.get(); ++i) spawnAt(candidates[size_t(randomInt(0, last))]);
            if (wave.get()) data->count = units;
        }
    }
    candidates.clear();
    if (registry.candidates.capacity() < candidates.capacity()) registry.candidates = std::move(candidates);
}

void GameSpawnData::cancelWaves(int32_t eventId, float delay) {
    if (delay > 0.0f) {
        delayCall(FunctionFunctor(&GameSpawnData::onCancelWavesEvent), new Event(eventId), delay);
        return;
    }
    globalDelayObject().cancelDelayedCall(FunctionFunctor(&GameSpawnData::onWaveEvent), eventId);
    if (GameSpawnData* wave = spawnRegistry().takeWave(eventId)) wave->destroy();
}

void GameSpawnData::onCancelWavesEvent(Event* event) {
    if (event) cancelWaves(event->type, 0.0f);
}

}  // namespace keld
