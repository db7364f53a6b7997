#pragma once
// The sound settings and the shared sound state, read by the engine, the
// data and the instances.

#include <atomic>
#include <cstdint>
#include <vector>

namespace keld {

class Sound;

class SoundManager {
public:
    // An instance with exactly this reference distance plays at the listener.
    static constexpr float kNonPositionalDistance = 100000.0f;

    static inline bool soundEnabled = true;
    static inline bool musicEnabled = true;
    // Read by the stream thread while the options screen may write them.
    static inline std::atomic<float> soundVolume{1.0f};
    static inline std::atomic<float> musicVolume{1.0f};
    static inline float defaultReferenceDistance = 100.0f;
    // Max distance of calls that pass a negative one; the culling radius.
    static inline float defaultMaxDistance = 1000.0f;
    // Volume group given to data and instances created now; -1 none.
    static inline int32_t currentVolumeGroup = -1;
    // Above 0 everything is paused: raised by pauses and context
    // suspensions, lowered by resumes. Read on every thread.
    static inline std::atomic<int32_t> suspendCount{0};
    // Instances paused by a pause of everything, in the order paused; under
    // the sound lock.
    static inline std::vector<Sound*> pausedSounds;
};

}  // namespace keld
