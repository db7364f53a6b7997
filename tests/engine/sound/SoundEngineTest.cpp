// The OpenAL engine on a loopback device: start-up, the source pool, the
// housekeeping, deferred buffer deletion, suspension, the listener, shutdown.
#include <gtest/gtest.h>

#include <algorithm>

#include "SoundTestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "support/LogCapture.h"

namespace keld::test {
namespace {

std::vector<int16_t> dc(int frames, int16_t value = 16000) { return std::vector<int16_t>(static_cast<size_t>(frames), value); }

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override { setFrameRate(64.0f); }
    void TearDown() override { resetFrameClock(); }
    LoopbackEngine loop;
};

TEST_F(SoundEngineTest, StartUpPlacesTheListenerAndMakesTwentyNineSources) {
    ASSERT_TRUE(loop.engine->isStarted());
    ALfloat x = 1, y = 1, z = 1;
    al().alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    ALfloat orientation[6] = {};
    al().alGetListenerfv(AL_ORIENTATION, orientation);
    const ALfloat expected[6] = {0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(orientation[i], expected[i]) << i;
    EXPECT_EQ(al().alGetInteger(AL_DISTANCE_MODEL), AL_LINEAR_DISTANCE_CLAMPED);

    const auto& pool = soundSources();
    ASSERT_EQ(pool.size(), 29u);
    for (int i = 0; i < 29; ++i) {
        EXPECT_TRUE(al().alIsSource(pool[i].source)) << i;
        EXPECT_EQ(pool[i].reservedForStreams, i < 2) << i;
    }
}

TEST(SoundEngineDevice, OpenerThatNeverSucceedsTurnsSoundOffAfterTenAttempts) {
    static int attempts = 0;
    attempts = 0;
    setSoundDeviceOpener([] {
        ++attempts;
        return SoundDevice{};
    });
    LogCapture log;
    {
        SoundEngineOpenAL engine;
        EXPECT_FALSE(engine.start());
        EXPECT_EQ(attempts, 10);
        EXPECT_FALSE(engine.isStarted());
        EXPECT_EQ(engine.createSoundData("a.wav", false), nullptr);
        engine.updateSources(false);  // does nothing
        engine.setListenerPosition(1, 2, 3);
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{"no sound device: sound is off"});
    setSoundDeviceOpener(nullptr);
}

TEST(SoundEngineDevice, OpenerThatFailsTwiceStartsOnTheThirdAttempt) {
    static int attempts = 0;
    attempts = 0;
    setSoundDeviceOpener([] {
        return ++attempts <= 2 ? SoundDevice{} : openLoopbackDevice(LoopbackFormat{});
    });
    LogCapture log;
    {
        SoundEngineOpenAL engine;
        EXPECT_TRUE(engine.start());
        EXPECT_EQ(attempts, 3);
    }
    EXPECT_TRUE(log.lines().empty());
    setSoundDeviceOpener(nullptr);
}

TEST(SoundEngineDevice, DefaultDeviceStartsOnApplicationCreatedAndStopsTheStreamThreadAtShutdown) {
    // ALSOFT_DRIVERS=null: the default device is OpenAL Soft's silent one.
    auto* engine = new SoundEngineOpenAL();
    EXPECT_FALSE(engine->isStarted());
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_CREATED);
    ASSERT_TRUE(engine->isStarted());
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_CREATED);  // the listener removed itself
    delete engine;  // joins the thread without waiting out its pause
    EXPECT_EQ(al().alcGetCurrentContext(), nullptr);
}

TEST(SoundEngineDevice, InstalledOnInitializeInterfacesAndRemovedOnApplicationDestroying) {
    GlobalEvents::dispatchEvent(GlobalEvents::INITIALIZE_INTERFACES);
    auto* engine = dynamic_cast<SoundEngineOpenAL*>(ISoundEngine::current());
    ASSERT_NE(engine, nullptr);
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_CREATED);
    EXPECT_TRUE(engine->isStarted());
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
    EXPECT_FALSE(ISoundEngine::isRealEngineInstalled());
    EXPECT_EQ(soundSources()[2].source, 0u);
}

TEST_F(SoundEngineTest, PoolHoldsTwentySevenPlainSoundsAndTwoStreams) {
    SoundDataOpenAL* data = loop.plain("loop.wav", dc(4410));
    std::vector<SoundOpenAL*> playing;
    for (int i = 0; i < 27; ++i) {
        SoundOpenAL* sound = LoopbackEngine::instance(data);
        ASSERT_NE(sound, nullptr) << i;
        sound->setLooping(true);
        sound->play();
        playing.push_back(sound);
    }
    EXPECT_EQ(LoopbackEngine::instance(data), nullptr);
    loop.render(8192);
    loop.engine->updateSources(false);
    EXPECT_EQ(data->instances.size(), 27u);
    for (SoundOpenAL* sound : playing) {
        EXPECT_TRUE(sound->isPlaying());
        const auto index = sound->entry() - soundSources().data();
        EXPECT_GE(index, 2);  // never a stream entry
    }

    SoundDataOpenAL* music = loop.stream("music.ogg");
    EXPECT_NE(LoopbackEngine::instance(music, true), nullptr);
    EXPECT_NE(LoopbackEngine::instance(music, true), nullptr);
    EXPECT_EQ(LoopbackEngine::instance(music, true), nullptr);
}

