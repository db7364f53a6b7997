// OpenAL sound data and instances: gains and pitch as sent through al(),
// looping, fades, stream uploads, stop and the synchronous prefill.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "engine/core/os/FrameClock.h"
#include "support/LogCapture.h"

namespace keld::test {
namespace {

class SoundInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { setFrameRate(64.0f); }
    void TearDown() override { resetFrameClock(); }

    SoundOpenAL* plainSound() {
        data = loop.plain("a.wav", std::vector<int16_t>(4410, 1000), true);
        return LoopbackEngine::instance(data);
    }

    // The chunks queued on the source, oldest first, told by their samples.
    static std::vector<int> queuedChunks(const SoundOpenAL* sound) {
        std::vector<int> chunks;
        const SoundSource& entry = *sound->entry();
        for (int i = 0; i < entry.queuedCount; ++i) {
            const ALuint buffer = entry.queuedBuffers[(entry.queueHead + i) % 4];
            chunks.push_back(AlCallRecorder::firstSample[buffer] / 100 - 1);
        }
        return chunks;
    }

    LoopbackEngine loop;
    SoundDataOpenAL* data = nullptr;
};

TEST_F(SoundInstanceTest, GainIsClampedAndScaledByTheSoundVolume) {
    SoundOpenAL* sound = plainSound();
    sound->setGain(1.5f);
    EXPECT_EQ(sound->getGain(), 1.0f);
    EXPECT_EQ(sourceFloat(sound, AL_GAIN), 1.0f);
    SoundManager::soundVolume = 0.5f;
    sound->setGain(1.5f);
    EXPECT_EQ(sound->getGain(), 1.0f);
    EXPECT_EQ(sourceFloat(sound, AL_GAIN), 0.5f);
    EXPECT_EQ(sound->entry()->gain, 0.5f);
}

TEST_F(SoundInstanceTest, TinyGainChangesAreNotSentButEveryPitchIs) {
    SoundOpenAL* sound = plainSound();
    sound->setGain(0.5f);
    AlCallRecorder recorder;
    sound->setGain(0.5005f);
    EXPECT_EQ(AlCallRecorder::count(AL_GAIN), 0);
    EXPECT_EQ(sound->entry()->gain, 0.5f);
    sound->setGain(0.502f);
    EXPECT_EQ(AlCallRecorder::count(AL_GAIN), 1);
    sound->setPitch(1.25f);
    sound->setPitch(1.25f);
    EXPECT_EQ(AlCallRecorder::count(AL_PITCH), 2);
    EXPECT_EQ(sound->getPitch(), 1.25f);
}

TEST_F(SoundInstanceTest, PlainSoundLoopsThroughOpenAlAStreamNever) {
    SoundOpenAL* sound = plainSound();
    AlCallRecorder recorder;
    sound->setLooping(true);
    sound->setLooping(true);
    EXPECT_EQ(sourceInt(sound, AL_LOOPING), 1);
    EXPECT_EQ(AlCallRecorder::count(AL_LOOPING), 1);
    sound->setLooping(false);
    EXPECT_EQ(sourceInt(sound, AL_LOOPING), 0);

    SoundOpenAL* music = LoopbackEngine::instance(loop.stream("m.ogg"), true);
    AlCallRecorder::clear();
    music->setLooping(true);
    EXPECT_TRUE(music->looping);
    EXPECT_EQ(AlCallRecorder::count(AL_LOOPING), 0);
    EXPECT_EQ(sourceInt(music, AL_LOOPING), 0);
}

TEST_F(SoundInstanceTest, PlainInstanceAttachesTheBufferOnlyWhenTheEntryLacksIt) {
    SoundOpenAL* first = plainSound();
    EXPECT_EQ(sourceInt(first, AL_BUFFER), static_cast<ALint>(data->buffer));
    SoundSource* entry = first->entry();
    data->instances.clear();
    delete first;
    EXPECT_EQ(entry->boundBuffer, 0u);
    EXPECT_FALSE(entry->inUse);
    AlCallRecorder recorder;
    SoundOpenAL* again = LoopbackEngine::instance(data);
    EXPECT_EQ(again->entry(), entry);
    EXPECT_EQ(AlCallRecorder::count(AL_BUFFER), 1);
}

TEST_F(SoundInstanceTest, FadeInRisesBySixteenthsAndFadeOutAtZeroStops) {
    SoundOpenAL* sound = plainSound();
    sound->setLooping(true);
    sound->play();
    sound->fadeIn(0.25f);
    EXPECT_EQ(sound->getGain(), 0.0f);
    for (int update = 1; update <= 16; ++update) {
        sound->update();
        EXPECT_FLOAT_EQ(sound->getGain(), update / 16.0f) << update;
        EXPECT_EQ(sound->fadeState, update < 16 ? Sound::kFadingIn : Sound::kNoFade) << update;
    }
    EXPECT_FLOAT_EQ(sourceFloat(sound, AL_GAIN), 1.0f);

    sound->setGain(0.0f);
    sound->fadeOut(1.0f);
    EXPECT_EQ(sound->fadeState, Sound::kFadingOut);
    sound->update();
    EXPECT_EQ(sound->fadeState, Sound::kNoFade);
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(sourceInt(sound, AL_LOOPING), 0);
}

TEST_F(SoundInstanceTest, FadeOutOfAStoppedInstanceDoesNothing) {
    SoundOpenAL* sound = plainSound();
    sound->fadeOut(1.0f);
    EXPECT_EQ(sound->fadeState, Sound::kNoFade);
}

TEST_F(SoundInstanceTest, StopOnAStreamStartsItsDecodeOver) {
    LoaderScope loader;
    SoundDataOpenAL* music = loop.stream("m.ogg");
    SoundOpenAL* sound = LoopbackEngine::instance(music, true);
    sound->prefillStream();
    sound->play();
    music->streamEnded = true;
    sound->stop();
    EXPECT_EQ(music->nextChunkIndex, 0);
    EXPECT_FALSE(music->streamEnded);
    EXPECT_EQ(sourceInt(sound, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(sound->entry()->queuedCount, 0);
}

TEST_F(SoundInstanceTest, PrefillQueuesTheFirstChunksOrLoopsOrEnds) {
    struct Row {
        const char* name;
        int chunks;
        bool loop;
        bool canOpen;
        std::vector<int> queued;  // chunk numbers, oldest first
        int nextChunk;
        bool ended;
        bool stopped;
    };
    const Row rows[] = {
        {"10 chunks", 10, false, true, {0, 1, 2, 3}, 4, false, false},
        {"3 looping", 3, true, true, {0, 1, 2, 0}, 1, false, false},
        {"3 not looping", 3, false, true, {0, 1, 2}, 3, true, false},
        {"cannot open", 10, false, false, {}, 0, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoaderScope loader;
        loader->chunkCount = row.chunks;
        loader->canOpen = row.canOpen;
        AlCallRecorder recorder;
        SoundDataOpenAL* music = loop.stream(row.name);
        SoundOpenAL* sound = LoopbackEngine::instance(music, true);
        sound->setLooping(row.loop);
        sound->prefillStream();

        EXPECT_EQ(queuedChunks(sound), row.queued);
        EXPECT_EQ(sourceInt(sound, AL_BUFFERS_QUEUED), static_cast<ALint>(row.queued.size()));
        EXPECT_EQ(music->nextChunkIndex, row.nextChunk);
        EXPECT_EQ(music->streamEnded, row.ended);
        EXPECT_EQ(loader->opens, row.loop ? 2 : 1);
        EXPECT_EQ(loader->closes, row.canOpen ? loader->opens : 0);
        sound->stop();
        loop.engine->updateSources(false);  // frees the stream entry for the next row
    }
}

TEST_F(SoundInstanceTest, UpdateQueuesDecodedChunksInSlotOrder) {
    LoaderScope loader;
    SoundDataOpenAL* music = loop.stream("m.ogg");
    SoundOpenAL* sound = LoopbackEngine::instance(music, true);
    for (int i = 0; i < 3; ++i) {
        PcmChunk chunk;
        int32_t size = 0, format = 0, rate = 0;
        loader->readChunk(chunk, size, format, rate, i);
        ASSERT_TRUE(music->addDecodedChunk(chunk, size, rate, format));
    }
    AlCallRecorder recorder;
    sound->update();
    EXPECT_EQ(music->decodedCount, 0);
    EXPECT_EQ(queuedChunks(sound), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sourceInt(sound, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(music->nextStreamBuffer, 3);
    EXPECT_EQ(sound->entry()->queuedBuffers[0], music->streamBuffers[0]);
    EXPECT_EQ(sound->entry()->queuedBuffers[2], music->streamBuffers[2]);
    EXPECT_EQ(music->duration, 0.0f);
}

TEST_F(SoundInstanceTest, UnknownFormatChunkIsDroppedAndEndsTheStreamLoggingOnce) {
    SoundDataOpenAL* music = loop.stream("m.ogg");
    LogCapture log;
    AlCallRecorder recorder;
    for (int i = 0; i < 2; ++i) {
        PcmChunk chunk;
        chunk.adopt(static_cast<uint8_t*>(std::malloc(64)), 64);
        EXPECT_EQ(music->uploadStreamChunk(chunk, 64, kRenderRate, 7), 0u);
        EXPECT_EQ(chunk.data, nullptr);
        EXPECT_FALSE(chunk.owned);
    }
    EXPECT_TRUE(music->streamEnded);
    EXPECT_EQ(AlCallRecorder::bufferData, 0);
    EXPECT_EQ(music->nextStreamBuffer, 0);
    EXPECT_EQ(log.matching("unknown sample format").size(), 1u);
}

TEST_F(SoundInstanceTest, AttachBindsWithoutJoiningTheList) {
    SoundDataOpenAL* plain = loop.plain("a.wav", std::vector<int16_t>(64, 1), true);
    SoundSource& entry = soundSources()[5];
    SoundOpenAL sound(nullptr, nullptr);
    sound.setGain(0.25f);
    sound.attach(plain, &entry);
    EXPECT_TRUE(entry.inUse);
    EXPECT_EQ(entry.owner, &sound);
    EXPECT_EQ(entry.boundBuffer, plain->buffer);
    EXPECT_EQ(entry.gain, 0.25f);
    EXPECT_TRUE(plain->instances.empty());
}

}  // namespace
}  // namespace keld::test
