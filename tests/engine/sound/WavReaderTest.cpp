// The WAV reader: the chunk walk, the format codes and durations, and every
// file that must fail without allocating.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "WavBuilder.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/WavReader.h"

namespace keld {
namespace {

using test::countingBytes;
using test::formatChunk;
using test::le16;
using test::le32;
using test::paddedChunk;
using test::riffWave;
using test::wavChunk;
using test::wavFile;

struct Parsed {
    bool ok = false;
    bool hasData = false;
    std::string samples;
    int32_t size = -1, format = -1, rate = -1;
    float duration = -1.0f;
};

Parsed parse(const std::string& file) {
    Parsed p;
    PcmChunk chunk;
    p.ok = parseWav(reinterpret_cast<const uint8_t*>(file.data()), file.size(), chunk, p.size, p.format, p.rate,
                    p.duration);
    p.hasData = chunk.data != nullptr;
    if (chunk.data) {
        EXPECT_TRUE(chunk.owned);
        EXPECT_EQ(chunk.size, p.size);
        p.samples.assign(reinterpret_cast<const char*>(chunk.data), size_t(chunk.size));
    }
    return p;
}

const std::string kSamples = countingBytes(64);
const std::string kData = wavChunk("data", kSamples);
const std::string kFmt = formatChunk(2, 8000, 16);

TEST(WavReader, WalksOtherChunksByTheirSizesWithinFiveTags) {
    const std::string list = wavChunk("LIST", "INFOIART" + le32(3) + "ab");
    const std::string fact = wavChunk("fact", le32(16));
    const std::string junk = paddedChunk("junk", "xyz");
    const std::string oddList = paddedChunk("LIST", "INFOINAM" + le32(3) + std::string("ab\0", 3));
    const struct {
        const char* name;
        std::string file;
        bool loads;
    } rows[] = {
        {"LIST and fact before fmt", riffWave(list + fact + kFmt + kData), true},
        {"fmt as the fifth chunk", riffWave(list + fact + junk + junk + kFmt + kData), true},
        {"fmt as the sixth chunk", riffWave(list + fact + junk + junk + junk + kFmt + kData), false},
        {"18-byte format chunk", riffWave(formatChunk(2, 8000, 16, 1, 2) + kData), true},
        {"chunks between fmt and data", riffWave(kFmt + fact + list + kData), true},
        {"data as the sixth chunk after fmt", riffWave(kFmt + fact + fact + fact + fact + fact + kData), false},
        {"no data chunk", riffWave(kFmt + fact), false},
        // An odd-sized chunk is followed by a pad byte; a file without it
        // is no RIFF file.
        {"odd-sized LIST before fmt", riffWave(oddList + kFmt + kData), true},
        {"odd-sized LIST before data", riffWave(kFmt + oddList + kData), true},
        {"odd-sized chunks before fmt and data", riffWave(junk + kFmt + oddList + kData), true},
        {"17-byte format chunk", riffWave(paddedChunk("fmt ", kFmt.substr(8) + "x") + kData), true},
        {"odd-sized chunk without its pad byte", riffWave(wavChunk("junk", "xyz") + kFmt + kData), false},
    };
    for (const auto& row : rows) {
        const Parsed p = parse(row.file);
        EXPECT_EQ(p.ok, row.loads) << row.name;
        EXPECT_EQ(p.hasData, row.loads) << row.name;
        if (row.loads) {
            EXPECT_EQ(p.samples, kSamples) << row.name;
        }
    }
}

TEST(WavReader, MapsDepthAndChannelsToFormatCodesAndDuration) {
    const struct {
        const char* name;
        int16_t channels, bits;
        int32_t rate, bytes, format;
        float duration;
    } rows[] = {
        {"16-bit stereo, 4 x rate bytes", 2, 16, 22050, 4 * 22050, kSoundStereo16, 1.0f},
        {"8-bit mono", 1, 8, 8000, 4000, kSoundMono8, 0.5f},
        {"8-bit stereo", 2, 8, 8000, 4000, kSoundStereo8, 0.25f},
        {"16-bit mono", 1, 16, 11000, 11000, kSoundMono16, 0.5f},
    };
    for (const auto& row : rows) {
        const std::string samples = countingBytes(size_t(row.bytes));
        const Parsed p = parse(wavFile(row.channels, row.rate, row.bits, samples));
        ASSERT_TRUE(p.ok) << row.name;
        EXPECT_EQ(p.format, row.format) << row.name;
        EXPECT_EQ(p.size, row.bytes) << row.name;
        EXPECT_EQ(p.rate, row.rate) << row.name;
        EXPECT_EQ(p.duration, row.duration) << row.name;
        EXPECT_TRUE(p.samples == samples) << row.name;
    }
}

TEST(WavReader, CutsDataToWholeFrames) {
    const Parsed p = parse(wavFile(2, 8000, 16, countingBytes(11)));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.size, 8);
    EXPECT_EQ(p.samples, countingBytes(8));
    EXPECT_EQ(p.duration, 2.0f / 8000.0f);
}

TEST(WavReader, RefusesFilesThatWouldPlayWrongOrReadOutside) {
    const std::string valid = riffWave(kFmt + kData);
    const size_t dataBodyAt = valid.size() - kSamples.size();
    const struct {
        const char* name;
        std::string file;
    } rows[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + valid.substr(4)},
        {"not WAVE", valid.substr(0, 8) + "AVI " + valid.substr(12)},
        {"audio format 3", riffWave(formatChunk(2, 8000, 16, 3) + kData)},
        {"data beyond the file", riffWave(kFmt + wavChunk("data", kSamples, 65))},
        {"data size 0x7fffffff", riffWave(kFmt + wavChunk("data", kSamples, 0x7fffffff))},
        {"data size -8", riffWave(kFmt + wavChunk("data", kSamples, -8))},
        {"skipped chunk of size -8", riffWave(wavChunk("LIST", "", -8) + kFmt + kData)},
        {"skipped chunk beyond the file", riffWave(wavChunk("LIST", "abcd", 1000) + kFmt + kData)},
        {"format chunk of 14 bytes", riffWave(wavChunk("fmt ", formatChunk(2, 8000, 16).substr(8, 14)) + kData)},
        {"format chunk size -2", riffWave("fmt " + le32(-2) + formatChunk(2, 8000, 16).substr(8) + kData)},
        {"format chunk longer than the file", riffWave("fmt " + le32(4000) + formatChunk(2, 8000, 16).substr(8))},
        {"rate 0", riffWave(formatChunk(2, 0, 16) + kData)},
        {"rate -1", riffWave(formatChunk(2, -1, 16) + kData)},
        {"0 channels", riffWave(formatChunk(0, 8000, 16) + kData)},
        {"3 channels", riffWave(formatChunk(3, 8000, 16) + kData)},
        {"0 bits", riffWave(formatChunk(2, 8000, 0) + kData)},
        {"24-bit", riffWave(formatChunk(2, 8000, 24) + kData)},
        {"32-bit", riffWave(formatChunk(2, 8000, 32) + kData)},
        {"no whole frame", riffWave(kFmt + wavChunk("data", "abc"))},
        {"empty data", riffWave(kFmt + wavChunk("data", ""))},
        {"cut inside the data size", valid.substr(0, dataBodyAt - 2)},
    };
    for (const auto& row : rows) {
        const Parsed p = parse(row.file);
        EXPECT_FALSE(p.ok) << row.name;
        EXPECT_FALSE(p.hasData) << row.name;
    }
    // A file cut anywhere inside its headers fails.
    for (size_t cut = 0; cut < dataBodyAt; ++cut) {
        const Parsed p = parse(valid.substr(0, cut));
        EXPECT_FALSE(p.hasData) << "cut at " << cut;
    }
}

