#pragma once
// The sound calls of the whole game: loading, playing at the listener or at a
// position, music streams, control by name and by group, pausing everything,
// delayed and throttled sounds, and the sound settings. Works through the
// current engine and loader, under the engine's sound lock. Game thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace keld {

class DataEvent;
class Event;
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
    // Id of the last delayed sound scheduled; -1 after a play made at once.
    static inline int32_t lastDelayedSoundId = -1;
    // Above 0 everything is paused: raised by pauses and context
    // suspensions, lowered by resumes. Read on every thread.
    static inline std::atomic<int32_t> suspendCount{0};
    // Instances paused by a pause of everything, in the order paused; under
    // the sound lock.
    static inline std::vector<Sound*> pausedSounds;
    // Names released after the frame's update.
    static inline std::vector<std::string> releaseQueue;
    // Key -> seconds left; a key present blocks plays under it.
    static inline std::map<std::string, float> throttleTable;

    // Preloads a bundle WAV file and keeps it loaded. False when sound is off,
    // the name is no bundle WAV file, it is loaded already, or it fails.
    static bool load(const std::string& fileName);
    // The core play call; a negative distance takes the default. Null when
    // nothing plays.
    static Sound* playSound(const std::string& fileName, bool loop, float x, float y, float z,
                            float referenceDistance, float maxDistance);
    static Sound* play(const std::string& fileName);
    static Sound* playAt(const std::string& fileName, float x, float y, float z);
    static Sound* playWithLoop(const std::string& fileName, bool loop);
    static Sound* playAtWithLoop(const std::string& fileName, bool loop, float x, float y, float z);
    // Starts a music stream, or refreshes the one that plays.
    static Sound* playMusic(const std::string& fileName, bool loop, float x, float y, float z,
                            float referenceDistance, float gain);

    static void stop(const std::string& fileName);
    // True when the name is loaded.
    static bool fadeIn(const std::string& fileName, float seconds);
    static bool fadeOut(const std::string& fileName, float seconds);
    // Without `includeFadingOut` a fading instance counts only when kept alive.
    static bool isPlaying(const std::string& fileName, bool includeFadingOut);
    // Of the name; of every loaded sound with an empty name.
    static int countPlaying(const std::string& fileName);

    // A group of -1 selects every group; `plain` selects whole-file data,
    // `streams` stream data.
    static void stopAll(int32_t group, bool plain, bool streams);
    static void stopAll(bool plain, bool streams) { stopAll(-1, plain, streams); }
    static void fadeOutGroup(int32_t group, bool plain, bool streams, float seconds);
    static void fadeOutAll(bool plain, bool streams, float seconds) { fadeOutGroup(-1, plain, streams, seconds); }
    // Looping, not kept-alive instances of the group's plain data.
    static void fadeOutGroupLoops(int32_t group, float seconds);
    static void fadeOutLoops(float seconds) { fadeOutGroupLoops(-1, seconds); }
    // Queues for release the selected data without a kept-alive instance.
    static void unloadAll(int32_t group, bool includeStreams, bool clearKeptAlive);
    static void unloadAll(bool includeStreams, bool clearKeptAlive) { unloadAll(-1, includeStreams, clearKeptAlive); }
    // Queues the name for release, loaded or not.
    static void unload(const std::string& fileName);

    static void pauseAll();
    static void resumeAll();
    // Replays the instances paused by pauseAll once nothing is suspended any
    // more; whichever resume brought the count to 0 calls it.
    static void replayPaused();
    // Applies the current volumes to every instance at once.
    static void updateVolumes();
    static void setListenerPosition(float x, float y, float z);
    static void setListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                       float upZ);
    // The frame's closing work: throttle countdown and the release queue.
    static void postUpdate();
    // True when `sound` is an instance the current engine still holds; a
    // deleted one reads as none.
    static bool isLiveInstance(const Sound* sound);

    // Schedules a play after `delay` seconds and returns its id; plays at
    // once (and returns -1) without a delay.
    static int32_t playSoundDelayed(const std::string& fileName, bool loop, float delay, float x, float y, float z,
                                    float referenceDistance, float maxDistance);
    static int32_t playAfter(const std::string& fileName, float delay);
    static int32_t playAtAfter(const std::string& fileName, float delay, float x, float y, float z);
    // The scheduled call.
    static void onDelayedSound(Event* event);
    // Cancels the pending play of that id; true when the sound scheduler had
    // one.
    static bool cancelDelayedSound(int32_t id);
    // Kind 1: the main scheduler, 2: the sound one, any other: both.
    static void cancelDelayedSounds(int kind);
    static void pauseDelayedSounds(int kind);
    static void resumeDelayedSounds(int kind);
    // Plays at the listener unless the key is blocked, then blocks it for
    // `seconds`.
    static Sound* playThrottled(const std::string& fileName, const std::string& key, float seconds);
};

}  // namespace keld
