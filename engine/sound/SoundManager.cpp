#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <mutex>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/UniqueId.h"
#include "engine/core/string/PathNames.h"
#include "engine/files/BundleIndex.h"
#include "engine/sound/ISoundData.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/Sound.h"

namespace keld {

namespace {

void onPostUpdate() { SoundManager::postUpdate(); }

void addSoundManagerListeners() { GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor<>(&onPostUpdate)); }

void removeSoundManagerListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor<>(&onPostUpdate));
}

INITIALIZER(addSoundManagerListeners, removeSoundManagerListeners);

bool suspended() { return SoundManager::suspendCount.load() > 0; }

void dropFromReleaseQueue(const std::string& fileName) {
    auto& queue = SoundManager::releaseQueue;
    queue.erase(std::remove(queue.begin(), queue.end(), fileName), queue.end());
}

bool isWavName(const std::string& fileName) { return fileExtensionLowerCase(fileName) == "wav"; }

// The selection rule of the calls by group.
bool selects(const ISoundData* data, int32_t group, bool plain, bool streams) {
    if (group >= 0) return data->volumeGroup == group && (data->isStream ? streams : plain);
    if (plain) return !data->isStream || streams;
    return streams && data->isStream;
}

// Positions the instance as a play call does: at the listener when it is not
// positional, at (x, y, z) otherwise.
void placeInstance(Sound* sound, float referenceDistance, float x, float y, float z) {
    sound->nonPositional = referenceDistance == SoundManager::kNonPositionalDistance;
    if (sound->nonPositional) {
        const float* at = ISoundEngine::current()->listenerPosition;
        sound->setPosition(false, at[0], at[1], at[2]);
    } else {
        sound->setPosition(true, x, y, z);
    }
}

// The first chunks of a music start; those not handed over are freed.
struct StartChunks {
    static constexpr int kCount = ISoundData::kStreamBuffers;
    PcmChunk chunks[kCount];
    int32_t sizes[kCount] = {};
    int32_t format = 0;
    int32_t sampleRate = 0;
    int decoded = 0;

    void decode(ISoundLoader* loader, const std::string& fileName) {
        if (!loader->openStream(fileName)) return;
        for (int i = 0; i < kCount; ++i) {
            int32_t chunkFormat = 0;
            int32_t chunkRate = 0;
            loader->readChunk(chunks[i], sizes[i], chunkFormat, chunkRate, i);
            if (!chunks[i].data) break;
            // Mixed formats go the synchronous way, which handles each chunk.
            if (decoded > 0 && (chunkFormat != format || chunkRate != sampleRate)) break;
            format = chunkFormat;
            sampleRate = chunkRate;
            ++decoded;
        }
        loader->closeStream();
    }
    bool complete() const { return decoded == kCount; }
};

template <class Visit>
void forEachInstanceOf(const std::string& fileName, Visit&& visit) {
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    auto found = engine->sounds.find(fileName);
    if (found == engine->sounds.end()) return;
    for (Sound* sound : found->second->instances) visit(sound);
}

template <class Visit>
void forEachSelected(int32_t group, bool plain, bool streams, Visit&& visit) {
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    for (auto& [name, data] : engine->sounds) {
        if (!selects(data, group, plain, streams)) continue;
        for (size_t i = 0; i < data->instances.size(); ++i) visit(data->instances[i]);
    }
}

}  // namespace

bool SoundManager::load(const std::string& fileName) {
    if (!soundEnabled) return false;
    if (!isWavName(fileName) || !File::isBundleResource(fileName)) return false;
    ISoundEngine* engine = ISoundEngine::current();
    PcmChunk chunk;
    bool loaded = false;
    {
        std::lock_guard<ThreadLock> hold(engine->soundLock);
        dropFromReleaseQueue(fileName);
        if (engine->sounds.count(fileName) != 0) return false;
        ISoundData* data = engine->createSoundData(fileName, false);
        if (!data) return false;
        data->volumeGroup = currentVolumeGroup;
        int32_t size = 0;
        int32_t format = 0;
        int32_t sampleRate = 0;
        float duration = 0.0f;
        ISoundLoader::current()->load(chunk, fileName, size, format, sampleRate, duration);
        loaded = chunk.data != nullptr;
        if (loaded) {
            data->keepLoaded = true;
            data->setData(chunk, size, sampleRate, format, duration);
            engine->sounds[fileName] = data;
        } else {
            delete data;
        }
    }
    chunk.release();
    return loaded;
}

