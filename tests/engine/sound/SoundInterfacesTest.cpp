// The sound service bases: installation of the loader and the engine, the
// defaults, the fades, kept-alive marks and the decoded-chunk store.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "WavBuilder.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/ISoundData.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace keld {
namespace {

struct CountingLoader : ISoundLoader {
    explicit CountingLoader(int& deaths) : deaths(deaths) {}
    ~CountingLoader() override { ++deaths; }
    int& deaths;
};

struct CountingEngine : ISoundEngine {
    explicit CountingEngine(int& deaths) : deaths(deaths) {}
    ~CountingEngine() override { ++deaths; }
    int& deaths;
};

class SoundServices : public ::testing::Test {
protected:
    void TearDown() override {
        resetSoundLoader();
        resetSoundEngine();
    }
};

TEST_F(SoundServices, InstallingReplacesAndDeletesOnlyWhatWasInstalled) {
    int firstDeaths = 0, secondDeaths = 0;
    auto* first = new CountingLoader(firstDeaths);
    auto* second = new CountingLoader(secondDeaths);
    EXPECT_EQ(ISoundLoader::current(), ISoundLoader::defaultLoader());

    setSoundLoader(first);
    EXPECT_EQ(ISoundLoader::current(), first);
    setSoundLoader(first);  // again: stays, not deleted
    EXPECT_EQ(firstDeaths, 0);
    EXPECT_EQ(ISoundLoader::current(), first);

    setSoundLoader(second);
    EXPECT_EQ(firstDeaths, 1);
    EXPECT_EQ(ISoundLoader::current(), second);

    setSoundLoader(ISoundLoader::defaultLoader());
    EXPECT_EQ(secondDeaths, 1);
    EXPECT_EQ(ISoundLoader::current(), ISoundLoader::defaultLoader());
    setSoundLoader(ISoundLoader::defaultLoader());  // the default is never deleted
    resetSoundLoader();
    EXPECT_EQ(ISoundLoader::current(), ISoundLoader::defaultLoader());
}

TEST_F(SoundServices, EngineInstallsLikeTheLoaderAndAnswersWhetherItIsReal) {
    int deaths = 0;
    auto* engine = new CountingEngine(deaths);
    EXPECT_FALSE(ISoundEngine::isRealEngineInstalled());
    setSoundEngine(engine);
    EXPECT_EQ(ISoundEngine::current(), engine);
    EXPECT_TRUE(ISoundEngine::isRealEngineInstalled());
    GlobalEvents::dispatchEvent(GlobalEvents::TEST_INTERFACES);
    EXPECT_EQ(ISoundEngine::current(), engine);
    setSoundEngine(ISoundEngine::defaultEngine());
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(ISoundEngine::isRealEngineInstalled());
    GlobalEvents::dispatchEvent(GlobalEvents::TEST_INTERFACES);
    EXPECT_EQ(ISoundEngine::current(), ISoundEngine::defaultEngine());
}

class DefaultsOnly : public test::FileStateTest {
protected:
    test::TempFolder bundle;
};

TEST_F(DefaultsOnly, MakeNoDataButStillReadWav) {
    ISoundEngine* engine = ISoundEngine::current();
    EXPECT_EQ(engine, ISoundEngine::defaultEngine());
    EXPECT_EQ(engine->createSoundData("a.wav", false), nullptr);
    EXPECT_EQ(engine->createSoundData("music.ogg", true), nullptr);
    EXPECT_TRUE(engine->sounds.empty());

    bundle.write("a.wav", test::wavFile(2, 8000, 16, test::countingBytes(32000)));
    File::setResourceRoot(bundle.dir());
    PcmChunk chunk;
    int32_t size = 0, format = -1, rate = 0;
    float duration = 0.0f;
    ISoundLoader::current()->load(chunk, "a.wav", size, format, rate, duration);
    ASSERT_NE(chunk.data, nullptr);
    EXPECT_EQ(format, kSoundStereo16);
    EXPECT_EQ(duration, 1.0f);
}

// An instance with a gain of its own, as the back end keeps one.
struct GainSound : Sound {
    using Sound::Sound;
    void setGain(float g) override {
        gain = g;
        ++gainCalls;
    }
    float getGain() override { return gain; }
    float gain = 1.0f;
    int gainCalls = 0;
};

class SoundInstance : public ::testing::Test {
protected:
    void TearDown() override { resetFrameClock(); }
};

TEST_F(SoundInstance, WithoutDataLastsOneSecondAndIsNoStream) {
    Sound sound;
    EXPECT_EQ(sound.getDuration(), 1.0f);
    EXPECT_FALSE(sound.isStream());
    EXPECT_EQ(sound.volumeGroup, -1);

    ISoundData stream("music", true);
    stream.duration = 42.5f;
    Sound playing(&stream);
    EXPECT_TRUE(playing.isStream());
    EXPECT_EQ(playing.getDuration(), 42.5f);
}

TEST_F(SoundInstance, FadesStepByTheTargetFrameRate) {
    const struct {
        const char* name;
        float fps;  // < 0: never set (30)
        bool in;
        float seconds, gain;
        float step, target;
    } rows[] = {
        {"in over 0.25 s at 64 fps", 64.0f, true, 0.25f, 1.0f, 1.0f / 16.0f, 1.0f},
        {"in to half gain", 64.0f, true, 0.25f, 0.5f, 1.0f / 16.0f, 0.5f},
        {"in before any rate is set", -1.0f, true, 1.0f, 1.0f, 1.0f / 30.0f, 1.0f},
        {"in while unpaced", 0.0f, true, 1.0f, 1.0f, 1.0f / 60.0f, 1.0f},
        {"out over 0.5 s at 64 fps", 64.0f, false, 0.5f, 1.0f, -1.0f / 32.0f, 0.0f},
        {"out at gain 0", 64.0f, false, 0.5f, 0.0f, 0.0f, 0.0f},
        {"out while unpaced", 0.0f, false, 0.5f, 0.6f, -0.02f, 0.0f},
        // No time to fade: one update lands on the target.
        {"in over 0 s", 64.0f, true, 0.0f, 0.75f, 0.75f, 0.75f},
        {"in over -1 s", 60.0f, true, -1.0f, 0.75f, 0.75f, 0.75f},
        {"out over 0 s", 64.0f, false, 0.0f, 0.4f, -1.0f, 0.0f},
        {"out over 0 s while unpaced", 0.0f, false, 0.0f, 0.4f, -1.0f, 0.0f},
    };
    for (const auto& row : rows) {
        resetFrameClock();
        if (row.fps >= 0.0f) setFrameRate(row.fps);
        GainSound sound;
        sound.gain = row.gain;
        if (row.in)
            sound.fadeIn(row.seconds);
        else
            sound.fadeOut(row.seconds);
        EXPECT_EQ(sound.fadeState, row.in ? Sound::kFadingIn : Sound::kFadingOut) << row.name;
        EXPECT_FLOAT_EQ(sound.fadeStep, row.step) << row.name;
        EXPECT_EQ(sound.fadeTarget, row.target) << row.name;
        EXPECT_EQ(sound.gainCalls, 0) << row.name;
    }
}

TEST_F(SoundInstance, CancelledFadeEndsAtItsTarget) {
    setFrameRate(64.0f);
    GainSound sound;
    sound.gain = 0.8f;
    sound.fadeIn(1.0f);
    sound.gain = 0.1f;  // part way
    sound.cancelFade();
    EXPECT_EQ(sound.fadeState, Sound::kNoFade);
    EXPECT_EQ(sound.fadeStep, 0.0f);
    EXPECT_EQ(sound.gain, 0.8f);
}

TEST_F(SoundInstance, KeptAliveMarksAndTheLoopingFlag) {
    Sound sound;
    EXPECT_EQ(Sound::keepAlive(&sound), &sound);
    EXPECT_TRUE(sound.keptAlive);
    EXPECT_EQ(Sound::allowAutoFree(&sound), &sound);
    EXPECT_FALSE(sound.keptAlive);
    EXPECT_EQ(Sound::keepAlive(nullptr), nullptr);
    EXPECT_EQ(Sound::allowAutoFree(nullptr), nullptr);
    sound.setLooping(true);
    EXPECT_TRUE(sound.looping);
}

TEST(SoundData, DecodedChunksMoveIntoEightSlots) {
    ISoundData data("music", true);
    for (int i = 0; i < ISoundData::kDecodedSlots; ++i) {
        PcmChunk chunk;
        chunk.adopt(static_cast<uint8_t*>(std::malloc(16)), 16);
        chunk.data[0] = uint8_t(i);
        uint8_t* const given = chunk.data;
        ASSERT_TRUE(data.addDecodedChunk(chunk, 16 + i, 22050, kSoundStereo16));
        EXPECT_FALSE(chunk.owned);
        EXPECT_EQ(data.decodedChunks[i].data, given);
        EXPECT_TRUE(data.decodedChunks[i].owned);
        EXPECT_EQ(data.decodedSizes[i], 16 + i);
    }
    EXPECT_EQ(data.decodedCount, 8);
    EXPECT_EQ(data.sampleRate, 22050);
    EXPECT_EQ(data.format, kSoundStereo16);

    // A ninth has no slot: it stays with the caller.
    PcmChunk ninth;
    ninth.adopt(static_cast<uint8_t*>(std::malloc(4)), 4);
    EXPECT_FALSE(data.addDecodedChunk(ninth, 4, 22050, kSoundStereo16));
    EXPECT_TRUE(ninth.owned);
    EXPECT_EQ(data.decodedCount, 8);

    // Once uploaded the slots are reused; what a slot still owns is freed.
    data.decodedCount = 0;
    PcmChunk again;
    again.adopt(static_cast<uint8_t*>(std::malloc(8)), 8);
    ASSERT_TRUE(data.addDecodedChunk(again, 8, 44100, kSoundMono16));
    EXPECT_EQ(data.decodedCount, 1);
    EXPECT_EQ(data.sampleRate, 44100);
}

TEST(SoundData, BaseOperations) {
    ISoundData plain("a.wav", false), stream("m.ogg", true);
    PcmChunk chunk;
    chunk.adopt(static_cast<uint8_t*>(std::malloc(4)), 4);
    plain.setData(chunk, 4, 8000, kSoundMono16, 2.5f);
    EXPECT_EQ(plain.duration, 2.5f);
    EXPECT_EQ(plain.loadedSize, 0);
    EXPECT_TRUE(chunk.owned);  // the base keeps nothing

    stream.requestRefill(3, true);
    EXPECT_EQ(stream.refillRequest, 3);
    EXPECT_TRUE(stream.refillLoop);

    SoundManager::soundVolume = 0.25f;
    SoundManager::musicVolume = 0.5f;
    EXPECT_EQ(plain.getVolume(), 0.25f);
    EXPECT_EQ(stream.getVolume(), 0.5f);
    SoundManager::soundVolume = 1.0f;
    SoundManager::musicVolume = 1.0f;

    struct Recording : Sound {
        Recording(std::vector<int>& log, int id) : log(log), id(id) {}
        void play() override { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    std::vector<int> log;
    Recording a(log, 1), b(log, 2), c(log, 3);
    plain.instances = {&b, &a, &c};
    plain.forEachInstance(&Sound::play);
    EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
    plain.instances.clear();
}

TEST(SoundSettings, StartValues) {
    EXPECT_TRUE(SoundManager::soundEnabled);
    EXPECT_TRUE(SoundManager::musicEnabled);
    EXPECT_EQ(SoundManager::defaultReferenceDistance, 100.0f);
    EXPECT_EQ(SoundManager::defaultMaxDistance, 1000.0f);
    EXPECT_EQ(SoundManager::suspendCount.load(), 0);
    EXPECT_EQ(SoundManager::currentVolumeGroup, -1);
}

}  // namespace
}  // namespace keld
