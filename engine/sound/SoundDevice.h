#pragma once
// Where the sound engine gets its OpenAL device: the default device, a named
// one, or a loopback device (ALC_SOFT_loopback) that renders only when asked,
// so tests can read the mixed samples. The engine calls the installed opener
// at start-up.

#include <functional>
#include <string>
#include <vector>

#include "engine/sound/AlFunctions.h"

namespace keld {

// An opened device and the attributes its context must be created with
// (empty for a playback device; the render format for a loopback one).
struct SoundDevice {
    ALCdevice* device = nullptr;
    std::vector<ALCint> contextAttributes;
};

// Loopback render format: sample rate, ALC_MONO_SOFT / ALC_STEREO_SOFT ...,
// ALC_SHORT_SOFT / ALC_FLOAT_SOFT ...
struct LoopbackFormat {
    int frequency = 44100;
    ALCenum channels = ALC_STEREO_SOFT;
    ALCenum sampleType = ALC_SHORT_SOFT;
};

// Opens the system's default device, or the named one; no device on failure.
SoundDevice openPlaybackDevice(const std::string& name = {});
// Opens a loopback device for the format; no device when the extension or the
// format is missing.
SoundDevice openLoopbackDevice(const LoopbackFormat& format);

using SoundDeviceOpener = std::function<SoundDevice()>;

// The opener the engine calls at start-up; the default device unless set.
// An empty function restores the default.
void setSoundDeviceOpener(SoundDeviceOpener opener);
SoundDevice openSoundDevice();

}  // namespace keld
