// What OpenAL Soft actually mixes for the engine's sources, rendered through
// the loopback device: gains, the distance model, stream queues, deferred
// buffer deletion. One mix also goes through a WAV file and back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SoundTestSupport.h"
#include "engine/core/os/FrameClock.h"
#include "engine/sound/WavReader.h"

namespace keld::test {
namespace {

constexpr int16_t kDc = 16000;

class LoopbackRenderTest : public ::testing::Test {
protected:
    void SetUp() override { setFrameRate(64.0f); }
    void TearDown() override { resetFrameClock(); }

    // A looping DC source; position (0, 0, z) or at the listener.
    SoundOpenAL* dcSource(float gain, float z = 0.0f) {
        static int serial = 0;
        SoundDataOpenAL* data =
            loop.plain("dc" + std::to_string(serial++) + ".wav", std::vector<int16_t>(4410, kDc), true);
        SoundOpenAL* sound = LoopbackEngine::instance(data);
        sound->setPosition(true, 0.0f, 0.0f, z);
        sound->setMaxDistance(1000.0f);
        sound->setLooping(true);
        sound->setGain(gain);
        sound->play();
        return sound;
    }

    // The left sample after the gain ramps have settled.
    int settledLevel() {
        loop.render(2048);
        return loop.render(512)[2 * 300];
    }

    static bool isDebianOpenAl() {
        const char* version = reinterpret_cast<const char*>(al().alGetString(AL_VERSION));
        return version && std::string(version).find("1.19.1") != std::string::npos;
    }

    LoopbackEngine loop;
};

TEST_F(LoopbackRenderTest, DcAtTheListenerScalesWithTheGainAndTheSoundVolume) {
    struct Row {
        float gain;
        int expected;  // OpenAL Soft 1.19.1, stereo output
    };
    const Row rows[] = {{1.0f, 9530}, {0.5f, 4765}, {0.25f, 2383}};
    int full = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gain);
        SoundOpenAL* sound = dcSource(row.gain);
        const int level = settledLevel();
        if (row.gain == 1.0f) full = level;
        EXPECT_NEAR(level, full * row.gain, 1.0);
        if (isDebianOpenAl()) {
            EXPECT_NEAR(level, row.expected, 1);
        }
        sound->stop();
        loop.engine->updateSources(false);
    }

    SoundManager::soundVolume = 0.5f;
    dcSource(1.0f);
    EXPECT_NEAR(settledLevel(), full * 0.5, 1.0);
}

TEST_F(LoopbackRenderTest, LinearClampedDistanceHalvesHalfwayAndSilencesAtTheMaximum) {
    struct Row {
        float z;
        const char* name;
    };
    int near = 0;
    const Row rows[] = {{-100.0f, "100 in front"}, {-550.0f, "550"}, {-1000.0f, "1000"}, {-1500.0f, "1500"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundOpenAL* sound = dcSource(1.0f, row.z);
        const int level = settledLevel();
        if (row.z == -100.0f) {
            near = level;
            EXPECT_GT(near, 9000);
        } else if (row.z == -550.0f) {
            EXPECT_NEAR(level, near / 2.0, 1.0);
        } else {
            EXPECT_EQ(level, 0);
        }
        sound->stop();
        loop.engine->updateSources(false);
    }
}

TEST_F(LoopbackRenderTest, StreamPlaysItsChunksInOrderAndReportsProcessedBuffers) {
    LoaderScope loader;
    loader->framesPerChunk = 1024;
    SoundDataOpenAL* music = loop.stream("music.ogg");
    SoundOpenAL* sound = LoopbackEngine::instance(music, true);
    sound->prefillStream();
    sound->play();
    const std::vector<int16_t> mix = loop.render(2064);
    EXPECT_EQ(sourceInt(sound, AL_BUFFERS_PROCESSED), 2);
    // Chunk i holds 100 × (i + 1); the mix carries the same steps.
    const double scale = static_cast<double>(mix[2 * 512]) / NumberedChunkLoader::sampleOf(0);
    EXPECT_NEAR(mix[2 * (1024 + 512)], NumberedChunkLoader::sampleOf(1) * scale, 1.0);

    sound->requestStreamRefill();
    EXPECT_EQ(music->refillRequest, 2);
    EXPECT_EQ(sound->entry()->queuedCount, 2);
    EXPECT_EQ(sourceInt(sound, AL_BUFFERS_QUEUED), 2);
}

TEST_F(LoopbackRenderTest, QueuedBufferIsDeletedOnlyOnceUnqueued) {
    LoaderScope loader;
    SoundDataOpenAL* music = loop.stream("music.ogg");
    SoundOpenAL* sound = LoopbackEngine::instance(music, true);
    sound->prefillStream();
    const uint32_t buffer = music->streamBuffers[0];
    const ALuint name = buffer;
    al().alGetError();
    al().alDeleteBuffers(1, &name);
    EXPECT_EQ(al().alGetError(), AL_INVALID_OPERATION);

    loop.engine->scheduleBufferDelete(buffer);
    for (int pass = 0; pass < 16; ++pass) loop.engine->processBufferDeletes(false);
    EXPECT_TRUE(al().alIsBuffer(buffer));
    EXPECT_EQ(loop.engine->pendingBufferDeletes().count(buffer), 1u);

    sound->stop();
    loop.engine->processBufferDeletes(false);
    EXPECT_FALSE(al().alIsBuffer(buffer));
    EXPECT_TRUE(loop.engine->pendingBufferDeletes().empty());
    music->streamBuffers[0] = 0;  // gone already
}

// The mix written as a 16-bit stereo WAV and read back by the engine's reader.
TEST_F(LoopbackRenderTest, MixSurvivesAWavFile) {
    dcSource(0.5f);
    loop.render(2048);
    const std::vector<int16_t> mix = loop.render(1024);

    const auto dir = std::filesystem::temp_directory_path() / ("keld_mix_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "mix.wav";
    {
        const uint32_t dataBytes = static_cast<uint32_t>(mix.size() * 2);
        auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        std::ofstream out(path, std::ios::binary);
        out.write("RIFF", 4);
        u32(out, 36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(out, 16);
        u16(out, 1);
        u16(out, 2);
        u32(out, kRenderRate);
        u32(out, kRenderRate * 4);
        u16(out, 4);
        u16(out, 16);
        out.write("data", 4);
        u32(out, dataBytes);
        out.write(reinterpret_cast<const char*>(mix.data()), dataBytes);
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);

    PcmChunk chunk;
    int32_t size = 0, format = 0, rate = 0;
    float duration = 0;
    ASSERT_TRUE(parseWav(bytes.data(), bytes.size(), chunk, size, format, rate, duration));
    EXPECT_EQ(format, kSoundStereo16);
    EXPECT_EQ(rate, kRenderRate);
    ASSERT_EQ(size, static_cast<int32_t>(mix.size() * 2));
    const auto* samples = reinterpret_cast<const int16_t*>(chunk.data);
    int lowest = 32767, highest = -32768;
    for (size_t i = 0; i < mix.size(); ++i) {
        lowest = std::min<int>(lowest, samples[i]);
        highest = std::max<int>(highest, samples[i]);
    }
    // A settled DC mix: both channels at the gain-0.5 level, nothing else.
    EXPECT_GE(lowest, samples[0] - 1);
    EXPECT_LE(highest, samples[0] + 1);
    EXPECT_GT(lowest, 4000);
}

}  // namespace
}  // namespace keld::test
