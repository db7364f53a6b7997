#include "framework/levels/GameSpawnPoint.h"

#include <utility>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/data/DataCollection.h"
#include "engine/display/Layer3D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/levels/BattleIds.h"
#include "framework/levels/GameLevel.h"
#include "framework/levels/GameSpawnData.h"

namespace keld {

namespace {

// The static handlers whose pending calls follow the global pause and scale.
template <class Apply>
void forEachStaticSpawnHandler(Apply&& apply) {
    apply(FunctionFunctor(&GameSpawnPoint::cancelAll));
    apply(FunctionFunctor(&GameSpawnData::onCancelWavesEvent));
    apply(FunctionFunctor(&GameSpawnData::onWaveEvent));
}

}  // namespace

GameSpawnPoint::GameSpawnPoint(int32_t id, float x, float y, float z) : x(x), y(y), z(z) {
    className_ = "GameSpawnPoint";
    SpawnRegistry& registry = spawnRegistry();
    if (id == -1) id = int32_t(registry.points.size());
    if (registry.findPoint(id)) id = nextBattleId();
    this->id = id;
    enableGlobalPause();
    followGlobalTimeScale();
}

GameSpawnPoint::~GameSpawnPoint() {
    std::deque<GameSpawnData*> copies = std::move(queue);
    queue.clear();
    for (GameSpawnData* copy : copies) copy->destroy();
    excludedKinds.clear();
    allowedKinds.clear();
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this);
    // The statics must never meet a dead point.
    spawnRegistry().forgetPoint(id, this);
}

void GameSpawnPoint::setTimeScale(float scale) {
    GameBehavior::setTimeScale(scale);
    const float global = GameBehaviorRegistry::globalTimeScale();
    DelayObject& delays = globalDelayObject();
    forEachStaticSpawnHandler([&](const GenericFunctor& f) { delays.setDelaySpeed(f, -1, global); });
}

void GameSpawnPoint::pause() {
    GameBehavior::pause();
    if (!GameBehaviorRegistry::isGlobalPaused()) return;
    DelayObject& delays = globalDelayObject();
    forEachStaticSpawnHandler([&](const GenericFunctor& f) { delays.pauseDelayedCall(f, -1); });
}

void GameSpawnPoint::resume() {
    GameBehavior::resume();
    if (GameBehaviorRegistry::isGlobalPaused()) return;
    DelayObject& delays = globalDelayObject();
    forEachStaticSpawnHandler([&](const GenericFunctor& f) { delays.resumeDelayedCall(f, -1); });
}

void GameSpawnPoint::onCancelEvent(Event* event) {
    const int32_t type = event ? event->type : -1;
    globalDelayObject().cancelDelayedCallsOf(this, type, false);
    if (type != -1) {
        if (GameSpawnData* wave = spawnRegistry().takeWave(type)) wave->destroy();
    }
    this->processQueue();
}

void GameSpawnPoint::onSpawnEvent(Event* event) {
    auto* volley = dynamic_cast<SpawnWaveEvent*>(event);
    GameSpawnData* data = volley ? volley->wave() : nullptr;
    if (!data) return;
    Reference self(this);
    data->takeVolley();
    this->spawn(data, false);
    if (self.get() && volley->wave() && data->total != 0) this->scheduleSpawn(data);
}

void GameSpawnPoint::queueSpawn(GameSpawnData* data) {
    if (!data) return;
    auto* copy = new GameSpawnData(*data);
    copy->disableGlobalPause();
    const bool wasEmpty = queue.empty();
    queue.push_back(copy);
    if (wasEmpty) delayCall(SpecificFunctor(this, &GameSpawnPoint::processQueue), nullptr, 1.0f);
}

void GameSpawnPoint::processQueue() {
    if (queue.empty()) return;
    Reference self(this);
    this->spawn(queue.front(), true);
    if (!self.get() || queue.empty()) return;
    // One retry chain: a direct call (onCancelEvent) while one is pending
    // would otherwise start a second.
    const SpecificFunctor retry(this, &GameSpawnPoint::processQueue);
    if (!globalDelayObject().hasDelayedCall(retry)) delayCall(retry, nullptr, 1.0f);
}

