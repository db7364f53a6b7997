#pragma once
// Plays haptic requests at their time on the scene clock, through the
// installed device's playHaptic. The scene clock stands still while the scene
// update is skipped (a blocking window), so requests wait then.

#include <list>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class HapticController : public EventDispatcher {
public:
    struct Request {
        int kind = 0;
        double dueTime = 0.0;
    };

    // Listens to UPDATE_SCENE.
    HapticController();
    ~HapticController() override;

    // The one made on INITIALIZE_STATICS (when there was none), or null.
    static HapticController* instance();
    // Makes the instance when there is none; returns it.
    static HapticController* ensureInstance();
    // Deletes the instance (tests).
    static void destroyInstance();

    // Plays `kind` once the scene clock is `delaySeconds` further on; a delay
    // of 0 or less plays at the next scene update.
    void schedule(int kind, double delaySeconds);
    // Moves the scene clock on and plays every request now due, wherever it
    // stands in the list.
    void advance(double seconds);

    double clock() const { return clock_; }
    int waitingCount() const { return static_cast<int>(requests_.size()); }

private:
    void onUpdateScene(Event* event);

    double clock_ = 0.0;
    std::list<Request> requests_;
};

}  // namespace keld
