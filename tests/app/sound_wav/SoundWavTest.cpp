// The program's mix written to a WAV file: a headless run of 180 frames at
// 60 per second with --sound-wav leaves a 16-bit stereo 44.1 kHz file of
// exactly three seconds whose sizes match it, and the test pattern's music
// can be heard all through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/scenes/AppScenes.h"
#include "app/scenes/BattleScene.h"
#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/ApplicationTestSupport.h"  // tests/engine/app
#include "engine/app/KeldApplication.h"
#include "engine/core/os/FrameClock.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/LinuxProgram.h"
#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/SoundWavOutput.h"
#include "support/WavMix.h"

namespace keld::linux_platform {
namespace {

namespace fs = std::filesystem;

struct TestPatternBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return newLaunchSceneApplication(kTestPatternScene); }
};

struct BattleSoundBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        app::registerAppScenes();
        return newLaunchSceneApplication(app::kBattleSceneName);
    }
};

struct Folder {
    fs::path path = fs::temp_directory_path() / ("keld_sound_wav_" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

// Runs the boot-up's scene headless for the frames at 60 a second on a small
// drawable (the mix is the point, not the picture), writing the mix to wav.
RunResult runForMix(ApplicationBootUpInterface& bootUp, int frames, const Folder& folder, const std::string& wav) {
    keld::testing::resetApplicationFrame();
    KeldApplication::setBootUpInterface(&bootUp);
    setFrameRate(60.0f);
    LaunchOptions options;
    options.headless = true;
    options.frames = frames;
    options.width = 64;
    options.height = 64;
    options.bundle = KELD_TEST_BUNDLE_DIR;
    options.documents = (folder.path / "documents").string();
    options.soundWav = wav;
    const RunResult result = runLinuxProgram(options);
    keld::testing::undoProgramStart();
    keld::testing::resetApplicationFrame();
    resetFrameClock();
    return result;
}

TEST(SoundWav, PathsThatCannotBeWrittenAreRefusedByName) {
    Folder folder;
    for (const std::string& path : {std::string(), (folder.path / "no-such-folder" / "mix.wav").string()}) {
        SoundWavRecorder recorder;
        std::string error;
        EXPECT_FALSE(recorder.open(path, error)) << path;
        EXPECT_NE(error.find(path.empty() ? "--sound-wav" : path), std::string::npos) << error;
        EXPECT_FALSE(recorder.isOpen());
    }
}

TEST(SoundWav, AHeadlessRunLeavesAMixOfItsFramesDurationToListenTo) {
    Folder folder;
    const std::string wav = (folder.path / "mix.wav").string();
    TestPatternBootUp bootUp;
    const RunResult result = runForMix(bootUp, 180, folder, wav);
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_EQ(result.frames, 180);

    const test::WavMix mix = test::readWavMix(wav);
    ASSERT_TRUE(mix.ok);
    EXPECT_EQ(mix.rate, 44100u);
    // The sizes are written when the run ends.
    EXPECT_TRUE(mix.sizesMatch);
    // 180 frames of 1/60 s, however long they took.
    EXPECT_EQ(mix.frames(), size_t(3 * 44100));

    // Every quarter second from 0.5 s in to 0.5 s before the end carries the
    // music (and the tones) above -40 dBFS.
    const size_t window = 44100 / 4;
    for (size_t first = 44100 / 2; first + window <= mix.frames() - 44100 / 2; first += window)
        EXPECT_GT(mix.dbfs(first, window), -40.0) << "window at " << double(first) / 44100.0 << " s";
}

// The stand-in battle can be heard: its weapons swing, release and land
// with sounds, so 300 frames of it are far from silence.
TEST(SoundWav, TheBattleSceneIsHeard) {
    Folder folder;
    const std::string wav = (folder.path / "battle.wav").string();
    BattleSoundBootUp bootUp;
    const RunResult result = runForMix(bootUp, 300, folder, wav);
    ASSERT_EQ(result.exitCode, 0);
    const test::WavMix mix = test::readWavMix(wav);
    ASSERT_TRUE(mix.ok);
    ASSERT_EQ(mix.frames(), size_t(5 * 44100));
    EXPECT_GT(mix.dbfs(0, mix.frames()), -40.0);
}

}  // namespace
}  // namespace keld::linux_platform
