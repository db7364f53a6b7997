#include "engine/sound/SoundDevice.h"

#include <mutex>

namespace keld {

namespace {

std::mutex& openerMutex() {
    static std::mutex mutex;
    return mutex;
}

SoundDeviceOpener& installedOpener() {
    static SoundDeviceOpener opener;
    return opener;
}

}  // namespace

SoundDevice openPlaybackDevice(const std::string& name) {
    SoundDevice result;
    result.device = al().alcOpenDevice(name.empty() ? nullptr : name.c_str());
    return result;
}

SoundDevice openLoopbackDevice(const LoopbackFormat& format) {
    SoundDevice result;
    if (!al().alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return result;
    ALCdevice* device = al().alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return result;
    if (!al().alcIsRenderFormatSupportedSOFT(device, format.frequency, format.channels, format.sampleType)) {
        al().alcCloseDevice(device);
        return result;
    }
    result.device = device;
    result.contextAttributes = {ALC_FREQUENCY,        format.frequency, ALC_FORMAT_CHANNELS_SOFT, format.channels,
                                ALC_FORMAT_TYPE_SOFT, format.sampleType, 0};
    return result;
}

void setSoundDeviceOpener(SoundDeviceOpener opener) {
    std::lock_guard<std::mutex> hold(openerMutex());
    installedOpener() = std::move(opener);
}

SoundDevice openSoundDevice() {
    SoundDeviceOpener opener;
    {
        std::lock_guard<std::mutex> hold(openerMutex());
        opener = installedOpener();
    }
    return opener ? opener() : openPlaybackDevice();
}

}  // namespace keld
