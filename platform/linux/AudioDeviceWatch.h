#pragma once
// The audio interruption of this machine: the sound device going away (a
// headset unplugged, the sound server gone). Each main-thread tick asks
// OpenAL Soft whether the sound engine's device is still connected
// (ALC_EXT_disconnect); when it is not, the engine's context is suspended.
// While suspended, a device is tried every kRetryTicks ticks; once one opens,
// the context is resumed while the application is active, else at its return
// to the foreground (the foreground steps resume a counted interruption).

#include <functional>

#include "engine/sound/AlFunctions.h"

namespace keld::linux_platform {

class AudioDeviceWatch {
public:
    static constexpr int kRetryTicks = 30;

    // Whether the device is still connected; true where OpenAL cannot say.
    using ConnectedQuery = std::function<bool(ALCdevice*)>;
    // Whether a device can be opened again.
    using ReopenQuery = std::function<bool()>;

    // Main thread, every tick. Nothing without a started OpenAL engine.
    void tick();
    // The watch suspended the engine and waits for a device.
    bool waitingForDevice() const { return waiting_; }

    // Tests stand in for OpenAL's answers; an empty function restores it.
    static void setConnectedQuery(ConnectedQuery query);
    static void setReopenQuery(ReopenQuery query);
    static bool isConnected(ALCdevice* device);
    static bool canReopen();

private:
    bool waiting_ = false;
    ALCdevice* lostDevice_ = nullptr;
    int ticksToRetry_ = 0;
};

}  // namespace keld::linux_platform
