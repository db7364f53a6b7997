#pragma once
// One playing instance of a sound data. The base class keeps the fields and
// the fades; the back end does the playing and advances the fades.

#include <cstdint>

#include "engine/core/object/Reference.h"

namespace keld {

class ISoundData;

class Sound : public ReferenceObject {
public:
    enum FadeState : int32_t { kNoFade = 0, kFadingIn = 1, kFadingOut = 2 };

    explicit Sound(ISoundData* data = nullptr) : data(data) {}
    ~Sound() override = default;

    virtual void prefillStream() {}
    // Uploads and queues the decoded chunks waiting in the data at once.
    virtual void uploadDecodedChunks() {}
    virtual bool isPlaying() { return false; }
    virtual void play() {}
    virtual void pause() {}
    virtual void stop() {}
    // With `markPositional` the instance leaves the listener and takes the
    // default reference distance.
    virtual void setPosition(bool markPositional, float x, float y, float z) {}
    // From 0 to the current gain over `seconds`.
    virtual void fadeIn(float seconds);
    // From the current gain to 0 over `seconds`; the back end stops it at 0.
    virtual void fadeOut(float seconds);
    // Ends a fade at its target.
    virtual void cancelFade();
    virtual void setReferenceDistance(float distance) {}
    virtual void setMaxDistance(float distance) {}
    virtual void setGain(float gain) {}
    virtual float getGain() { return 0.0f; }
    virtual void setPitch(float pitch) {}
    virtual float getPitch() { return 0.0f; }
    virtual void setLooping(bool loop) { looping = loop; }
    // The data's stream flag; false without data.
    virtual bool isStream();
    virtual float getPlayTime() { return playTime; }
    // The data's duration; 1 s without data.
    virtual float getDuration();
    virtual void requestStreamRefill() {}

    // Mark and unmark an instance the caller holds on to, so the housekeeping
    // keeps it when it stops. Null is ignored; both return the instance.
    static Sound* keepAlive(Sound* sound);
    static Sound* allowAutoFree(Sound* sound);

    int32_t fadeState = kNoFade;
    // Gain change per update.
    float fadeStep = 0.0f;
    float fadeTarget = 0.0f;
    ISoundData* data = nullptr;  // not owned
    float position[3] = {0.0f, 0.0f, 0.0f};
    // A stopped instance not kept alive is deleted by the next housekeeping.
    bool keptAlive = false;
    // Stays at the listener.
    bool nonPositional = false;
    bool looping = false;
    // Seconds played so far.
    float playTime = 0.0f;
    int32_t volumeGroup = -1;
};

}  // namespace keld
