#pragma once
// Follow behaviours: a display object (the owner) rides on another (the
// target) at an offset, optionally smoothed; or on a named point of a target
// model; or fades out and leaves its parent when the target dies. They are
// looks only: advanced once per frame on GlobalEvents::POST_UPDATE by frame
// steps, outside the behaviour registry and its global pause, and the
// simulation never reads what they move.
//
// The module's lists and its bus listeners are made by the first factory
// call. Owners and targets are indexed by serial id; each one listed hears
// of its own death through its "deleted" property, which releases the
// behaviours of that id. Game thread only.

#include <cstdint>
#include <string>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"

namespace keld {

class DisplayObject;

class Behavior : public EventDispatcher {
public:
    // Kinds.
    static constexpr int32_t FOLLOW_POSITION = 3;
    static constexpr int32_t FOLLOW_POINT = 4;
    static constexpr int32_t FADE_WITH_TARGET = 11;
    // Dispatched on the behaviour when its delay has run out.
    static constexpr int STARTED = 2;

    int32_t kind = 0;
    // Seconds before it becomes active; counts down.
    float delay = 0.0f;
    // Seconds active so far.
    float elapsed = 0.0f;
    // Done after this many active seconds; 0 or less: no end.
    float duration = 0.0f;
    uint8_t active = 0;
    // Neither counted down nor stepped.
    uint8_t paused = 0;
    // Skipped, and released by the next sweep.
    uint8_t done = 0;
    // Destroy the owner (deferred) when the duration ends, respectively
    // when the target goes.
    uint8_t destroyOwnerAtEnd = 0;
    uint8_t destroyOwnerWithTarget = 0;
    TypedReference<DisplayObject> owner;
    // Empty once the target has died.
    TypedReference<DisplayObject> target;
    // Added to the followed point; kind 11 keeps its fade time in x.
    float offset[3] = {0.0f, 0.0f, 0.0f};
    // 1 - smoothing.
    float followFactorBase = 1.0f;
    std::string pointName;

    // Each first cancels the owner's position behaviours (kinds 3 and 4),
    // then makes one; null without an owner or a target.
    static Behavior* follow(DisplayObject* owner, DisplayObject* target, float offsetX, float offsetY,
                            float offsetZ, float smoothing, float delay, float duration);
    static Behavior* followPoint(DisplayObject* owner, DisplayObject* target, const std::string& pointName,
                                 float smoothing, float delay, float duration);
    // First cancels the owner's kind 11; the target may be null (the owner
    // then fades from the next advance).
    static Behavior* fadeOutWithTarget(DisplayObject* owner, DisplayObject* target, float fadeTime);

    // Marks done the owner's behaviours of the kind (every kind below 0);
    // without force only active ones.
    static void cancelBehaviorsOf(const Object* owner, int32_t kind, bool force);
    // The same for the behaviours following the target; a not yet done one
    // with destroyOwnerWithTarget destroys its owner (deferred, not while
    // quitting), and a kind 11 starts its fade when the target is released.
    static void cancelBehaviorsTargeting(const Object* target, int32_t kind, bool force);
    // Both of the above, with every kind and force.
    static void releaseBehaviorsOf(const Object* object);

    // One frame: the advance, then the sweep (the POST_UPDATE listener).
    static void advanceAll();
    static void sweep();
    // Destroys every behaviour at once (the APPLICATION_DESTROYING listener).
    static void destroyAll();

    // Listed behaviours, delayed and active.
    static int32_t delayedCount();
    static int32_t activeCount();

    // Moves the owner (kinds 3 and 4) or starts the fade (kind 11).
    void step();

    ~Behavior() override;

private:
    Behavior();
    static Behavior* create(int32_t kind, DisplayObject* owner, DisplayObject* target, float delay, float duration);
    void stepTowards(float x, float y, float z);
    void startFade();

    int32_t ownerId_ = 0;
    int32_t targetId_ = 0;
    bool listed_ = false;

    friend struct FollowModule;
};

}  // namespace keld