TEST_F(SoundEngineTest, EntryWithoutSourceIsNeverHandedOut) {
    SoundDataOpenAL* data = loop.plain("a.wav", dc(64));
    auto& pool = soundSources();
    const uint32_t kept = pool[2].source;
    pool[2].source = 0;
    SoundOpenAL* sound = LoopbackEngine::instance(data);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->entry(), &pool[3]);
    pool[2].source = kept;
}

// A short sound played to its end, then one housekeeping pass.
TEST_F(SoundEngineTest, FinishedInstancesGoUnlessPausedOrKeptAlive) {
    struct Row {
        const char* name;
        bool pause;
        bool keepAlive;
        bool stays;
    };
    const Row rows[] = {
        {"finished", false, false, false},
        {"paused", true, false, true},
        {"kept alive", false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoundDataOpenAL* data = loop.plain(row.name, dc(256), true);
        SoundOpenAL* sound = LoopbackEngine::instance(data);
        sound->play();
        if (row.pause) sound->pause();
        if (row.keepAlive) Sound::keepAlive(sound);
        loop.render(4096);
        loop.engine->updateSources(false);
        ASSERT_EQ(data->instances.size(), row.stays ? 1u : 0u);
        if (row.keepAlive) {
            EXPECT_FALSE(sound->isPlaying());
            Sound::allowAutoFree(sound);
            loop.engine->updateSources(false);
            EXPECT_TRUE(data->instances.empty());
        }
    }
}

TEST_F(SoundEngineTest, DataWithoutKeepLoadedGoesWithItsLastInstance) {
    SoundDataOpenAL* data = loop.plain("once.wav", dc(256));
    LoopbackEngine::instance(data)->play();
    SoundManager::pausedSounds.push_back(data->instances[0]);
    loop.render(4096);
    loop.engine->updateSources(false);
    EXPECT_EQ(loop.engine->sounds.count("once.wav"), 0u);
    EXPECT_TRUE(SoundManager::pausedSounds.empty());
}

TEST_F(SoundEngineTest, FinishedStreamBuffersAreDeletedOnTheSixteenthPass) {
    LoaderScope loader;
    loader->chunkCount = 4;
    loader->framesPerChunk = 256;
    SoundDataOpenAL* data = loop.stream("music.ogg");
    SoundOpenAL* sound = LoopbackEngine::instance(data, true);
    sound->prefillStream();
    sound->play();
    uint32_t buffers[4];
    std::copy(std::begin(data->streamBuffers), std::end(data->streamBuffers), buffers);
    loop.render(4096);

    loop.engine->updateSources(false);  // ends the stream: instance, data, schedule
    EXPECT_EQ(loop.engine->sounds.count("music.ogg"), 0u);
    EXPECT_EQ(loop.engine->pendingBufferDeletes().size(), 4u);
    for (int pass = 2; pass <= 15; ++pass) loop.engine->updateSources(false);
    for (uint32_t buffer : buffers) EXPECT_TRUE(al().alIsBuffer(buffer));
    loop.engine->updateSources(false);  // the 16th
    for (uint32_t buffer : buffers) EXPECT_FALSE(al().alIsBuffer(buffer));
    EXPECT_TRUE(loop.engine->pendingBufferDeletes().empty());
}

TEST_F(SoundEngineTest, ScheduledBufferWaitsAQuarterSecondAndAgainOnlyAFiftieth) {
    ALuint buffer = 0;
    al().alGenBuffers(1, &buffer);
    loop.engine->scheduleBufferDelete(buffer);
    EXPECT_FLOAT_EQ(loop.engine->pendingBufferDeletes().at(buffer), 0.25f);
    loop.engine->scheduleBufferDelete(buffer);
    EXPECT_FLOAT_EQ(loop.engine->pendingBufferDeletes().at(buffer), 0.02f);
    loop.engine->processBufferDeletes(false);  // 0.02 - 1/64 > 0
    EXPECT_TRUE(al().alIsBuffer(buffer));
    loop.engine->processBufferDeletes(false);
    EXPECT_FALSE(al().alIsBuffer(buffer));
}

TEST_F(SoundEngineTest, AttachedBufferIsRetriedTwentyTimesThenStaysPendingUntilFree) {
    SoundDataOpenAL* data = loop.plain("held.wav", dc(64), true);
    SoundOpenAL* sound = LoopbackEngine::instance(data);
    const uint32_t buffer = data->buffer;
    loop.engine->scheduleBufferDelete(buffer);
    {
        AlCallRecorder recorder;
        loop.engine->processBufferDeletes(true);
        EXPECT_EQ(AlCallRecorder::deleteBuffers, 21);  // the attempt and 20 retries
    }
    EXPECT_TRUE(al().alIsBuffer(buffer));
    ASSERT_EQ(loop.engine->pendingBufferDeletes().count(buffer), 1u);

    data->instances.clear();
    delete sound;  // detaches the buffer
    data->buffer = 0;
    loop.engine->processBufferDeletes(true);
    EXPECT_FALSE(al().alIsBuffer(buffer));
}

TEST_F(SoundEngineTest, SuspendedHousekeepingDeletesNothingAndCountsNothingDown) {
    SoundDataOpenAL* data = loop.plain("a.wav", dc(64));
    LoopbackEngine::instance(data)->play();
    ALuint buffer = 0;
    al().alGenBuffers(1, &buffer);
    loop.engine->scheduleBufferDelete(buffer);
    loop.render(2048);

    loop.engine->suspendContext();
    EXPECT_EQ(SoundManager::suspendCount.load(), 1);
    EXPECT_EQ(al().alcGetCurrentContext(), nullptr);
    loop.engine->updateSources(false);
    ASSERT_EQ(loop.engine->sounds.count("a.wav"), 1u);
    EXPECT_EQ(data->instances.size(), 1u);
    EXPECT_FLOAT_EQ(loop.engine->pendingBufferDeletes().at(buffer), 0.25f);

    loop.engine->resumeContext();  // no context was current: counts down
    EXPECT_EQ(SoundManager::suspendCount.load(), 0);
    EXPECT_EQ(al().alcGetCurrentContext(), loop.engine->context());

    SoundManager::suspendCount = 2;
    loop.engine->resumeContext();  // a context is current: the count stays
    EXPECT_EQ(SoundManager::suspendCount.load(), 2);
    SoundManager::suspendCount = 0;
    loop.engine->updateSources(false);
    EXPECT_EQ(loop.engine->sounds.count("a.wav"), 0u);
}

// The count of suspensions outlives the engine: one destroyed while its
// context is suspended ends that suspension (an engine started later would
// otherwise stay silent), and leaves a pause that is not its own.
TEST_F(SoundEngineTest, AnEngineDestroyedWhileSuspendedEndsItsSuspensionOnly) {
    struct Row {
        const char* name;
        bool suspended;
        int32_t otherPauses;
        int32_t countAfter;
    };
    for (const Row& row : {Row{"suspended", true, 0, 0}, Row{"suspended and paused", true, 1, 1},
                           Row{"playing", false, 0, 0}, Row{"paused", false, 1, 1}}) {
        SCOPED_TRACE(row.name);
        LoopbackEngine other;
        ASSERT_TRUE(other.engine->isStarted());
        SoundManager::suspendCount += row.otherPauses;
        if (row.suspended) other.engine->suspendContext();
        other.engine.reset();
        EXPECT_EQ(SoundManager::suspendCount.load(), row.countAfter);
        SoundManager::suspendCount = 0;
    }
}

TEST_F(SoundEngineTest, NonPositionalInstancesFollowTheListener) {
    SoundDataOpenAL* data = loop.plain("a.wav", dc(64), true);
    SoundOpenAL* atListener = LoopbackEngine::instance(data);
    atListener->nonPositional = true;
    SoundOpenAL* placed = LoopbackEngine::instance(data);
    placed->setPosition(true, 0, 0, -7);

    loop.engine->setListenerPosition(5, 0, 0);
    ALfloat x = 0, y = 0, z = 0;
    al().alGetSource3f(atListener->entry()->source, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 5.0f);
    al().alGetSource3f(placed->entry()->source, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, -7.0f);
    al().alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(loop.engine->listenerPosition[0], 5.0f);
}

TEST_F(SoundEngineTest, ShutdownDeletesDataInstancesFirstAndFreesThePool) {
    SoundDataOpenAL* data = loop.plain("kept.wav", dc(4410), true);
    LoopbackEngine::instance(data)->play();
    SoundDataOpenAL* music = loop.stream("music.ogg");
    LoopbackEngine::instance(music, true);
    {
        LogCapture log;
        loop.engine.reset();
        EXPECT_TRUE(log.lines().empty());
    }
    for (const SoundSource& entry : soundSources()) {
        EXPECT_EQ(entry.owner, nullptr);
        EXPECT_FALSE(entry.inUse);
        EXPECT_EQ(entry.source, 0u);
    }
    EXPECT_TRUE(soundSources()[0].reservedForStreams);
    EXPECT_FALSE(soundSources()[2].reservedForStreams);
}

TEST(SoundEngineRestart, StartShutDownAndStartAgainPlays) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        LoopbackEngine loop;
        SoundDataOpenAL* data = loop.plain("a.wav", dc(8192));
        SoundOpenAL* sound = LoopbackEngine::instance(data);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(al().alIsSource(sound->entry()->source));
        sound->play();
        const std::vector<int16_t> mix = loop.render(2048);
        EXPECT_NEAR(mix[2000], 9530, 1);
    }
}

}  // namespace
}  // namespace keld::test
