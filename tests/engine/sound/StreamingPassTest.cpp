// The streaming pass: requests collected under the lock, chunks decoded
// outside it and handed to the data that still exists, then uploaded.
#include <gtest/gtest.h>

#include <mutex>

#include "SoundTestSupport.h"
#include "engine/core/os/FrameClock.h"

namespace keld::test {
namespace {

class StreamingPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFrameRate(64.0f);
        setSoundLoader(loader);
    }
    void TearDown() override {
        resetSoundLoader();
        resetFrameClock();
    }

    SoundOpenAL* music(const std::string& name, bool looping) {
        SoundDataOpenAL* data = loop.stream(name);
        SoundOpenAL* sound = LoopbackEngine::instance(data, true);
        sound->setLooping(looping);
        // Not playing: the pass's housekeeping would free it otherwise.
        Sound::keepAlive(sound);
        return sound;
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
    MusicLoader* loader = new MusicLoader();
};

TEST_F(StreamingPassTest, RequestOfFourAtChunkFourOfSix) {
    const struct {
        const char* name;
        bool looping;
        std::vector<int> reads;
        std::vector<int> queued;
        bool ended;
        int nextChunk;
    } rows[] = {
        {"looping wraps within the request", true, {4, 5, 6, 0, 1}, {4, 5, 0, 1}, false, 2},
        {"not looping ends short", false, {4, 5, 6}, {4, 5}, true, 6},
    };
    loader->chunkCount = 6;
    for (const auto& row : rows) {
        AlCallRecorder recorder;
        SoundOpenAL* sound = music("m.ogg", row.looping);
        ISoundData* data = sound->data;
        data->nextChunkIndex = 4;
        data->requestRefill(4, row.looping);
        loader->reads.clear();
        loop.engine->update();
        EXPECT_EQ(loader->reads, row.reads) << row.name;
        EXPECT_EQ(queuedChunks(sound), row.queued) << row.name;
        EXPECT_EQ(data->streamEnded, row.ended) << row.name;
        EXPECT_EQ(data->nextChunkIndex, row.nextChunk) << row.name;
        EXPECT_EQ(data->refillRequest, 0) << row.name;
        EXPECT_EQ(data->decodedCount, 0) << row.name;
        EXPECT_EQ(loader->opens, loader->closes) << row.name;
        std::lock_guard<ThreadLock> hold(loop.engine->soundLock);
        loop.engine->sounds.erase("m.ogg");
        delete data;
    }
}

TEST_F(StreamingPassTest, StreamAtChunkZeroAsksForFourWithNothingProcessed) {
    SoundOpenAL* sound = music("m.ogg", false);
    sound->data->nextChunkIndex = 3;
    sound->stop();
    loop.engine->update();
    EXPECT_EQ(loader->reads, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(sound->entry()->queuedCount, 4);
}

TEST_F(StreamingPassTest, LoopingStreamWithoutAnyChunkRestartsOnceThenEnds) {
    loader->chunkCount = 0;
    SoundOpenAL* sound = music("empty.ogg", true);
    loop.engine->update();
    EXPECT_EQ(loader->reads, (std::vector<int>{0, 0}));
    EXPECT_TRUE(sound->data->streamEnded);
    EXPECT_EQ(sound->data->refillRequest, 0);
    EXPECT_EQ(sound->entry()->queuedCount, 0);
}

TEST_F(StreamingPassTest, StreamThatCannotOpenKeepsItsRequestAndTheOthersAreServed) {
    loader->refused = {"a.ogg"};
    SoundOpenAL* refused = music("a.ogg", true);
    SoundOpenAL* served = music("b.ogg", true);
    loop.engine->update();
    EXPECT_EQ(refused->data->refillRequest, 4);
    EXPECT_EQ(refused->entry()->queuedCount, 0);
    EXPECT_EQ(served->data->refillRequest, 0);
    EXPECT_EQ(served->entry()->queuedCount, 4);
    EXPECT_EQ(loader->opens, loader->closes + 1);

    loader->refused.clear();
    loop.engine->update();
    EXPECT_EQ(refused->entry()->queuedCount, 4);
}

TEST_F(StreamingPassTest, MusicDeletedWhileThePassDecodesIsSkippedAndItsChunksFreed) {
    SoundOpenAL* sound = music("m.ogg", true);
    ISoundData* data = sound->data;
    loader->duringRead = [&](int32_t index) {
        if (index != 2 || !data) return;
        std::lock_guard<ThreadLock> hold(loop.engine->soundLock);
        loop.engine->sounds.erase("m.ogg");
        delete data;
        data = nullptr;
    };
    loop.engine->update();
    EXPECT_EQ(loader->reads, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(loop.engine->sounds.empty());
}

TEST_F(StreamingPassTest, SuspendedPassDecodesNothingAndUnqueuesNothing) {
    SoundOpenAL* sound = music("m.ogg", true);
    SoundManager::suspendCount = 1;
    loop.engine->update();
    EXPECT_TRUE(loader->reads.empty());
    EXPECT_EQ(sound->data->refillRequest, 0);
    SoundManager::suspendCount = 0;
    loop.engine->update();
    EXPECT_EQ(sound->entry()->queuedCount, 4);
}

}  // namespace
}  // namespace keld::test
