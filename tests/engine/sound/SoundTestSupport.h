#pragma once
// Shared by the OpenAL engine tests: an engine on a loopback device (mixed
// only when a test renders), a loader that serves numbered chunks, and a
// recorder that counts source calls through al().

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/sound/AlFunctions.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/SoundDataOpenAL.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundOpenAL.h"

namespace keld::test {

// OpenAL Soft reads its configuration once, at the first call: a default
// device in these tests is the silent one.
inline const bool kNullSoundDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

inline constexpr int kRenderRate = 44100;

// Counts alSourcePlay calls and records every source position set, passing
// both on to the real functions; restores them when it goes.
struct SourcePlayRecorder {
    static inline int plays = 0;
    static inline std::vector<std::array<float, 3>> positions;
    static inline AlFunctions real;
    SourcePlayRecorder() {
        plays = 0;
        positions.clear();
        real = al();
        al().alSourcePlay = [](ALuint source) {
            ++plays;
            real.alSourcePlay(source);
        };
        al().alSource3f = [](ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z) {
            if (param == AL_POSITION) positions.push_back({x, y, z});
            real.alSource3f(source, param, x, y, z);
        };
    }
    ~SourcePlayRecorder() { restoreAlFunctions(); }
};

// A started engine on a loopback device rendering 16-bit stereo.
struct LoopbackEngine {
    std::unique_ptr<SoundEngineOpenAL> engine;

    LoopbackEngine() {
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{kRenderRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT}); });
        engine = std::make_unique<SoundEngineOpenAL>();
        engine->start();
    }
    ~LoopbackEngine() {
        engine.reset();
        setSoundDeviceOpener(nullptr);
        SoundManager::soundVolume = 1.0f;
        SoundManager::musicVolume = 1.0f;
        SoundManager::suspendCount = 0;
    }

    // Mixes `frames` stereo frames; left and right interleaved.
    std::vector<int16_t> render(int frames) { return render(*engine, frames); }
    static std::vector<int16_t> render(SoundEngineOpenAL& engine, int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        al().alcRenderSamplesSOFT(engine.device(), out.data(), frames);
        return out;
    }

    // A whole-file sound of 16-bit mono samples, in the table.
    SoundDataOpenAL* plain(const std::string& name, const std::vector<int16_t>& samples, bool keepLoaded = false) {
        auto* data = static_cast<SoundDataOpenAL*>(engine->createSoundData(name, false));
        PcmChunk chunk;
        const auto bytes = static_cast<int32_t>(samples.size() * sizeof(int16_t));
        auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
        std::memcpy(copy, samples.data(), static_cast<size_t>(bytes));
        chunk.adopt(copy, bytes);
        data->setData(chunk, bytes, kRenderRate, kSoundMono16, static_cast<float>(samples.size()) / kRenderRate);
        data->keepLoaded = keepLoaded;
        engine->sounds[name] = data;
        return data;
    }

    SoundDataOpenAL* stream(const std::string& name) {
        auto* data = static_cast<SoundDataOpenAL*>(engine->createSoundData(name, true));
        engine->sounds[name] = data;
        return data;
    }

    static SoundOpenAL* instance(SoundDataOpenAL* data, bool isStream = false) {
        return static_cast<SoundOpenAL*>(data->createInstance(isStream));
    }
};

// Serves `chunkCount` chunks of `framesPerChunk` 16-bit mono frames; every
// sample of chunk i is 100 × (i + 1), so a queued buffer tells its chunk.
class NumberedChunkLoader : public ISoundLoader {
public:
    int chunkCount = 10;
    int framesPerChunk = 1024;
    bool canOpen = true;
    int32_t format = kSoundMono16;
    int opens = 0;
    int closes = 0;
    std::vector<int> reads;

    static int16_t sampleOf(int chunkIndex) { return static_cast<int16_t>(100 * (chunkIndex + 1)); }

    // Music starts read on the game thread while the stream thread reads too.
    std::mutex countLock;

    bool openStream(const std::string&) override {
        std::lock_guard<std::mutex> hold(countLock);
        ++opens;
        return canOpen;
    }
    void closeStream() override {
        std::lock_guard<std::mutex> hold(countLock);
        ++closes;
    }
    void readChunk(PcmChunk& chunk, int32_t& size, int32_t& chunkFormat, int32_t& sampleRate,
                   int32_t chunkIndex) override {
        {
            std::lock_guard<std::mutex> hold(countLock);
            reads.push_back(chunkIndex);
        }
        if (chunkIndex < 0 || chunkIndex >= chunkCount) return;
        const int32_t bytes = framesPerChunk * 2;
        auto* samples = static_cast<int16_t*>(std::malloc(static_cast<size_t>(bytes)));
        for (int i = 0; i < framesPerChunk; ++i) samples[i] = sampleOf(chunkIndex);
        chunk.adopt(reinterpret_cast<uint8_t*>(samples), bytes);
        size = bytes;
        chunkFormat = format;
        sampleRate = kRenderRate;
    }
};