void GameSpawnPoint::clearQueue() {
    std::deque<GameSpawnData*> copies = std::move(queue);
    queue.clear();
    for (GameSpawnData* copy : copies) copy->destroy();
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &GameSpawnPoint::processQueue));
}

DisplayObject* GameSpawnPoint::spawnOne(int32_t kind, int32_t extra) {
    auto* wave = new GameSpawnData(1, kind, -1, false, -1, 0.0f, 0.0f);
    wave->extra = extra;
    DisplayObject* made = this->spawn(wave, false);
    wave->destroy();
    return made;
}

void GameSpawnPoint::spawnCount(int32_t count, int32_t kind, int32_t extra) {
    auto* wave = new GameSpawnData(count, kind, -1, false, -1, 0.0f, 0.0f);
    wave->extra = extra;
    this->spawn(wave, false);
    wave->destroy();
}

void GameSpawnPoint::scheduleSpawn(GameSpawnData* data) {
    if (!data) return;
    const float pause = randomFloat(data->delayMin, data->delayMax);
    delayCall(SpecificFunctor(this, &GameSpawnPoint::onSpawnEvent), new SpawnWaveEvent(data->eventId, data), pause);
}

GameSpawnData* GameSpawnPoint::addSpawnData(int32_t count, int32_t kind, int32_t total, int32_t eventId,
                                            float delayMin, float delayMax) {
    if (eventId == 0) eventId = nextBattleId();
    auto* wave = new GameSpawnData(count, kind, total, true, id, delayMin, delayMax);
    wave->eventId = eventId;
    // The registry owns its waves: one it replaces is destroyed, and its
    // pending volley with it.
    if (GameSpawnData* replaced = spawnRegistry().putWave(eventId, wave)) replaced->destroy();
    this->scheduleSpawn(wave);
    return wave;
}

void GameSpawnPoint::cancelSpawns(int32_t eventId, float delay) {
    if (delay > 0.0f) {
        delayCall(SpecificFunctor(this, &GameSpawnPoint::onCancelEvent), new Event(eventId), delay);
    } else {
        Event event(eventId);
        this->onCancelEvent(&event);
    }
}

bool GameSpawnPoint::isSpawnPending(int32_t eventId) const {
    auto* self = const_cast<GameSpawnPoint*>(this);
    const DelayObject& delays = globalDelayObject();
    return delays.hasDelayedCall(SpecificFunctor(self, &GameSpawnPoint::onSpawnEvent), eventId) ||
           delays.hasDelayedCall(SpecificFunctor(self, &GameSpawnPoint::processQueue), -1);
}

DisplayObject* GameSpawnPoint::spawn(GameSpawnData* data, bool fromQueue) {
    if (!data) return nullptr;
    const SpawnRegistry& registry = spawnRegistry();
    if (registry.limit > 0.0f && this->countsTowardLimit(data, fromQueue)) {
        DataCollection* counted = registry.counted.get();
        if (counted && float(counted->size()) >= registry.limit) {
            if (!fromQueue && registry.queueWhenFull) this->queueSpawn(data);
            return nullptr;
        }
    }
    // Listeners of SPAWNED and the game's createSpawn may end the point or the wave.
    Reference self(this);
    TypedReference<GameSpawnData> wave(data);
    DisplayObject* last = nullptr;
    const int32_t units = data->count;
    for (int32_t i = 0; i < units && self.get() && wave.get(); ++i) {
        DisplayObject* made = this->createSpawn(data);
        if (!made) continue;
        Vector3 offset{0.0f, 0.0f, randomFloat(0.0f, radius)};
        if (offset.z != 0.0f) rotateAboutY(offset, float(randomInt(0, 360)));
        made->setPosition(x + offset.x, y + offset.y, z + offset.z);
        if (Layer3D* world = currentWorldLayer()) {
            world->addChild(made);
        } else {
            made->destroyLater();  // nobody to hand it to
        }
        dispatchEvent(SPAWNED);
        last = made;
    }
    if (fromQueue && self.get() && wave.get() && !queue.empty() && queue.front() == data) {
        queue.pop_front();
        data->destroy();
    }
    return last;
}

