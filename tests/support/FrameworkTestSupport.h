#pragma once
// The framework tests' frame loop and random-draw counter.
//
// SimStepper runs the frame phases the framework listens to at a fixed rate
// on a fake process clock: per frame the update events (the global delay
// object advances), the animation event (the global animator advances),
// the behaviour registry's pass, the deferred deletions, POST_UPDATE (the
// follow behaviours) and the frame count. Making and dropping one resets the
// global pause, the global time scale, the update count and the pending
// delayed calls, so each test starts alike.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataFile.h"
#include "engine/files/BundleIndex.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "support/TestClock.h"

namespace keld::test {

class SimStepper {
public:
    explicit SimStepper(float framesPerSecond = 30.0f) {
        resetFrameClock();
        setFrameRate(framesPerSecond);
        reset();
    }
    ~SimStepper() {
        deleteDeferredObjects();
        reset();
        resetFrameClock();
    }
    SimStepper(const SimStepper&) = delete;
    SimStepper& operator=(const SimStepper&) = delete;

    // Runs n whole frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock_.clock.advance(static_cast<double>(1.0f / frameRate()));
            tickFrameClock();
            GlobalEvents::dispatchEvent(GlobalEvents::UPDATE);
            GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_ANIMATIONS);
            GameBehaviorRegistry::updateAll();
            deleteDeferredObjects();
            GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
            countFrame();
            ++count_;
        }
    }
    // Runs the frames of that many seconds (rounded to whole frames).
    void seconds(float s) { frames(static_cast<int>(std::lround(s * frameRate()))); }
    // Frames run so far.
    int frameCount() const { return count_; }

private:
    static void reset() {
        GameBehaviorRegistry::resumeAll();
        GameBehaviorRegistry::setGlobalTimeScale(1.0f);
        GameBehaviorRegistry::setUpdateCount(0);
        globalDelayObject().cancelAll();
    }

    FakeClockScope clock_;
    int count_ = 0;
};

// Seeds the synchronised stream; count() is the draws made since.
class SyncDraws {
public:
    explicit SyncDraws(int32_t seed = 1234) { seedRandom(seed); }
    int32_t count() const { return syncRandomDrawCount(); }
};

// Installs tests/data/framework/levels_nav.keld (the levels' navigation:
// "main_castle.rkm2" and "mesh_only", a corridor of four 10 x 10 zones along
// x) and makes tests/data/framework the resource root; false when it fails.
// Undo with File::setResourceRoot("") and clearDataFiles().
inline bool installLevelsNavigation() {
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/framework/levels_nav.keld");
    std::stringstream text;
    text << in.rdbuf();
    if (!installDataFile("levels_nav", text.str()) || !loadDataFile("levels_nav")) return false;
    File::setResourceRoot(KELD_TEST_DATA_DIR "/framework");
    return true;
}

}  // namespace keld::test
