#pragma once
// The OpenAL sound engine: opens the device when the application is created,
// owns the source pool's sources, places the listener, runs the per-frame
// housekeeping that deletes finished instances and unneeded data, deletes
// stream buffers once OpenAL lets go of them, and runs the stream thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "engine/core/os/Thread.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundSource.h"

namespace keld {

class Event;

class SoundEngineOpenAL : public ISoundEngine {
public:
    // Attempts at opening a device before sound is off, and the pause between.
    static constexpr int kDeviceAttempts = 10;
    static constexpr float kDeviceRetryMicroseconds = 1000.0f;
    // Seconds before a scheduled buffer is deleted; a buffer scheduled again
    // while pending goes sooner.
    static constexpr float kBufferDeleteDelay = 0.25f;
    static constexpr float kBufferDeleteRepeatDelay = 0.02f;
    // Retries of a deletion OpenAL refuses (the buffer is still attached),
    // per pass, and the pause between them.
    static constexpr int kBufferDeleteRetries = 20;
    static constexpr float kBufferDeleteRetryMicroseconds = 500.0f;
    // The stream thread's pause between passes, in real time: the device
    // plays in real time, and a test's frozen clock must neither stall the
    // music nor see the thread as one more reader of that clock.
    static constexpr double kStreamPassSeconds = 0.5;

    // Waits for APPLICATION_CREATED to start.
    SoundEngineOpenAL();
    ~SoundEngineOpenAL() override;

    ISoundData* createSoundData(const std::string& fileName, bool isStream) override;
    void suspendContext() override;
    void resumeContext() override;
    void setListenerPosition(float x, float y, float z) override;
    void setListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                float upZ) override;
    void updateSources(bool streamsOnly) override;

    // Opens the device (from the installed opener), the context, the sources,
    // the stream thread and the UPDATE listener. False, once logged, when no
    // device opens: sound is then off and the engine does nothing.
    bool start();
    bool isStarted() const { return context_ != nullptr; }
    ALCdevice* device() const { return device_; }
    ALCcontext* context() const { return context_; }

    // Deletes `buffer` later, once OpenAL lets go of it.
    void scheduleBufferDelete(uint32_t buffer);
    // Counts the pending deletions down by the frame step and deletes those
    // due (all with `force`). Under the sound lock.
    void processBufferDeletes(bool force);
    // Buffer name -> seconds left.
    const std::map<uint32_t, float>& pendingBufferDeletes() const { return pending_; }

private:
    void onApplicationCreated();
    void onUpdate();
    static void streamThreadBody(void* engine);
    // Deletes one buffer, retrying while OpenAL refuses; true when it went.
    static bool deleteBuffer(uint32_t buffer);
    // Removes a finished instance (and its data when nothing keeps it).
    void freeFinished(SoundSource& entry);

    // Atomic: the main thread's device watch asks while the game thread
    // starts the engine (the device is stored before the context).
    std::atomic<ALCcontext*> context_{nullptr};
    std::atomic<ALCdevice*> device_{nullptr};
    std::map<uint32_t, float> pending_;
    ThreadHandle streamThread_ = 0;
    std::atomic<bool> running_{false};
    // Shutdown wakes the stream thread's pause through these.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool waitingForCreation_ = false;
    bool updateListening_ = false;
};

}  // namespace keld
