#pragma once
// One spawn wave: `count` units of one kind per volley, `total` in all (-1:
// no limit), a pause drawn between the delay minimum and maximum before each
// volley, a start delay and a running time. A wave without a spawn point
// picks accepting points itself; one bound to a point runs its volleys
// through that point. All timing is delayed calls, all chance the
// synchronised stream, so every peer spawns alike.

#include <cstdint>

#include "engine/core/object/Event.h"
#include "engine/core/object/Reference.h"
#include "framework/behaviour/GameBehavior.h"

namespace keld {

class GameSpawnData;

// The event of a pending volley: its type is the wave's event id. It holds
// the wave weakly, so a volley whose wave died meanwhile does nothing.
class SpawnWaveEvent : public DataEvent {
public:
    SpawnWaveEvent(int type, GameSpawnData* wave);
    GameSpawnData* wave() const { return wave_.get(); }

private:
    TypedReference<GameSpawnData> wave_;
};

// The unit kind is the behaviour's typeId.
class GameSpawnData : public GameBehavior<EventDispatcher> {
public:
    // setCount's total that leaves the total alone.
    static constexpr int32_t kKeepTotal = -999;

    GameSpawnData(int32_t count, int32_t kind, int32_t total, bool group, int32_t spawnPointId, float delayMin,
                  float delayMax);
    // Every field of the wave, the kind included (a queued copy).
    GameSpawnData(const GameSpawnData& other);
    GameSpawnData& operator=(const GameSpawnData&) = delete;
    ~GameSpawnData() override;

    // Set: the wave starts again each time its running time ends.
    uint8_t repeat = 0;
    // -1 until the wave first fires (then a battle id), or given by
    // GameSpawnPoint::addSpawnData.
    int32_t eventId = -1;
    // Units per volley, and units left in all (-1: no limit).
    int32_t count = 0;
    int32_t total = 0;
    // The last argument of GameSpawnPoint::spawnOne / spawnCount.
    int32_t extra = -1;
    // -1: the wave picks points itself.
    int32_t spawnPointId = -1;
    int32_t unusedInt = -1;
    // The side the spawned units belong to.
    int32_t team = 2;
    float delayMin = 0.0f;
    float delayMax = 0.0f;
    float startDelay = 0.0f;
    // 0: runs until stopped.
    float runningTime = 0.0f;
    // Set: a volley puts all its units at one point; clear: each unit draws its own.
    uint8_t group = 0;
    int32_t initialCount = 0;
    int32_t initialTotal = 0;
    float unusedFloat1 = 0.0f;
    float unusedFloat2 = 0.0f;
    // Set: the units of one spawn share the place the first of them found
    // (the game's spawn point keeps it between them); clear: each finds its own.
    uint8_t spawnTogether = 0;

    // count and initial count; unless total is kKeepTotal, total and initial total.
    virtual void setCount(int32_t count, int32_t total);
    // -1: the start delay. Above 0: fire after it; else fire now.
    virtual void start(float delay);
    // Resets the counts, takes a battle id as event id when it has none and
    // schedules the first volley (through its point when it has one); then
    // finish after the running time when above 0. A wave whose point is not
    // registered does nothing.
    virtual void fire();
    // stop, then start(-1) when repeating.
    virtual void finish();
    // Resets the counts, cancels its delayed calls and its pending volleys.
    virtual void stop();
    // count and total from their initial copies.
    virtual void resetCounts();

    // The count rule of one volley: with total >= 0, the volley takes count
    // from total, or all that is left when that is less (total then 0).
    void takeVolley();

    // The next volley of a wave without point, after a drawn pause; paused
    // at once under the global pause, and at the global time scale.
    static void scheduleWave(GameSpawnData* data);
    // The handler of those volleys: spawns the volley, schedules the next
    // one while total is not 0.
    static void onWaveEvent(Event* event);
    // One volley at the accepting registered points, drawn in id order.
    static void spawnWave(GameSpawnData* data);
    // Cancels the pending volleys of the event id (and destroys the wave the
    // spawn data registry holds under it); later when the delay is above 0.
    static void cancelWaves(int32_t eventId, float delay);
    // The delayed form of cancelWaves: the event's type is the event id.
    static void onCancelWavesEvent(Event* event);

private:
    void copyWaveFields(const GameSpawnData& other);
};

}  // namespace keld
