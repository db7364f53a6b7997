// The streaming pass on its own thread against music starts, stops and data
// deletions on the game thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/os/FrameClock.h"
#include "engine/sound/SoundTestSupport.h"

namespace {

using namespace keld;

TEST(SoundStreamStress, PassAgainstMusicStartsStopsAndDeletions) {
    setFrameRate(60.0f);
    {
        test::InstalledEngine sound;
        auto* loader = new test::MusicLoader();
        loader->chunkCount = 5;
        setSoundLoader(loader);
        std::atomic<bool> stop{false};
        std::thread streamThread([&] {
            while (!stop) {
                sound.engine->update();
                std::this_thread::yield();
            }
        });
        for (int round = 0; round < 300; ++round) {
            const std::string name = round % 2 ? "a.ogg" : "b.ogg";
            SoundManager::playMusic(name, round % 3 != 0, 0, 0, 0, 100000.0f, 1.0f);
            // By name: the stream thread may already have freed a stopped instance.
            if (round % 5 == 0) SoundManager::stop(name);
            if (round % 4 == 0) {
                SoundManager::unloadAll(-1, true, true);
                SoundManager::postUpdate();
            }
            if (round % 7 == 0) SoundManager::stopAll(-1, false, true);
            sound.housekeeping();
            {
                std::lock_guard<ThreadLock> hold(sound.engine->soundLock);
                test::LoopbackEngine::render(*sound.engine, 256);
            }
        }
        stop = true;
        streamThread.join();
        resetSoundLoader();
    }
    resetFrameClock();
}

}  // namespace