bool GameSpawnPoint::countsTowardLimit(GameSpawnData*, bool) { return true; }

DisplayObject* GameSpawnPoint::createSpawn(GameSpawnData*) { return nullptr; }

bool GameSpawnPoint::acceptsKind(int32_t kind) const {
    return enabled > 0 && !excludedKinds.contains(kind) && (allowedKinds.empty() || allowedKinds.contains(kind));
}

bool GameSpawnPoint::accepts(GameSpawnData* data, bool) const {
    return data && this->acceptsKind(data->typeId) && (team == -1 || team == data->team);
}

void GameSpawnPoint::registerPoint(GameSpawnPoint* point, float radius) {
    if (!point) return;
    spawnRegistry().putPoint(point->id, point);
    if (radius >= 0.0f) point->radius = radius;
}

std::vector<GameSpawnPoint*> GameSpawnPoint::findPoints(int32_t kind, int32_t category) {
    std::vector<GameSpawnPoint*> found;
    for (const SpawnPointEntry& e : spawnRegistry().points) {
        GameSpawnPoint* p = e.point;
        if ((category == -1 || p->typeId == category) && p->acceptsKind(kind)) found.push_back(p);
    }
    return found;
}

GameSpawnPoint* GameSpawnPoint::getRandomSpawnPoint(int32_t kind, int32_t category) {
    const std::vector<GameSpawnPoint*> found = findPoints(kind, category);
    if (found.empty()) return nullptr;
    return found[size_t(randomInt(0, int32_t(found.size()) - 1))];
}

void GameSpawnPoint::setSpawnLimit(float limit, DataCollection* counted, bool queueWhenFull) {
    SpawnRegistry& registry = spawnRegistry();
    registry.limit = limit;
    registry.counted.reset(counted);
    registry.queueWhenFull = queueWhenFull;
}

void GameSpawnPoint::clearAllQueues(float delay) {
    forEachSpawnPoint([delay](GameSpawnPoint* point) {
        if (delay > 0.0f) {
            delayCall(SpecificFunctor(point, &GameSpawnPoint::clearQueue), nullptr, delay);
        } else {
            point->clearQueue();
        }
    });
}

void GameSpawnPoint::cancelAll() {
    globalDelayObject().cancelDelayedCall(FunctionFunctor(&GameSpawnData::onWaveEvent), -1);
    // Taken out first: a destructor never meets the map mid-walk.
    std::map<int32_t, GameSpawnData*> waves = std::move(spawnRegistry().waves);
    spawnRegistry().waves.clear();
    for (auto& [eventId, wave] : waves) wave->destroy();
    forEachSpawnPoint([](GameSpawnPoint* point) { point->cancelSpawns(-1, 0.0f); });
}

void GameSpawnPoint::cancelAllAfter(float delay) {
    if (delay > 0.0f) {
        delayCall(FunctionFunctor(&GameSpawnPoint::cancelAll), nullptr, delay);
    } else {
        cancelAll();
    }
}

void GameSpawnPoint::destroyAll() {
    clearAllQueues(0.0f);
    cancelAllAfter(0.0f);
    SpawnRegistry& registry = spawnRegistry();
    while (!registry.points.empty()) {
        GameSpawnPoint* point = registry.points.front().point;
        registry.points.erase(registry.points.begin());
        point->destroy();
    }
    // Battle ids restart: a level wave must draw a new one when it fires.
    for (GameLevel* level : GameLevel::allLevels()) {
        for (GameSpawnData* wave : level->spawnWaves) wave->eventId = -1;
    }
    restartBattleIds();
}

GameSpawnPoint* GameSpawnPoint::findPoint(int32_t id) { return spawnRegistry().findPoint(id); }
const std::vector<SpawnPointEntry>& GameSpawnPoint::registeredPoints() { return spawnRegistry().points; }
const std::map<int32_t, GameSpawnData*>& GameSpawnPoint::registeredWaves() { return spawnRegistry().waves; }
float GameSpawnPoint::spawnLimit() { return spawnRegistry().limit; }

}  // namespace keld
