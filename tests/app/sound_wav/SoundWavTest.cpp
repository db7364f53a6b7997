// The program's mix written to a WAV file: a headless run of three seconds
// with --sound-wav leaves a 16-bit stereo 44.1 kHz file whose sizes match it,
// and something can be heard all through it. Alone in its executable:
// OpenAL Soft reads its configuration once per process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/ApplicationTestSupport.h"  // tests/engine/app
#include "engine/app/KeldApplication.h"
#include "engine/core/os/FrameClock.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/LinuxProgram.h"
#include "platform/linux/SoundWavOutput.h"

namespace keld::linux_platform {
namespace {

struct TestPatternBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return newLaunchSceneApplication(kTestPatternScene); }
};

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

TEST(SoundWav, ConfigurationAsksForSixteenBitStereoAt44100IntoTheFile) {
    const std::string text = soundWavConfiguration("/tmp/a mix.wav");
    EXPECT_NE(text.find("drivers = wave\n"), std::string::npos);
    EXPECT_NE(text.find("channels = stereo\n"), std::string::npos);
    EXPECT_NE(text.find("sample-type = int16\n"), std::string::npos);
    EXPECT_NE(text.find("frequency = 44100\n"), std::string::npos);
    EXPECT_NE(text.find("[wave]\nfile = /tmp/a mix.wav\n"), std::string::npos);
    std::string config, error;
    EXPECT_FALSE(prepareSoundWav("two\nlines.wav", config, error));
    EXPECT_TRUE(config.empty());
}

TEST(SoundWav, AHeadlessRunLeavesAMixToListenTo) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("keld_sound_wav_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string wav = (folder / "mix.wav").string();

    keld::testing::resetApplicationFrame();
    TestPatternBootUp bootUp;
    KeldApplication::setBootUpInterface(&bootUp);
    setFrameRate(60.0f);
    LaunchOptions options;
    options.headless = true;
    options.frames = 180;
    options.bundle = KELD_TEST_BUNDLE_DIR;
    options.documents = (folder / "documents").string();
    options.soundWav = wav;
    const RunResult result = runLinuxProgram(options);
    keld::testing::resetApplicationFrame();
    resetFrameClock();
    ASSERT_EQ(result.exitCode, 0);

    std::ifstream in(wav, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove_all(folder);
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    ASSERT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
    // The sizes are written when the device closes.
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
    size_t at = 12, data = 0, dataSize = 0;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(bytes, at + 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            channels = u16(bytes, at + 10);
            rate = u32(bytes, at + 12);
            bits = u16(bytes, at + 22);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            data = at + 8;
            dataSize = size;
            break;
        }
        at += 8 + size;
    }
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(bits, 16);
    ASSERT_GT(data, 0u);
    EXPECT_EQ(data + dataSize, bytes.size());
    const size_t frames = dataSize / 4;
    ASSERT_GE(frames, size_t(44100 * 2));

    // Every quarter second from 0.5 s in to 0.5 s before the end carries the
    // music (and the tones) above -40 dBFS.
    const size_t window = 44100 / 4;
    std::vector<int16_t> samples(frames * 2);
    std::memcpy(samples.data(), bytes.data() + data, samples.size() * 2);
    for (size_t first = 44100 / 2; first + window <= frames - 44100 / 2; first += window) {
        double sum = 0.0;
        for (size_t i = first * 2; i < (first + window) * 2; ++i) sum += double(samples[i]) * samples[i];
        const double rms = std::sqrt(sum / double(window * 2)) / 32768.0;
        const double dbfs = rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
        EXPECT_GT(dbfs, -40.0) << "window at " << double(first) / 44100.0 << " s";
    }
}

}  // namespace
}  // namespace keld::linux_platform
