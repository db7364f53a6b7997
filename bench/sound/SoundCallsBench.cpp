// A play of a loaded sound against the bare AL calls it makes, and how long
// a music start (four chunks of 44.1 kHz stereo decoded at once) holds the
// sound lock, on a loopback device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/os/FrameClock.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/SoundDataOpenAL.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundOpenAL.h"
#include "engine/sound/SoundSource.h"

namespace {

using namespace keld;

constexpr int kChunkFrames = 32768;

// Serves chunks of generated 16-bit stereo PCM, as the platform loader does.
class GeneratedMusicLoader : public ISoundLoader {
public:
    bool openStream(const std::string&) override { return true; }
    void readChunk(PcmChunk& chunk, int32_t& size, int32_t& format, int32_t& sampleRate, int32_t index) override {
        if (index < 0 || index >= 16) return;
        const int32_t bytes = kChunkFrames * 4;
        auto* samples = static_cast<int16_t*>(std::malloc(static_cast<size_t>(bytes)));
        for (int i = 0; i < kChunkFrames * 2; ++i) samples[i] = static_cast<int16_t>((i * 37 + index) & 0x3fff);
        chunk.adopt(reinterpret_cast<uint8_t*>(samples), bytes);
        size = bytes;
        format = kSoundStereo16;
        sampleRate = 44100;
    }
    bool hasMusicFile(const std::string&) override { return true; }
};

struct InstalledLoopback {
    SoundEngineOpenAL* engine = new SoundEngineOpenAL();
    SoundDataOpenAL* data = nullptr;

    InstalledLoopback() {
        setFrameRate(60.0f);
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{}); });
        setSoundEngine(engine);
        engine->start();
        setSoundLoader(new GeneratedMusicLoader());
        data = static_cast<SoundDataOpenAL*>(engine->createSoundData("a.wav", false));
        PcmChunk chunk;
        auto* bytes = static_cast<uint8_t*>(std::malloc(8820));
        std::memset(bytes, 1, 8820);
        chunk.adopt(bytes, 8820);
        data->setData(chunk, 8820, 44100, kSoundMono16, 0.1f);
        data->keepLoaded = true;
        engine->sounds["a.wav"] = data;
    }
    ~InstalledLoopback() {
        resetSoundLoader();
        resetSoundEngine();
        setSoundDeviceOpener(nullptr);
        resetFrameClock();
    }
};

void BM_PlaySound(benchmark::State& state) {
    InstalledLoopback loop;
    for (auto _ : state) {
        Sound* sound = SoundManager::playAt("a.wav", 1.0f, 2.0f, 3.0f);
        loop.data->instances.pop_back();
        delete sound;
    }
}
BENCHMARK(BM_PlaySound);

// What a play and the instance's end send: distances, position, play, then
// stop and rewind.
void BM_PlaySoundBareAlCalls(benchmark::State& state) {
    InstalledLoopback loop;
    const ALuint source = soundSources()[kStreamSourceCount].source;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(loop.data->buffer));
    for (auto _ : state) {
        alSourcef(source, AL_REFERENCE_DISTANCE, 100.0f);
        alSourcef(source, AL_MAX_DISTANCE, 1000.0f);
        alSource3f(source, AL_POSITION, 1.0f, 2.0f, 3.0f);
        alSourcePlay(source);
        alSourceStop(source);
        alSourceRewind(source);
    }
}
BENCHMARK(BM_PlaySoundBareAlCalls);

// The whole call runs under the sound lock: its time is the lock's hold.
void BM_MusicStartLockHold(benchmark::State& state) {
    InstalledLoopback loop;
    int64_t started = 0;
    for (auto _ : state) {
        started += SoundManager::playMusic("m.ogg", true, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f) ? 1 : 0;
        state.PauseTiming();
        SoundManager::stopAll(-1, false, true);
        loop.engine->updateSources(false);
        state.ResumeTiming();
    }
    state.counters["started"] = static_cast<double>(started) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MusicStartLockHold)->Unit(benchmark::kMillisecond);

}  // namespace
