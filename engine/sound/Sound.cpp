#include "engine/sound/Sound.h"

#include "engine/core/os/FrameClock.h"
#include "engine/sound/ISoundData.h"

namespace keld {

namespace {

// Fades count frames at the target rate; an unpaced clock counts 60 a second.
float fadeFrames(float seconds) {
    const float rate = frameRate();
    return (rate > 0.0f ? rate : 60.0f) * seconds;
}

}  // namespace

void Sound::fadeIn(float seconds) {
    fadeState = kFadingIn;
    fadeTarget = getGain();
    const float frames = fadeFrames(seconds);
    // No time to fade: the next update lands on the target (the fade starts
    // from 0).
    fadeStep = frames > 0.0f ? 1.0f / frames : fadeTarget;
}

void Sound::fadeOut(float seconds) {
    fadeState = kFadingOut;
    fadeTarget = 0.0f;
    const float frames = fadeFrames(seconds);
    // No time to fade: the next update takes the gain to 0 whatever it is.
    fadeStep = frames > 0.0f ? -getGain() / frames : -1.0f;
}

void Sound::cancelFade() {
    fadeState = kNoFade;
    fadeStep = 0.0f;
    setGain(fadeTarget);
}

bool Sound::isStream() { return data != nullptr && data->isStream; }

float Sound::getDuration() { return data != nullptr ? data->duration : 1.0f; }

Sound* Sound::keepAlive(Sound* sound) {
    if (sound) sound->keptAlive = true;
    return sound;
}

Sound* Sound::allowAutoFree(Sound* sound) {
    if (sound) sound->keptAlive = false;
    return sound;
}

}  // namespace keld
