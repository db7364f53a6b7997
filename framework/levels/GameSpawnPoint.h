#pragma once
// A place in the battle world where units appear: a position with a radius,
// a team filter and kind filters, a queue of spawns waiting for room under
// the spawn limit. The game's spawn point derives from it and makes the
// units (createSpawn). Points enter the registry by registerPoint and leave
// it when they die; the statics act on every registered point in id order.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "framework/behaviour/GameBehavior.h"
#include "framework/levels/SpawnRegistry.h"

namespace keld {

class DataCollection;
class DisplayObject;
class GameSpawnData;

// The category is the behaviour's typeId.
class GameSpawnPoint : public GameBehavior<EventDispatcher> {
public:
    // Dispatched by the point for every unit it places (no data).
    static constexpr int SPAWNED = 7310;

    // id -1: the registry's size; an id already registered is replaced by a
    // battle id. The point is not registered yet (registerPoint).
    GameSpawnPoint(int32_t id, float x, float y, float z);
    ~GameSpawnPoint() override;

    // -1: units of any team.
    int32_t team = -1;
    // 0: accepts nothing.
    int32_t enabled = 1;
    int32_t id = -1;
    float radius = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::set<int32_t> excludedKinds;
    // Empty: every kind not excluded.
    std::set<int32_t> allowedKinds;
    // Owned copies of waves waiting for room, the front first.
    std::deque<GameSpawnData*> queue;
    int32_t queueLength() const { return int32_t(queue.size()); }

    // The behaviour's own, then the pending calls of the static handlers
    // (cancelAll, the delayed cancelWaves, onWaveEvent) at the global scale.
    void setTimeScale(float scale) override;
    // The behaviour's own; under the global pause also the static handlers'.
    void pause() override;
    // The behaviour's own; unless the global pause is on also the handlers'.
    void resume() override;

    // Cancels this point's delayed calls of the event's type (-1: all); a
    // type held in the spawn data registry loses its wave; then processQueue.
    virtual void onCancelEvent(Event* event);
    // One volley of a wave bound to this point; the next while total is not 0.
    virtual void onSpawnEvent(Event* event);
    // Appends a copy (out of the global pause); processQueue after 1 s when
    // the queue was empty.
    virtual void queueSpawn(GameSpawnData* data);
    // Spawns the front copy; while copies remain, again after 1 s.
    virtual void processQueue();
    // Destroys the copies and cancels the pending processQueue.
    virtual void clearQueue();
    // A temporary wave (count 1 or count, the kind, no limit, group clear,
    // extra) spawned at once and destroyed; spawnOne gives the object.
    virtual DisplayObject* spawnOne(int32_t kind, int32_t extra);
    virtual void spawnCount(int32_t count, int32_t kind, int32_t extra);
    // onSpawnEvent after a pause drawn between the wave's delays.
    virtual void scheduleSpawn(GameSpawnData* data);
    // A wave bound to this point (group set) under the event id (0: a battle
    // id), kept in the spawn data registry and scheduled here.
    virtual GameSpawnData* addSpawnData(int32_t count, int32_t kind, int32_t total, int32_t eventId, float delayMin,
                                        float delayMax);
    // onCancelEvent with an event of that type, after the delay when above 0.
    virtual void cancelSpawns(int32_t eventId, float delay);
    // A pending onSpawnEvent of the type, or else a pending processQueue.
    virtual bool isSpawnPending(int32_t eventId) const;
    // `count` units of the wave: each made by createSpawn, placed within the
    // radius (radius drawn, then the angle when the offset is not 0), added
    // to the world layer, announced with SPAWNED. Nothing under a full limit
    // (a copy queued unless fromQueue or queue-when-full is off). From the
    // queue, the front copy is then destroyed. Gives the last object made.
    virtual DisplayObject* spawn(GameSpawnData* data, bool fromQueue);
    // True here.
    virtual bool countsTowardLimit(GameSpawnData* data, bool fromQueue);
    // Null here: the game makes its units.
    virtual DisplayObject* createSpawn(GameSpawnData* data);
    virtual bool acceptsKind(int32_t kind) const;
    // acceptsKind of the wave's kind, and team -1 or the wave's team.
    virtual bool accepts(GameSpawnData* data, bool fromQueue) const;

    // registry[point's id] = point; a radius of 0 or more becomes its radius.
    static void registerPoint(GameSpawnPoint* point, float radius);
    // Registered points in id order of the category (-1: any) accepting the kind.
    static std::vector<GameSpawnPoint*> findPoints(int32_t kind, int32_t category);
    // One of findPoints drawn with randomInt; null without drawing when none.
    static GameSpawnPoint* getRandomSpawnPoint(int32_t kind, int32_t category);
    // limit 0: none. The counted collection is held weakly.
    static void setSpawnLimit(float limit, DataCollection* counted, bool queueWhenFull);
    // Every registered point's clearQueue, as its delayed call when the delay
    // is above 0.
    static void clearAllQueues(float delay);
    // Cancels every pending volley and registered wave, and every point's spawns.
    static void cancelAll();
    static void cancelAllAfter(float delay);
    // clearAllQueues(0), cancelAllAfter(0), destroys every registered point
    // lowest id first; level waves lose their event ids and battle ids
    // restart at 1. Run where every peer sets up a battle.
    static void destroyAll();

    // --- Reading the registries -----------------------------------------------
    static GameSpawnPoint* findPoint(int32_t id);
    // Ascending id.
    static const std::vector<SpawnPointEntry>& registeredPoints();
    static const std::map<int32_t, GameSpawnData*>& registeredWaves();
    static float spawnLimit();
};

}  // namespace keld
