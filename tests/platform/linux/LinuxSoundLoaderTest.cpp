// The music loader: names it streams, chunks of the bundle's Ogg and WAV
// music, whole files, refused files, one stream per thread, installation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/WavBuilder.h"
#include "platform/linux/LinuxSoundLoader.h"
#include "platform/linux/MusicDecoder.h"

namespace keld::linux_platform {
namespace {

// The bundle's music: music_theme.wav is 100000 stereo frames, music_loop.ogg
// 8 s of stereo at 44.1 kHz.
constexpr int32_t kThemeFrames = 100000;
constexpr int32_t kLoopFrames = 8 * 44100;

struct Chunk {
    PcmChunk pcm;
    int32_t size = 0, format = -1, rate = 0;
};

class MusicLoader : public ::testing::Test {
protected:
    void SetUp() override { File::setResourceRoot(KELD_TEST_BUNDLE_DIR); }
    void TearDown() override {
        loader.closeStream();
        File::setResourceRoot("");
    }
    void read(Chunk& c, int32_t index) { loader.readChunk(c.pcm, c.size, c.format, c.rate, index); }
    LinuxSoundLoader loader;
};

TEST_F(MusicLoader, NamesMapToTheFilesTheyStream) {
    struct Row {
        const char* name;
        const char* file;  // empty: cannot stream
    };
    const Row rows[] = {
        {"music_loop.CAF", "music_loop.ogg"},  // any case; the Ogg first
        {"music_theme.caf", "music_theme.wav"},
        {"music_loop.ogg", "music_loop.ogg"},
        {"music_theme.WAV", "music_theme.WAV"},
        {"x.mp3", ""},
        {"music_loop", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LinuxSoundLoader::musicFileFor(row.name), row.file);
        EXPECT_EQ(loader.openStream(row.name), *row.file != '\0');
    }
    EXPECT_TRUE(loader.hasMusicFile("music_loop.caf"));
    EXPECT_TRUE(loader.hasMusicFile("music_theme.caf"));
    EXPECT_FALSE(loader.hasMusicFile("silence.caf"));
    EXPECT_FALSE(loader.isMusicBlocked());
}

TEST_F(MusicLoader, WavChunksCoverTheFileAndEndEmpty) {
    struct Row {
        int32_t index;
        int32_t bytes;  // 0: empty
    };
    const int32_t lastFrames = kThemeFrames - 3 * kMusicChunkFrames;  // 1696
    const Row rows[] = {{0, kMusicChunkFrames * 4}, {3, lastFrames * 4}, {4, 0}, {1000000, 0}, {-1, kThemeFrames * 4}};
    ASSERT_TRUE(loader.openStream("music_theme.caf"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        Chunk c;
        read(c, row.index);
        if (row.bytes == 0) {
            EXPECT_EQ(c.pcm.data, nullptr);
            continue;
        }
        ASSERT_NE(c.pcm.data, nullptr);
        EXPECT_EQ(c.size, row.bytes);
        EXPECT_EQ(c.pcm.size, row.bytes);
        EXPECT_EQ(c.format, kSoundStereo16);
        EXPECT_EQ(c.rate, 44100);
    }
    EXPECT_EQ(lastFrames * 4, 6784);
}

TEST_F(MusicLoader, OggChunksMatchTheWholeFileWhereverReadingStarts) {
    ASSERT_TRUE(loader.openStream("music_loop.caf"));
    Chunk whole;
    read(whole, -1);
    ASSERT_NE(whole.pcm.data, nullptr);
    EXPECT_EQ(whole.size, kLoopFrames * 4);
    EXPECT_EQ(whole.format, kSoundStereo16);
    // Out of order: each chunk is sought, then read on.
    for (int32_t index : {3, 0, 1, 2, 10, 11, 4, 2}) {
        SCOPED_TRACE(index);
        Chunk c;
        read(c, index);
        const int64_t offset = int64_t(index) * kMusicChunkFrames * 4;
        if (offset >= whole.size) {
            EXPECT_EQ(c.pcm.data, nullptr);
            continue;
        }
        ASSERT_NE(c.pcm.data, nullptr);
        const int64_t expected = std::min<int64_t>(kMusicChunkFrames * 4, whole.size - offset);
        ASSERT_EQ(c.size, expected);
        EXPECT_EQ(std::memcmp(c.pcm.data, whole.pcm.data + offset, size_t(c.size)), 0);
    }
    // In order, the chunks add up to the file: more than four of them.
    int64_t total = 0;
    int32_t chunks = 0;
    for (;; ++chunks) {
        Chunk c;
        read(c, chunks);
        if (!c.pcm.data) break;
        total += c.size;
    }
    EXPECT_EQ(total, whole.size);
    EXPECT_EQ(chunks, 11);
}

TEST_F(MusicLoader, MonoAndEightBitComeOutAsMono16) {
    ASSERT_TRUE(loader.openStream("tone_mono.caf"));
    Chunk mono;
    read(mono, 0);
    ASSERT_NE(mono.pcm.data, nullptr);
    EXPECT_EQ(mono.format, kSoundMono16);

    ASSERT_TRUE(loader.openStream("blip_8bit.wav"));
    Chunk blip;
    read(blip, 0);
    ASSERT_NE(blip.pcm.data, nullptr);
    EXPECT_EQ(blip.format, kSoundMono16);
    EXPECT_EQ(blip.rate, 22050);
    // Unsigned bytes around 128 become signed 16-bit samples.
    MusicDecoder decoder;
    const std::string samples = {char(0), char(128), char(255), char(1)};
    ASSERT_TRUE(decoder.open(std::vector<uint8_t>(0), MusicKind::Wav, "none") == false);
    const std::string file = test::wavFile(1, 8000, 8, samples);
    ASSERT_TRUE(decoder.open(std::vector<uint8_t>(file.begin(), file.end()), MusicKind::Wav, "eight"));
    Chunk c;
    decoder.readChunk(c.pcm, c.size, c.format, c.rate, 0);
    ASSERT_EQ(c.size, 8);
    int16_t out[4];
    std::memcpy(out, c.pcm.data, 8);
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 32512);
    EXPECT_EQ(out[3], -32512);
}

TEST(MusicDecoderFiles, BrokenOrWideFilesAreRefusedOrReadAsFarAsTheyGo) {
    struct Row {
        const char* name;
        std::string file;
        bool opens;
        int32_t bytes;  // of chunk 0
    };
    const std::string four = test::countingBytes(16);
    const Row rows[] = {
        {"six channels", test::wavFile(6, 44100, 16, test::countingBytes(120)), false, 0},
        {"24-bit", test::wavFile(2, 44100, 24, test::countingBytes(60)), false, 0},
        {"data past the end", test::riffWave(test::formatChunk(2, 44100, 16) + test::wavChunk("data", four, 4000)),
         true, 16},
        {"half a frame at the end", test::wavFile(2, 44100, 16, test::countingBytes(18)), true, 16},
        {"no data chunk", test::riffWave(test::formatChunk(1, 44100, 16)), false, 0},
        {"no format", test::riffWave(test::wavChunk("data", four)), false, 0},
        {"empty data", test::wavFile(1, 44100, 16, ""), true, 0},
        {"zero rate", test::wavFile(1, 0, 16, four), false, 0},
        // An odd-sized chunk is followed by a pad byte its size leaves out.
        {"odd-sized chunks before the format and the data",
         test::riffWave(test::paddedChunk("LIST", "INFOINAM" + test::le32(3) + std::string("ab\0", 3)) +
                        test::formatChunk(2, 44100, 16) + test::paddedChunk("junk", "xyz") +
                        test::wavChunk("data", four)),
         true, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MusicDecoder decoder;
        EXPECT_EQ(decoder.open(std::vector<uint8_t>(row.file.begin(), row.file.end()), MusicKind::Wav, row.name),
                  row.opens);
        Chunk c;
        decoder.readChunk(c.pcm, c.size, c.format, c.rate, 0);
        EXPECT_EQ(c.pcm.size, row.bytes);
        EXPECT_EQ(c.pcm.data != nullptr, row.bytes > 0);
    }
    // Not Ogg at all.
    MusicDecoder decoder;
    const std::string wav = test::wavFile(1, 44100, 16, four);
    EXPECT_FALSE(decoder.open(std::vector<uint8_t>(wav.begin(), wav.end()), MusicKind::Ogg, "wav as ogg"));
}

TEST_F(MusicLoader, EachThreadReadsItsOwnStream) {
    ASSERT_TRUE(loader.openStream("music_theme.wav"));
    Chunk other;
    std::thread thread([&] {
        Chunk none;
        read(none, 0);  // this thread has opened nothing
        EXPECT_EQ(none.pcm.data, nullptr);
        loader.openStream("tone_mono.wav");
        read(other, 0);
        loader.closeStream();
    });
    thread.join();
    EXPECT_EQ(other.format, kSoundMono16);
    Chunk mine;
    read(mine, 0);
    EXPECT_EQ(mine.format, kSoundStereo16);
    loader.closeStream();
    Chunk closed;
    read(closed, 0);
    EXPECT_EQ(closed.pcm.data, nullptr);
}

}  // namespace
}  // namespace keld::linux_platform