Sound* SoundManager::playSound(const std::string& fileName, bool loop, float x, float y, float z,
                               float referenceDistance, float maxDistance) {
    lastDelayedSoundId = -1;
    if (suspended() || !soundEnabled || soundVolume.load() <= 0.0f) return nullptr;
    if (fileName.find('.') == std::string::npos) return nullptr;
    if (referenceDistance < 0.0f) referenceDistance = defaultReferenceDistance;
    if (maxDistance < 0.0f) maxDistance = defaultMaxDistance;
    ISoundEngine* engine = ISoundEngine::current();
    if (!loop && referenceDistance < kNonPositionalDistance && maxDistance > 0.0f) {
        const float* at = engine->listenerPosition;
        const float dx = x - at[0];
        const float dy = y - at[1];
        const float dz = z - at[2];
        if (dx * dx + dy * dy + dz * dz > maxDistance * maxDistance) return nullptr;
    }
    if (!isWavName(fileName)) return nullptr;

    std::lock_guard<ThreadLock> hold(engine->soundLock);
    dropFromReleaseQueue(fileName);
    auto found = engine->sounds.find(fileName);
    if (found == engine->sounds.end()) {
        if (!load(fileName)) return nullptr;
        found = engine->sounds.find(fileName);
        if (found == engine->sounds.end()) return nullptr;
    }
    Sound* sound = found->second->createInstance(false);
    if (!sound) return nullptr;
    sound->volumeGroup = currentVolumeGroup;
    sound->setGain(1.0f);
    sound->setReferenceDistance(referenceDistance);
    sound->setMaxDistance(maxDistance);
    placeInstance(sound, referenceDistance, x, y, z);
    sound->setLooping(loop);
    sound->play();
    return sound;
}

Sound* SoundManager::play(const std::string& fileName) {
    const float* at = ISoundEngine::current()->listenerPosition;
    return playSound(fileName, false, at[0], at[1], at[2], kNonPositionalDistance, -1.0f);
}

Sound* SoundManager::playAt(const std::string& fileName, float x, float y, float z) {
    return playSound(fileName, false, x, y, z, defaultReferenceDistance, -1.0f);
}

Sound* SoundManager::playWithLoop(const std::string& fileName, bool loop) {
    const float* at = ISoundEngine::current()->listenerPosition;
    return playSound(fileName, loop, at[0], at[1], at[2], kNonPositionalDistance, -1.0f);
}

Sound* SoundManager::playAtWithLoop(const std::string& fileName, bool loop, float x, float y, float z) {
    return playSound(fileName, loop, x, y, z, defaultReferenceDistance, -1.0f);
}

Sound* SoundManager::playMusic(const std::string& fileName, bool loop, float x, float y, float z,
                               float referenceDistance, float gain) {
    if (suspended() || !musicEnabled || fileName.empty()) return nullptr;
    ISoundLoader* loader = ISoundLoader::current();
    if (loader->isMusicBlocked() || !loader->hasMusicFile(fileName)) return nullptr;

    ISoundEngine* engine = ISoundEngine::current();
    bool known = false;
    {
        std::lock_guard<ThreadLock> hold(engine->soundLock);
        known = engine->sounds.count(fileName) != 0;
    }
    // A new start decodes its first chunks before taking the lock, so the
    // stream thread never waits for the decoding.
    StartChunks start;
    if (!known) start.decode(loader, fileName);

    std::lock_guard<ThreadLock> hold(engine->soundLock);
    ISoundData* data = nullptr;
    auto found = engine->sounds.find(fileName);
    if (found != engine->sounds.end()) {
        data = found->second;
    } else {
        data = engine->createSoundData(fileName, true);
        if (!data) return nullptr;
        data->volumeGroup = currentVolumeGroup;
        engine->sounds[fileName] = data;
    }
    Sound* sound = nullptr;
    bool wasPlaying = false;
    if (!data->instances.empty()) {
        sound = data->instances.front();
        wasPlaying = sound->isPlaying();
        if (sound->fadeState == Sound::kFadingOut) sound->cancelFade();
    } else {
        sound = data->createInstance(true);
        if (!sound) {
            engine->sounds.erase(fileName);
            delete data;
            return nullptr;
        }
        if (start.complete() && data->nextChunkIndex == 0 && data->decodedCount == 0) {
            for (int i = 0; i < StartChunks::kCount; ++i) {
                data->addDecodedChunk(start.chunks[i], start.sizes[i], start.sampleRate, start.format);
            }
            data->nextChunkIndex = StartChunks::kCount;
            data->streamEnded = false;
            sound->uploadDecodedChunks();
        } else {
            // A short file or one that will not open: the synchronous way.
            sound->prefillStream();
        }
    }
    sound->volumeGroup = currentVolumeGroup;
    sound->setGain(gain);
    sound->setReferenceDistance(referenceDistance);
    sound->setMaxDistance(defaultMaxDistance);
    placeInstance(sound, referenceDistance, x, y, z);
    sound->setLooping(loop);
    if (!wasPlaying) sound->play();
    return sound;
}

