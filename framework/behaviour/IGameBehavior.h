#pragma once
// The behaviour record every game object carries once, however many mix-ins
// stand above GameBehavior: the registry's lists hold pointers to it, and its
// operations reach the object's own implementation.

#include <cstddef>
#include <cstdint>

namespace keld {

class IGameBehavior {
public:
    // The object's numeric kind (unit kind, content id, projectile kind...).
    int32_t typeId = -1;
    // The group asked for and not applied yet; equals currentGroup when
    // nothing is pending.
    int32_t requestedGroup = 0;
    uint8_t paused = 0;
    // Not 0: the global pause pauses and resumes this behaviour.
    int32_t pausable = 0;
    // The group whose list holds the behaviour; 0: in no list.
    int32_t currentGroup = 0;
    // Not 0: a change of the global time scale reaches setTimeScale.
    int32_t followsGlobalTimeScale = 0;
    float timeScale = 1.0f;
    // A class that walks many of its behaviours faster together names the
    // walk here, and where its object lies: the registry hands each run of
    // consecutive entries with the same walk to it in one call, which must
    // update them in order exactly as their own updates would (an entry that
    // reads null meanwhile is skipped).
    using BatchUpdate = void (*)(IGameBehavior* const* entries, size_t count);
    BatchUpdate batchUpdate = nullptr;
    void* batchSelf = nullptr;

    virtual void removeFromUpdateList() = 0;
    virtual void followGlobalTimeScale() = 0;
    virtual void ignoreGlobalTimeScale() = 0;
    virtual void setTimeScale(float scale) = 0;
    virtual void enableGlobalPause() = 0;
    virtual void disableGlobalPause() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stopUpdating() = 0;
    virtual void setUpdateGroup(int32_t group) = 0;
    // Carries out a pending move; the registry's call.
    virtual void applyUpdateGroup() = 0;
    // The per-frame step.
    virtual void update() = 0;

    IGameBehavior(const IGameBehavior&) = delete;
    IGameBehavior& operator=(const IGameBehavior&) = delete;

protected:
    IGameBehavior() = default;
    // Objects die through Object, never through this record.
    ~IGameBehavior() = default;
};

}  // namespace keld
