#include "platform/linux/SoundCheck.h"

#include <cmath>
#include <mutex>

#include "engine/sound/ISoundData.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/PcmChunk.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace keld::linux_platform {

namespace {

constexpr double kToneInterval = 1.0;
constexpr int kTonePositions = 4;

// The whole file as one sound of the engine's table, kept loaded; null when
// it cannot be read. `stream` reads it through the loader's music stream.
ISoundData* loadWhole(ISoundEngine* engine, const char* name, bool stream) {
    if (auto found = engine->sounds.find(name); found != engine->sounds.end()) return found->second;
    ISoundLoader* loader = ISoundLoader::current();
    PcmChunk chunk;
    int32_t size = 0, format = -1, rate = 0;
    float duration = 0.0f;
    if (stream) {
        if (!loader->openStream(name)) return nullptr;
        loader->readChunk(chunk, size, format, rate, -1);
        loader->closeStream();
        const int32_t frameBytes = bytesPerFrame(format);
        if (chunk.data && frameBytes > 0 && rate > 0) duration = float(double(size) / frameBytes / rate);
    } else {
        loader->load(chunk, name, size, format, rate, duration);
    }
    if (!chunk.data) return nullptr;
    ISoundData* data = engine->createSoundData(name, false);
    if (!data) return nullptr;
    data->setData(chunk, size, rate, format, duration);
    data->keepLoaded = true;
    engine->sounds[name] = data;
    return data;
}

}  // namespace

SoundCheck::~SoundCheck() { stop(); }

void SoundCheck::update(double now) {
    if (!started_) {
        started_ = true;
        nextTone_ = now + kToneInterval;
        startMusic();
        return;
    }
    if (now >= nextTone_) {
        nextTone_ += kToneInterval;
        if (nextTone_ <= now) nextTone_ = now + kToneInterval;
        playTone();
    }
}

void SoundCheck::startMusic() {
    if (!ISoundEngine::isRealEngineInstalled()) return;
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    ISoundData* data = loadWhole(engine, kMusic, true);
    if (!data) return;
    Sound* music = data->createInstance(false);
    if (!music) return;
    music_ = Sound::keepAlive(music);
    music_->setReferenceDistance(SoundManager::kNonPositionalDistance);
    music_->setLooping(true);
    music_->setGain(0.7f);
    music_->play();
}

void SoundCheck::playTone() {
    if (!ISoundEngine::isRealEngineInstalled()) return;
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    if (!tone_) tone_ = loadWhole(engine, kTone, false);
    if (!tone_) return;
    // Not kept alive: the housekeeping frees it when it ends.
    Sound* tone = tone_->createInstance(false);
    if (!tone) return;
    const double angle = 2.0 * M_PI * (tonesPlayed_ % kTonePositions) / kTonePositions;
    tone->setPosition(true, float(kToneDistance * std::sin(angle)), 0.0f, float(-kToneDistance * std::cos(angle)));
    tone->setReferenceDistance(SoundManager::defaultReferenceDistance);
    tone->setMaxDistance(SoundManager::defaultMaxDistance);
    tone->play();
    ++tonesPlayed_;
}

void SoundCheck::stop() {
    if (!music_) return;
    if (ISoundEngine::isRealEngineInstalled()) {
        std::lock_guard<ThreadLock> hold(ISoundEngine::current()->soundLock);
        music_->stop();
        Sound::allowAutoFree(music_);
    }
    music_ = nullptr;
}

}  // namespace keld::linux_platform
