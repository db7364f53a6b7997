// The stream thread's housekeeping (updateSources for the stream entries)
// against the game thread playing, stopping, changing gains and deleting
// data, all under the sound lock, for ThreadSanitizer. The mixer renders on
// the game thread so that sounds really finish.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Thread.h"
#include "engine/sound/SoundDataOpenAL.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundOpenAL.h"
#include "engine/sound/SoundSource.h"

namespace {

using namespace keld;

// OpenAL Soft reads its configuration at the first call; without this it
// probes the system's audio servers, whose threads the sanitizer cannot see.
const bool kNullSoundDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

void fill(SoundDataOpenAL& data, int frames, bool stream) {
    PcmChunk chunk;
    const int32_t bytes = frames * 2;
    auto* samples = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    std::memset(samples, 0x20, static_cast<size_t>(bytes));
    chunk.adopt(samples, bytes);
    if (stream) {
        data.addDecodedChunk(chunk, bytes, 44100, kSoundMono16);
    } else {
        data.setData(chunk, bytes, 44100, kSoundMono16, frames / 44100.0f);
    }
}

TEST(SoundHousekeepingThread, StreamPassesRaceGameThreadSoundCalls) {
    setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{}); });
    setFrameRate(60.0f);
    {
        SoundEngineOpenAL engine;
        ASSERT_TRUE(engine.start());
        std::atomic<bool> done{false};
        std::atomic<long> passes{0};
        struct Shared {
            SoundEngineOpenAL* engine;
            std::atomic<bool>* done;
            std::atomic<long>* passes;
        } shared{&engine, &done, &passes};
        const ThreadHandle streamThread = startThread(
            [](void* argument) {
                auto* s = static_cast<Shared*>(argument);
                while (!*s->done) {
                    s->engine->updateSources(true);
                    ++*s->passes;
                }
            },
            &shared, "RK_SoundStream");
        ASSERT_NE(streamThread, 0u);

        std::vector<int16_t> mix(2 * 256);
        for (int round = 0; round < 400; ++round) {
            {
                std::lock_guard<ThreadLock> hold(engine.soundLock);
                const std::string name = "s" + std::to_string(round % 7) + ".wav";
                ISoundData*& slot = engine.sounds[name];
                if (!slot) {
                    slot = engine.createSoundData(name, false);
                    fill(*static_cast<SoundDataOpenAL*>(slot), 128 + round, false);
                }
                if (Sound* sound = slot->createInstance(false)) {
                    sound->setGain(0.1f * static_cast<float>(round % 10));
                    sound->setPitch(1.0f + 0.01f * static_cast<float>(round % 5));
                    sound->play();
                    if (round % 3 == 0) sound->stop();
                }
                ISoundData*& music = engine.sounds["music.ogg"];
                if (!music) music = engine.createSoundData("music.ogg", true);
                if (music->instances.empty()) {
                    if (Sound* sound = music->createInstance(true)) sound->play();
                }
                if (music->decodedCount < 2) fill(*static_cast<SoundDataOpenAL*>(music), 256, true);
                if (round % 25 == 24) {
                    // Release a loaded sound and the music outright.
                    auto it = engine.sounds.find("music.ogg");
                    delete it->second;
                    engine.sounds.erase(it);
                }
            }
            engine.updateSources(false);
            al().alcRenderSamplesSOFT(engine.device(), mix.data(), 256);
        }
        done = true;
        EXPECT_TRUE(joinThread(streamThread, 10.0));
        EXPECT_GT(passes.load(), 0);
    }
    for (const SoundSource& entry : soundSources()) EXPECT_EQ(entry.owner, nullptr);
    setSoundDeviceOpener(nullptr);
    resetFrameClock();
}

}  // namespace