void SoundManager::stop(const std::string& fileName) {
    forEachInstanceOf(fileName, [](Sound* sound) { sound->stop(); });
}

bool SoundManager::fadeIn(const std::string& fileName, float seconds) {
    forEachInstanceOf(fileName, [&](Sound* sound) { sound->fadeIn(seconds); });
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    return engine->sounds.count(fileName) != 0;
}

bool SoundManager::fadeOut(const std::string& fileName, float seconds) {
    forEachInstanceOf(fileName, [&](Sound* sound) { sound->fadeOut(seconds); });
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    return engine->sounds.count(fileName) != 0;
}

bool SoundManager::isPlaying(const std::string& fileName, bool includeFadingOut) {
    bool playing = false;
    forEachInstanceOf(fileName, [&](Sound* sound) {
        if (playing || !sound->isPlaying()) return;
        playing = includeFadingOut || sound->fadeState != Sound::kFadingOut || sound->keptAlive;
    });
    return playing;
}

int SoundManager::countPlaying(const std::string& fileName) {
    int count = 0;
    if (!fileName.empty()) {
        forEachInstanceOf(fileName, [&](Sound* sound) { count += sound->isPlaying() ? 1 : 0; });
        return count;
    }
    forEachSelected(-1, true, true, [&](Sound* sound) { count += sound->isPlaying() ? 1 : 0; });
    return count;
}

void SoundManager::stopAll(int32_t group, bool plain, bool streams) {
    forEachSelected(group, plain, streams, [](Sound* sound) { sound->stop(); });
}

void SoundManager::fadeOutGroup(int32_t group, bool plain, bool streams, float seconds) {
    forEachSelected(group, plain, streams, [&](Sound* sound) { sound->fadeOut(seconds); });
}

void SoundManager::fadeOutGroupLoops(int32_t group, float seconds) {
    forEachSelected(group, true, false, [&](Sound* sound) {
        if (sound->looping && !sound->keptAlive) sound->fadeOut(seconds);
    });
}

void SoundManager::unloadAll(int32_t group, bool includeStreams, bool clearKeptAlive) {
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    for (auto& [name, data] : engine->sounds) {
        if (group >= 0 && data->volumeGroup != group) continue;
        if (data->isStream && !includeStreams) continue;
        bool held = false;
        for (Sound* sound : data->instances) {
            if (clearKeptAlive) {
                sound->keptAlive = false;
            } else {
                held = held || sound->keptAlive;
            }
        }
        if (!held) releaseQueue.push_back(name);
    }
}

void SoundManager::unload(const std::string& fileName) { releaseQueue.push_back(fileName); }

void SoundManager::pauseAll() {
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    if (suspendCount.load() <= 0) pausedSounds.clear();
    for (auto& [name, data] : engine->sounds) {
        for (Sound* sound : data->instances) {
            if (!sound->isPlaying()) continue;
            sound->pause();
            pausedSounds.push_back(sound);
        }
    }
    suspendCount.fetch_add(1);
}

void SoundManager::resumeAll() {
    if (suspendCount.load() < 1) return;
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    if (suspendCount.fetch_sub(1) - 1 > 0) return;
    replayPaused();
}

void SoundManager::replayPaused() {
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    if (suspendCount.load() > 0) return;
    for (Sound* sound : pausedSounds) sound->play();
    pausedSounds.clear();
}

void SoundManager::updateVolumes() {
    forEachSelected(-1, true, true, [](Sound* sound) { sound->setGain(sound->getGain()); });
}

void SoundManager::setListenerPosition(float x, float y, float z) {
    if (suspended()) return;
    ISoundEngine::current()->setListenerPosition(x, y, z);
}

void SoundManager::setListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                          float upZ) {
    if (suspended()) return;
    ISoundEngine::current()->setListenerOrientation(forwardX, forwardY, forwardZ, upX, upY, upZ);
}

