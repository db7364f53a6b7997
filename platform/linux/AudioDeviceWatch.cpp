#include "platform/linux/AudioDeviceWatch.h"

#include "engine/app/OSPlugin.h"
#include "engine/core/os/Log.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "platform/linux/AppLifecycle.h"

namespace keld::linux_platform {

namespace {

AudioDeviceWatch::ConnectedQuery& connectedQuery() {
    static AudioDeviceWatch::ConnectedQuery query;
    return query;
}

AudioDeviceWatch::ReopenQuery& reopenQuery() {
    static AudioDeviceWatch::ReopenQuery query;
    return query;
}

}  // namespace

void AudioDeviceWatch::setConnectedQuery(ConnectedQuery query) { connectedQuery() = std::move(query); }
void AudioDeviceWatch::setReopenQuery(ReopenQuery query) { reopenQuery() = std::move(query); }

bool AudioDeviceWatch::isConnected(ALCdevice* device) {
    if (connectedQuery()) return connectedQuery()(device);
    if (!device || !al().alcIsExtensionPresent(device, "ALC_EXT_disconnect")) return true;
    ALCint connected = 1;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

bool AudioDeviceWatch::canReopen() {
    if (reopenQuery()) return reopenQuery()();
    // The same opener the engine starts with, so a test's loopback stands in.
    SoundDevice opened = openSoundDevice();
    if (!opened.device) return false;
    al().alcCloseDevice(opened.device);
    return true;
}

void AudioDeviceWatch::tick() {
    auto* engine = dynamic_cast<SoundEngineOpenAL*>(ISoundEngine::current());
    if (!engine || !engine->isStarted()) {
        waiting_ = false;
        return;
    }
    if (!waiting_) {
        // OpenAL Soft 1.19 cannot move a context to another device: once
        // resumed, a device lost before is not suspended for again.
        if (engine->device() == lostDevice_ || isConnected(engine->device())) return;
        lostDevice_ = engine->device();
        logMessage("sound: the audio device went away; sound is suspended");
        engine->suspendContext();
        waiting_ = true;
        ticksToRetry_ = kRetryTicks;
        return;
    }
    if (--ticksToRetry_ > 0) return;
    ticksToRetry_ = kRetryTicks;
    if (!canReopen()) return;
    waiting_ = false;
    if (applicationState() == 0) {
        logMessage("sound: an audio device is back; sound resumes");
        engine->resumeContext();
    } else {
        // The foreground steps resume it.
        noteSoundInterrupted();
    }
}

}  // namespace keld::linux_platform
