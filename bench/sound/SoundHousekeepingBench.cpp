// The per-frame housekeeping of a full source pool against a plain loop
// making the same AL_SOURCE_STATE queries (two per entry: the play-time
// check and the state refresh), on a loopback device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/os/FrameClock.h"
#include "engine/sound/SoundDataOpenAL.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundOpenAL.h"

namespace {

using namespace keld;

// 27 looping plain sounds and two kept-alive streams: all 29 entries owned.
struct FullPool {
    std::unique_ptr<SoundEngineOpenAL> engine;

    FullPool() {
        setFrameRate(60.0f);
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{}); });
        engine = std::make_unique<SoundEngineOpenAL>();
        engine->start();
        auto* data = static_cast<SoundDataOpenAL*>(engine->createSoundData("loop.wav", false));
        PcmChunk chunk;
        auto* bytes = static_cast<uint8_t*>(std::malloc(8820));
        std::memset(bytes, 0, 8820);
        chunk.adopt(bytes, 8820);
        data->setData(chunk, 8820, 44100, kSoundMono16, 0.1f);
        data->keepLoaded = true;
        engine->sounds["loop.wav"] = data;
        while (Sound* sound = data->createInstance(false)) {
            sound->setLooping(true);
            sound->play();
        }
        auto* music = engine->createSoundData("music.ogg", true);
        engine->sounds["music.ogg"] = music;
        while (Sound* sound = music->createInstance(true)) Sound::keepAlive(sound);
    }
    ~FullPool() {
        engine.reset();
        setSoundDeviceOpener(nullptr);
        resetFrameClock();
    }
};

void BM_SoundHousekeeping(benchmark::State& state) {
    FullPool pool;
    for (auto _ : state) pool.engine->updateSources(false);
    state.SetItemsProcessed(state.iterations() * kSoundSourceCount);
}
BENCHMARK(BM_SoundHousekeeping);

void BM_PlainSourceStateQueries(benchmark::State& state) {
    FullPool pool;
    ALuint sources[kSoundSourceCount];
    for (int i = 0; i < kSoundSourceCount; ++i) sources[i] = soundSources()[i].source;
    for (auto _ : state) {
        for (ALuint source : sources) {
            ALint value = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &value);
            benchmark::DoNotOptimize(value);
            alGetSourcei(source, AL_SOURCE_STATE, &value);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSoundSourceCount);
}
BENCHMARK(BM_PlainSourceStateQueries);

}  // namespace