void SoundManager::postUpdate() {
    if (suspended()) return;
    if (!throttleTable.empty()) {
        const float step = frameStep();
        for (auto it = throttleTable.begin(); it != throttleTable.end();) {
            it->second -= step;
            it = it->second <= 0.0f ? throttleTable.erase(it) : std::next(it);
        }
    }
    if (releaseQueue.empty()) return;
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    for (const std::string& name : releaseQueue) {
        auto found = engine->sounds.find(name);
        if (found == engine->sounds.end()) continue;
        ISoundData* data = found->second;
        engine->sounds.erase(found);
        delete data;
    }
    releaseQueue.clear();
}

bool SoundManager::isLiveInstance(const Sound* sound) {
    if (!sound) return false;
    ISoundEngine* engine = ISoundEngine::current();
    std::lock_guard<ThreadLock> hold(engine->soundLock);
    for (auto& [name, data] : engine->sounds) {
        for (Sound* instance : data->instances) {
            if (instance == sound) return true;
        }
    }
    return false;
}

// ---- Delayed and throttled sounds ----

namespace {

FunctionFunctor<Event*> delayedSoundFunctor() { return FunctionFunctor<Event*>(&SoundManager::onDelayedSound); }

template <class Apply>
void forEachDelayObject(int kind, Apply&& apply) {
    if (kind != 2) apply(globalDelayObject());
    if (kind != 1) apply(soundDelayObject());
}

}  // namespace

int32_t SoundManager::playSoundDelayed(const std::string& fileName, bool loop, float delay, float x, float y, float z,
                                       float referenceDistance, float maxDistance) {
    lastDelayedSoundId = -1;
    if (delay <= 0.0f) {
        playSound(fileName, loop, x, y, z, referenceDistance, maxDistance);
        return -1;
    }
    const int32_t id = nextUniqueId();
    lastDelayedSoundId = id;
    auto* event = new DataEvent(id);
    event->setString("filename", fileName);
    event->setFloat("x", x);
    event->setFloat("y", y);
    event->setFloat("z", z);
    event->setFloat("refDistance", referenceDistance);
    event->setFloat("maxDistance", maxDistance);
    event->setInt("loopSound", loop ? 1 : 0);
    event->setInt("type", currentVolumeGroup);
    DelayObject& delays = currentVolumeGroup == 2 ? soundDelayObject() : globalDelayObject();
    delays.delayCall(delayedSoundFunctor(), event, delay);
    return id;
}

int32_t SoundManager::playAfter(const std::string& fileName, float delay) {
    const float* at = ISoundEngine::current()->listenerPosition;
    return playSoundDelayed(fileName, false, delay, at[0], at[1], at[2], kNonPositionalDistance, -1.0f);
}

int32_t SoundManager::playAtAfter(const std::string& fileName, float delay, float x, float y, float z) {
    return playSoundDelayed(fileName, false, delay, x, y, z, defaultReferenceDistance, -1.0f);
}

void SoundManager::onDelayedSound(Event* event) {
    const auto* values = dynamic_cast<const DataEvent*>(event);
    if (!values) return;
    const int32_t remembered = currentVolumeGroup;
    const int32_t group = values->getInt("type");
    if (group >= 0) currentVolumeGroup = group;
    playSound(values->getString("filename"), values->getInt("loopSound") != 0, values->getFloat("x"),
              values->getFloat("y"), values->getFloat("z"), values->getFloat("refDistance"),
              values->getFloat("maxDistance"));
    currentVolumeGroup = remembered;
}

bool SoundManager::cancelDelayedSound(int32_t id) {
    globalDelayObject().cancelDelayedCall(delayedSoundFunctor(), id);
    return soundDelayObject().cancelDelayedCall(delayedSoundFunctor(), id) > 0;
}

void SoundManager::cancelDelayedSounds(int kind) {
    forEachDelayObject(kind, [](DelayObject& delays) { delays.cancelDelayedCall(delayedSoundFunctor(), -1); });
}

void SoundManager::pauseDelayedSounds(int kind) {
    forEachDelayObject(kind, [](DelayObject& delays) { delays.pauseDelayedCall(delayedSoundFunctor(), -1); });
}

void SoundManager::resumeDelayedSounds(int kind) {
    forEachDelayObject(kind, [](DelayObject& delays) { delays.resumeDelayedCall(delayedSoundFunctor(), -1); });
}

Sound* SoundManager::playThrottled(const std::string& fileName, const std::string& key, float seconds) {
    if (fileName.empty() || key.empty() || throttleTable.count(key) != 0) return nullptr;
    Sound* sound = play(fileName);
    if (sound) throttleTable[key] = seconds;
    return sound;
}

}  // namespace keld
