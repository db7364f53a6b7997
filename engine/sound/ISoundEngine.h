#pragma once
// The sound engine: owns the loaded sounds (by file name), the sound lock and
// the listener. The base class makes no data, so with it nothing plays.

#include <map>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/core/os/Mutex.h"

namespace keld {

class ISoundData;

class ISoundEngine : public ReferenceObject {
public:
    ISoundEngine() = default;
    // Frees the table's nodes; the back end deletes the data first.
    ~ISoundEngine() override = default;

    // An empty data object of the back end, not yet in the table.
    virtual ISoundData* createSoundData(const std::string& fileName, bool isStream) { return nullptr; }
    // Detaches the back end while the platform's audio is interrupted.
    virtual void suspendContext() {}
    virtual void resumeContext() {}
    virtual void setListenerPosition(float x, float y, float z) {}
    virtual void setListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                        float upZ) {}
    // The streaming pass, run on the stream thread.
    virtual void update();
    // Per-frame housekeeping of the playing instances.
    virtual void updateSources(bool streamsOnly) {}

    // The installed engine, or the default when none is.
    static ISoundEngine* current();
    static ISoundEngine* defaultEngine();
    // True when an engine other than the default is installed.
    static bool isRealEngineInstalled();

    float listenerPosition[3] = {0.0f, 0.0f, 0.0f};
    float listenerForward[3] = {0.0f, 0.0f, -1.0f};
    // Re-entrant; guards the table, every data's instances, refill fields and
    // chunk slots, and the back end's sources.
    ThreadLock soundLock;
    // File name -> data; the engine owns the data.
    std::map<std::string, ISoundData*> sounds;
};

// Deletes the current engine unless it is the default, then installs
// `engine` (null or the default leave the default current). Installing the
// current engine again changes nothing.
void setSoundEngine(ISoundEngine* engine);
// Deletes the current engine unless it is the default; the default is current.
void resetSoundEngine();

}  // namespace keld
