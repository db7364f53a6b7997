#pragma once
// The current, preferred and supported screen orientations (bits: 1 portrait,
// 2 and 4 the two landscape sides). New orientations are queued from the
// main thread and applied on the game thread, which tells the application when
// the orientation class changes between portrait and landscape.

#include <atomic>
#include <deque>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/Mutex.h"

namespace keld {

class OrientationController : public EventDispatcher {
public:
    // current 4, preferred `defaultOrientation`, supported 7.
    explicit OrientationController(int defaultOrientation = 6);
    ~OrientationController() override;

    // The installed controller, or null; the caller keeps ownership.
    static OrientationController* current();
    static void setCurrent(OrientationController* controller);

    int getCurrentOrientation() const;
    int getPreferredOrientation() const;
    int getSupportedOrientations() const;
    // Stores the preference, saves it and marks a rotation pending.
    void setPreferredOrientation(int bits);
    // The supported bits become `supported`; a saved preference (not -1) that
    // shares a bit with them becomes the preference; otherwise the default
    // when it shares a bit with them (or is 7: then all supported), else the
    // supported bits. Returns the preference.
    int initPreference(int saved, int supported);
    // Main thread: appends a new current orientation.
    void queueOrientationChange(int bits);
    // Game thread: makes each queued value current; on a change between
    // portrait and landscape calls the application's onOrientationChanged.
    void processOrientationChanges();
    bool isRotationPending() const;
    // The angle the screen's content is turned by, in degrees (0, +90 or
    // -90), which the renderer reads; set by the platform.
    float screenAngle() const;
    void setScreenAngle(float degrees);

    // Platform parts; the base keeps nothing and only clears the pending flag.
    virtual void applyRotationRequest();
    virtual void savePreference(int bits) {}
    virtual bool hasSavedPreference() const { return false; }
    virtual void clearSavedPreference() {}

protected:
    // The platform's view of the screen at start; a rotation request marks
    // one pending.
    void setCurrentOrientation(int bits);
    void requestRotation();

private:
    mutable Mutex lock_;
    int current_ = 4;
    int preferred_;
    int default_;
    int supported_ = 7;
    // Read lock-free by every main-thread tick.
    std::atomic<bool> rotationPending_{false};
    float screenAngle_ = 0.0f;
    std::deque<int> queue_;
};

}  // namespace keld