// A NumberedChunkLoader that refuses some names, knows every music file, and
// can act in the middle of a read (as the game thread would meanwhile).
class MusicLoader : public NumberedChunkLoader {
public:
    std::set<std::string> refused;
    std::function<void(int32_t)> duringRead;

    bool openStream(const std::string& name) override {
        return NumberedChunkLoader::openStream(name) && refused.count(name) == 0;
    }
    void readChunk(PcmChunk& chunk, int32_t& size, int32_t& chunkFormat, int32_t& sampleRate,
                   int32_t chunkIndex) override {
        if (duringRead) duringRead(chunkIndex);
        NumberedChunkLoader::readChunk(chunk, size, chunkFormat, sampleRate, chunkIndex);
    }
    bool hasMusicFile(const std::string&) override { return true; }
};

// Installs a NumberedChunkLoader as the current loader for a scope.
struct LoaderScope {
    NumberedChunkLoader* loader = new NumberedChunkLoader();
    LoaderScope() { setSoundLoader(loader); }
    ~LoaderScope() { resetSoundLoader(); }
    NumberedChunkLoader* operator->() const { return loader; }
};

// A started loopback engine installed as the current one, with the sound
// calls' state put back afterwards.
struct InstalledEngine {
    SoundEngineOpenAL* engine = nullptr;

    InstalledEngine() {
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{kRenderRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT}); });
        engine = new SoundEngineOpenAL();
        setSoundEngine(engine);
        engine->start();
    }
    ~InstalledEngine() {
        resetSoundEngine();
        setSoundDeviceOpener(nullptr);
        SoundManager::soundEnabled = true;
        SoundManager::musicEnabled = true;
        SoundManager::soundVolume = 1.0f;
        SoundManager::musicVolume = 1.0f;
        SoundManager::suspendCount = 0;
        SoundManager::currentVolumeGroup = -1;
        SoundManager::lastDelayedSoundId = -1;
        SoundManager::pausedSounds.clear();
        SoundManager::releaseQueue.clear();
        SoundManager::throttleTable.clear();
    }
    ISoundData* find(const std::string& name) const {
        auto found = engine->sounds.find(name);
        return found == engine->sounds.end() ? nullptr : found->second;
    }
    // The frame's housekeeping: finished instances go.
    void housekeeping() const { engine->updateSources(false); }
    // The names of the instances now playing ("" when none plays); then
    // everything is stopped and freed.
    std::string takePlaying() const {
        std::string playing;
        for (auto& [name, data] : engine->sounds) {
            for (Sound* instance : data->instances) {
                if (instance->isPlaying()) playing += name;
            }
        }
        SoundManager::stopAll(-1, true, true);
        housekeeping();
        return playing;
    }
};

// Counts source and buffer calls through al() and passes them on.
struct AlCallRecorder {
    struct SourceCall {
        ALenum param;
        float value;
    };
    static inline std::vector<SourceCall> sourceCalls;
    static inline int bufferData = 0;
    // The first sample of the last upload of each buffer (16-bit data).
    static inline std::map<ALuint, int16_t> firstSample;
    static inline int deleteBuffers = 0;
    static inline AlFunctions real;

    AlCallRecorder() {
        sourceCalls.clear();
        bufferData = 0;
        deleteBuffers = 0;
        firstSample.clear();
        real = al();
        al().alSourcef = [](ALuint source, ALenum param, ALfloat value) {
            sourceCalls.push_back({param, value});
            real.alSourcef(source, param, value);
        };
        al().alSourcei = [](ALuint source, ALenum param, ALint value) {
            sourceCalls.push_back({param, static_cast<float>(value)});
            real.alSourcei(source, param, value);
        };
        al().alBufferData = [](ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei rate) {
            ++bufferData;
            if (size >= 2) firstSample[buffer] = *static_cast<const int16_t*>(data);
            real.alBufferData(buffer, format, data, size, rate);
        };
        al().alDeleteBuffers = [](ALsizei n, const ALuint* names) {
            ++deleteBuffers;
            real.alDeleteBuffers(n, names);
        };
    }
    ~AlCallRecorder() { restoreAlFunctions(); }

    static int count(ALenum param) {
        int n = 0;
        for (const SourceCall& call : sourceCalls) n += call.param == param ? 1 : 0;
        return n;
    }
    static void clear() { sourceCalls.clear(); }
};

inline ALint sourceInt(const SoundOpenAL* sound, ALenum param) {
    ALint value = 0;
    al().alGetSourcei(sound->entry()->source, param, &value);
    return value;
}

inline float sourceFloat(const SoundOpenAL* sound, ALenum param) {
    ALfloat value = 0;
    al().alGetSourcef(sound->entry()->source, param, &value);
    return value;
}

}  // namespace keld::test
