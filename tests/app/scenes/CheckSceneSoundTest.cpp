// What the check scene plays, heard in its mix: the music loop (220 Hz on
// the left, 330 Hz on the right) all through, and the walking tone (880 Hz)
// once a second. The mix is written as a WAV, as --sound-wav writes it, and
// read back; it holds exactly the frames' duration.
#include <gtest/gtest.h>

#include <string>

#include "app/scenes/AppScenes.h"
#include "app/scenes/CheckScene.h"
#include "engine/core/os/FrameClock.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/SoundCheck.h"
#include "platform/linux/SoundWavOutput.h"
#include "support/WavMix.h"

namespace keld::app {
namespace {

struct CheckSceneSoundSceneBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(kCheckSceneName);
    }
};

constexpr int kRate = linux_platform::SoundWavRecorder::kRate;

TEST(CheckSceneSound, TheMixCarriesTheMusicAndTheWalkingTone) {
    keld::testing::resetApplicationFrame();
    keld::testing::TemporaryFolder folder;
    CheckSceneSoundSceneBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    setFrameRate(60.0f);
    const std::string wav = folder.text() + "mix.wav";
    std::filesystem::create_directories(folder.path);
    linux_platform::SoundWavRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(wav, error)) << error;
    {
        // Without a renderer: only the sound is wanted here.
        linux_platform::HeadlessPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents");
        ASSERT_TRUE(plugin.startStepMode());
        auto* scene = dynamic_cast<CheckScene*>(KeldApplication::current());
        ASSERT_NE(scene, nullptr);
        plugin.step(150);
        EXPECT_TRUE(scene->soundCheck().musicStarted());
        EXPECT_EQ(scene->soundCheck().tonesPlayed(), 2);
        plugin.stopStepMode();
    }
    EXPECT_TRUE(recorder.close());
    keld::testing::resetApplicationFrame();
    resetFrameClock();

    const test::WavMix mix = test::readWavMix(wav);
    ASSERT_TRUE(mix.ok);
    EXPECT_TRUE(mix.sizesMatch);
    EXPECT_EQ(mix.frames(), size_t(150 * kRate / 60)) << "150 frames of 1/60 s";

    // The music, each fifth of a second.
    const size_t window = kRate / 5;
    for (size_t first = 0; first + window <= mix.frames(); first += window) {
        SCOPED_TRACE(::testing::Message() << "at " << double(first) / kRate << " s");
        EXPECT_GT(mix.amplitude(0, first, window, 220.0), 0.05);
        EXPECT_GT(mix.amplitude(1, first, window, 330.0), 0.05);
    }
    // The first tone a second in, a quarter second long; none before it.
    const size_t toneFrom = size_t(1.05 * kRate), before = size_t(0.5 * kRate);
    const double tone = std::max(mix.amplitude(0, toneFrom, window, 880.0), mix.amplitude(1, toneFrom, window, 880.0));
    const double quiet = std::max(mix.amplitude(0, before, window, 880.0), mix.amplitude(1, before, window, 880.0));
    EXPECT_GT(tone, 0.01);
    EXPECT_GT(tone, 10.0 * quiet) << "880 Hz with the tone " << tone << ", before it " << quiet;
}

}  // namespace
}  // namespace keld::app
