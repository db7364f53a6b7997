// A looping music stream mixed through the loopback device while the
// streaming pass runs on its own thread and the game thread plays sounds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SoundTestSupport.h"
#include "WavBuilder.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/FileTestSupport.h"

namespace keld::test {
namespace {

class StreamSeamTest : public FileStateTest {
protected:
    void SetUp() override {
        FileStateTest::SetUp();
        setFrameRate(60.0f);
        // Silent, so the plays never hide a gap in the music.
        bundle.write("quiet.wav", wavFile(1, kRenderRate, 16, std::string(4410 * 2, '\0')));
        File::setResourceRoot(bundle.dir());
        loader->chunkCount = 6;
        loader->framesPerChunk = 4410;
        setSoundLoader(loader);
    }
    void TearDown() override {
        resetSoundLoader();
        resetFrameClock();
        FileStateTest::TearDown();
    }

    TempFolder bundle;
    InstalledEngine sound;
    MusicLoader* loader = new MusicLoader();
};

TEST_F(StreamSeamTest, LoopingStreamCrossesItsSeamWithoutAGap) {
    Sound* music = SoundManager::playMusic("m.ogg", true, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f);
    ASSERT_NE(music, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread streamThread([&] {
        while (!stop) {
            sound.engine->update();
            ++passes;
            std::this_thread::yield();
        }
    });
    // Waits for a whole pass that started after now.
    const auto awaitPass = [&] {
        const int target = passes.load() + 2;
        while (passes.load() < target) std::this_thread::yield();
    };

    constexpr int kBlock = kRenderRate / 20;  // 50 ms
    constexpr int kBlocks = 30;               // 1.5 s: the 0.6 s file wraps twice
    constexpr int kLongestSilence = kRenderRate / 1000;
    std::vector<int16_t> left;
    for (int block = 0; block < kBlocks; ++block) {
        const std::vector<int16_t> mixed = LoopbackEngine::render(*sound.engine, kBlock);
        for (size_t i = 0; i < mixed.size(); i += 2) left.push_back(mixed[i]);
        SoundManager::play("quiet.wav");
        sound.housekeeping();
        awaitPass();
    }
    stop = true;
    streamThread.join();

    int run = 0;
    int longest = 0;
    bool wrapped = false;
    int16_t previous = 0;
    for (int16_t sample : left) {
        run = sample == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
        wrapped = wrapped || (previous > sample && sample != 0);
        if (sample != 0) previous = sample;
    }
    EXPECT_LE(longest, kLongestSilence);
    EXPECT_TRUE(wrapped);
    // By name: a stream that ran dry would have been freed.
    EXPECT_TRUE(SoundManager::isPlaying("m.ogg", true));
}

}  // namespace
}  // namespace keld::test
