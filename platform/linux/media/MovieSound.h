#pragma once
// The movie's sound track on an OpenAL context of its own (on its own
// device), so it plays while the game's context is suspended. The main
// thread feeds it on each tick through a thread-local context
// (ALC_EXT_thread_local_context), leaving the game's current context alone.
// Sound is taken by the movie's clock: what finds no free buffer is dropped,
// so a device that falls behind never stalls the pictures.

#include <cstdint>
#include <vector>

#include "engine/sound/AlFunctions.h"

namespace keld::linux_platform {

class MoviePlayback;

class MovieSound {
public:
    static constexpr int kBuffers = 8;
    // Seconds of sound queued ahead of the movie's clock.
    static constexpr double kLeadSeconds = 0.2;

    MovieSound() = default;
    ~MovieSound();
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    // Opens the device the sound engine would open, a context and a source.
    // False (and nothing held) when any of them fails.
    bool open();
    // Queues the playback's sound up to `seconds` + the lead.
    void feed(MoviePlayback& playback, double seconds);
    ALCdevice* device() const { return device_; }

private:
    // Makes the movie's context current on this thread; false without it.
    bool bind();
    void unbind();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    std::vector<ALuint> free_;
    std::vector<ALuint> all_;
    int64_t framesTaken_ = 0;
    std::vector<int16_t> scratch_;
};

}  // namespace keld::linux_platform
