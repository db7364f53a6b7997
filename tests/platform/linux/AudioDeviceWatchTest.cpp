// The sound device going away as the audio interruption: the installed
// loader's main-thread tick (only the installed one's) suspends the engine's context when OpenAL reports
// the device disconnected, and resumes it once a device opens again, at
// once while the application is active, else at its return to the
// foreground.
#include <gtest/gtest.h>

#include "engine/app/OSPlugin.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "platform/linux/AppLifecycle.h"
#include "platform/linux/AudioDeviceWatch.h"
#include "platform/linux/LinuxSoundLoader.h"

namespace keld::linux_platform {
namespace {

class AudioDeviceWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Another suite's suspension must not count here.
        SoundManager::suspendCount = 0;
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{44100, ALC_STEREO_SOFT, ALC_SHORT_SOFT}); });
        engine = new SoundEngineOpenAL();
        ASSERT_TRUE(engine->start());
        setSoundEngine(engine);
        AudioDeviceWatch::setConnectedQuery([this](ALCdevice* device) {
            EXPECT_EQ(device, engine->device());
            return connected;
        });
        AudioDeviceWatch::setReopenQuery([this] { return reopens; });
        setSoundLoader(new LinuxSoundLoader());
    }
    void TearDown() override {
        AudioDeviceWatch::setConnectedQuery(nullptr);
        AudioDeviceWatch::setReopenQuery(nullptr);
        setApplicationState(0);
        resetSoundLoader();
        resetSoundEngine();
        setSoundDeviceOpener(nullptr);
        SoundManager::suspendCount = 0;
    }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) GlobalEvents::dispatchEvent(GlobalEvents::MAIN_THREAD_UPDATE);
    }
    bool suspended() const { return SoundManager::suspendCount.load() == 1 && !alcGetCurrentContext(); }
    bool playing() const { return SoundManager::suspendCount.load() == 0 && alcGetCurrentContext() == engine->context(); }

    SoundEngineOpenAL* engine = nullptr;
    bool connected = true;
    bool reopens = false;
};

TEST_F(AudioDeviceWatchTest, LostThenBackWhileActiveResumesWithinASecondOfTicks) {
    tick(5);
    EXPECT_TRUE(playing());
    connected = false;
    tick();
    EXPECT_TRUE(suspended());
    tick(AudioDeviceWatch::kRetryTicks * 2);
    EXPECT_TRUE(suspended()) << "no device opens yet";
    reopens = true;
    tick(AudioDeviceWatch::kRetryTicks - 1);
    tick();
    EXPECT_TRUE(playing());
    // The same lost device is not suspended for again (it cannot come back).
    tick(AudioDeviceWatch::kRetryTicks * 2);
    EXPECT_TRUE(playing());
}

TEST_F(AudioDeviceWatchTest, BackWhileInTheBackgroundWaitsForTheForeground) {
    connected = false;
    tick();
    ASSERT_TRUE(suspended());
    setApplicationState(2);
    reopens = true;
    tick(AudioDeviceWatch::kRetryTicks);
    EXPECT_TRUE(suspended());
    EXPECT_EQ(soundInterruptionCount(), 1);
    setApplicationState(0);
    runForegroundSteps();
    EXPECT_TRUE(playing());
    EXPECT_EQ(soundInterruptionCount(), 0);
}

TEST_F(AudioDeviceWatchTest, OnlyTheInstalledLoaderWatches) {
    LinuxSoundLoader spare;
    connected = false;
    tick();
    EXPECT_TRUE(suspended()) << "suspended once, not once per loader";
    resetSoundLoader();
    reopens = true;
    tick(AudioDeviceWatch::kRetryTicks * 2);
    EXPECT_TRUE(suspended()) << "the spare loader does not watch";
}

TEST_F(AudioDeviceWatchTest, NothingWithoutAStartedEngineOrWithADeviceThatCannotSay) {
    resetSoundEngine();
    connected = false;
    tick(AudioDeviceWatch::kRetryTicks * 2);
    EXPECT_EQ(SoundManager::suspendCount.load(), 0);
    // OpenAL's own answer for a loopback device: connected.
    AudioDeviceWatch::setConnectedQuery(nullptr);
    SoundDevice loopback = openLoopbackDevice(LoopbackFormat{});
    ASSERT_NE(loopback.device, nullptr);
    EXPECT_TRUE(AudioDeviceWatch::isConnected(loopback.device));
    al().alcCloseDevice(loopback.device);
}

}  // namespace
}  // namespace keld::linux_platform