class WavLoad : public test::FileStateTest {
protected:
    test::TempFolder bundle;
};

TEST_F(WavLoad, LoadsWavNamesFromTheBundleOnly) {
    const std::string file = wavFile(1, 8000, 16, kSamples);
    for (const char* name : {"a.WAV", "a.wav", "a.wave", "a", "sounds/b.wav"}) bundle.write(name, file);
    File::setResourceRoot(bundle.dir());
    const struct {
        const char* name;
        bool loads;
    } rows[] = {
        {"a.WAV", true}, {"sounds/b.wav", true}, {"a.wave", false}, {"a", false}, {"missing.wav", false},
    };
    for (const auto& row : rows) {
        PcmChunk chunk;
        int32_t size = 0, format = -1, rate = 0;
        float duration = 0.0f;
        ISoundLoader::defaultLoader()->load(chunk, row.name, size, format, rate, duration);
        EXPECT_EQ(chunk.data != nullptr, row.loads) << row.name;
        if (row.loads) {
            EXPECT_EQ(size, int32_t(kSamples.size())) << row.name;
            EXPECT_EQ(format, kSoundMono16) << row.name;
            EXPECT_EQ(rate, 8000) << row.name;
            EXPECT_EQ(0, std::memcmp(chunk.data, kSamples.data(), kSamples.size())) << row.name;
        }
    }
}

}  // namespace
}  // namespace keld
