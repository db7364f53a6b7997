#include "engine/sound/SoundEngineOpenAL.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/sound/ISoundData.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDataOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundOpenAL.h"

namespace keld {

std::vector<SoundSource>& soundSources() {
    static auto* pool = new std::vector<SoundSource>();
    return *pool;
}

namespace {

void installEngine() { setSoundEngine(new SoundEngineOpenAL()); }
void removeEngine() { resetSoundEngine(); }

void addInstallListeners() {
    GlobalEvents::addEventListener(GlobalEvents::INITIALIZE_INTERFACES, FunctionFunctor<>(&installEngine));
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_DESTROYING, FunctionFunctor<>(&removeEngine));
}

void removeInstallListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::INITIALIZE_INTERFACES, FunctionFunctor<>(&installEngine));
    GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_DESTROYING, FunctionFunctor<>(&removeEngine));
}

INITIALIZER(addInstallListeners, removeInstallListeners);

// Pauses between attempts at OpenAL are real time, not the process clock:
// they wait for the audio system, and a test's frozen clock must not stall
// them.
void pauseMicroseconds(float microseconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(microseconds)));
}

// Back to a fresh entry: the next start-up generates its source again.
void resetEntry(SoundSource& entry, int index) {
    entry = SoundSource{};
    entry.reservedForStreams = index < kStreamSourceCount;
    entry.streamMode = entry.reservedForStreams;
}

}  // namespace

SoundEngineOpenAL::SoundEngineOpenAL() {
    waitingForCreation_ = true;
    GlobalEvents::addEventListener(GlobalEvents::APPLICATION_CREATED,
                                   SpecificFunctor(this, &SoundEngineOpenAL::onApplicationCreated));
}

void SoundEngineOpenAL::onApplicationCreated() { start(); }

bool SoundEngineOpenAL::start() {
    if (waitingForCreation_) {
        waitingForCreation_ = false;
        GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_CREATED,
                                          SpecificFunctor(this, &SoundEngineOpenAL::onApplicationCreated));
    }
    if (context_) return true;

    SoundDevice opened;
    for (int attempt = 0; attempt < kDeviceAttempts; ++attempt) {
        if (attempt > 0) pauseMicroseconds(kDeviceRetryMicroseconds);
        opened = openSoundDevice();
        if (opened.device) break;
    }
    if (!opened.device) {
        logMessage("no sound device: sound is off");
        return false;
    }
    ALCcontext* context =
        al().alcCreateContext(opened.device, opened.contextAttributes.empty() ? nullptr : opened.contextAttributes.data());
    if (!context) {
        al().alcCloseDevice(opened.device);
        logMessage("no sound device: sound is off");
        return false;
    }
    device_ = opened.device;
    context_ = context;
    al().alcMakeContextCurrent(context_);

    {
        std::lock_guard<ThreadLock> hold(soundLock);
        std::vector<SoundSource>& pool = soundSources();
        if (pool.size() < static_cast<size_t>(kSoundSourceCount)) {
            const int from = static_cast<int>(pool.size());
            pool.resize(kSoundSourceCount);
            for (int i = from; i < kSoundSourceCount; ++i) resetEntry(pool[i], i);
        }
        for (SoundSource& entry : pool) {
            if (entry.source != 0) continue;
            ALuint source = 0;
            al().alGenSources(1, &source);
            entry.source = source;
        }
    }

    setListenerPosition(0.0f, 0.0f, 0.0f);
    setListenerOrientation(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f);
    al().alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);

    running_ = true;
    streamThread_ = startThread(&SoundEngineOpenAL::streamThreadBody, this, "RK_SoundStream");
    GlobalEvents::addEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &SoundEngineOpenAL::onUpdate));
    updateListening_ = true;
    return true;
}

void SoundEngineOpenAL::streamThreadBody(void* argument) {
    auto* engine = static_cast<SoundEngineOpenAL*>(argument);
    while (engine->running_) {
        if (KeldApplication::current()) ISoundEngine::current()->update();
        std::unique_lock<std::mutex> pause(engine->wakeMutex_);
        engine->wake_.wait_for(pause, std::chrono::duration<double>(kStreamPassSeconds),
                               [engine] { return !engine->running_; });
    }
}

void SoundEngineOpenAL::onUpdate() { updateSources(false); }

SoundEngineOpenAL::~SoundEngineOpenAL() {
    if (waitingForCreation_) {
        GlobalEvents::removeEventListener(GlobalEvents::APPLICATION_CREATED,
                                          SpecificFunctor(this, &SoundEngineOpenAL::onApplicationCreated));
    }
    if (updateListening_) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE, SpecificFunctor(this, &SoundEngineOpenAL::onUpdate));
    }
    if (streamThread_ != 0) {
        {
            std::lock_guard<std::mutex> hold(wakeMutex_);
            running_ = false;
        }
        wake_.notify_all();
        joinThread(streamThread_);
        streamThread_ = 0;
    }
    if (!context_) return;
    // The teardown's AL calls need this context, also while suspended. A
    // suspension ends with the engine as a resume would end it: the count
    // outlives the engine, and an engine started later would stay silent.
    const bool wasCurrent = al().alcGetCurrentContext() != nullptr;
    al().alcMakeContextCurrent(context_);
    if (!wasCurrent) {
        int32_t count = SoundManager::suspendCount.load();
        while (count > 0 && !SoundManager::suspendCount.compare_exchange_weak(count, count - 1)) {
        }
    }

    std::lock_guard<ThreadLock> hold(soundLock);
    SoundManager::cancelDelayedSounds(-1);
    // Whatever is still loaded goes now; each data deletes its instances first.
    while (!sounds.empty()) {
        ISoundData* data = sounds.begin()->second;
        sounds.erase(sounds.begin());
        delete data;
    }
    // Nothing is left for the release queue to find.
    SoundManager::releaseQueue.clear();
    processBufferDeletes(true);

    std::vector<SoundSource>& pool = soundSources();
    for (int i = 0; i < static_cast<int>(pool.size()); ++i) {
        if (pool[i].source != 0) {
            ALuint source = pool[i].source;
            al().alDeleteSources(1, &source);
        }
        resetEntry(pool[i], i);
    }
    // With the sources gone nothing holds a buffer any more.
    processBufferDeletes(true);
    if (!pending_.empty()) {
        logMessage("sound shutdown: %d buffers could not be deleted", static_cast<int>(pending_.size()));
        pending_.clear();
    }

    al().alcMakeContextCurrent(nullptr);
    // Cleared first: the device watch stops asking before the device goes.
    ALCcontext* context = context_.exchange(nullptr);
    ALCdevice* device = device_.exchange(nullptr);
    al().alcDestroyContext(context);
    al().alcCloseDevice(device);
}

ISoundData* SoundEngineOpenAL::createSoundData(const std::string& fileName, bool isStream) {
    if (!context_) return nullptr;
    return new SoundDataOpenAL(fileName, isStream, this);
}

void SoundEngineOpenAL::suspendContext() {
    if (!context_) return;
    SoundManager::suspendCount.fetch_add(1);
    al().alcMakeContextCurrent(nullptr);
}

void SoundEngineOpenAL::resumeContext() {
    if (!context_) return;
    const bool wasCurrent = al().alcGetCurrentContext() != nullptr;
    al().alcMakeContextCurrent(context_);
    if (wasCurrent) return;
    int32_t count = SoundManager::suspendCount.load();
    while (count > 0 && !SoundManager::suspendCount.compare_exchange_weak(count, count - 1)) {
    }
    // Whichever resume ends the suspension brings back what pauseAll paused.
    if (count == 1) {
        std::lock_guard<ThreadLock> hold(soundLock);
        SoundManager::replayPaused();
    }
}

void SoundEngineOpenAL::setListenerPosition(float x, float y, float z) {
    std::lock_guard<ThreadLock> hold(soundLock);
    if (context_) al().alListener3f(AL_POSITION, x, y, z);
    listenerPosition[0] = x;
    listenerPosition[1] = y;
    listenerPosition[2] = z;
    for (auto& [name, data] : sounds) {
        for (Sound* sound : data->instances) {
            if (sound->nonPositional) sound->setPosition(false, x, y, z);
        }
    }
}

void SoundEngineOpenAL::setListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                               float upZ) {
    listenerForward[0] = forwardX;
    listenerForward[1] = forwardY;
    listenerForward[2] = forwardZ;
    if (!context_) return;
    const ALfloat orientation[6] = {forwardX, forwardY, forwardZ, upX, upY, upZ};
    al().alListenerfv(AL_ORIENTATION, orientation);
}

void SoundEngineOpenAL::updateSources(bool streamsOnly) {
    if (SoundManager::suspendCount.load() > 0 || !context_) return;
    std::lock_guard<ThreadLock> hold(soundLock);
    for (SoundSource& entry : soundSources()) {
        if (streamsOnly && !entry.streamMode) continue;
        if (!entry.owner) continue;
        entry.owner->update();
        if (!entry.playing && !entry.paused && !entry.owner->keptAlive) freeFinished(entry);
    }
    processBufferDeletes(false);
}

void SoundEngineOpenAL::freeFinished(SoundSource& entry) {
    SoundOpenAL* sound = entry.owner;
    ISoundData* data = sound->data;
    if (data) {
        auto& list = data->instances;
        list.erase(std::remove(list.begin(), list.end(), sound), list.end());
    }
    auto& paused = SoundManager::pausedSounds;
    paused.erase(std::remove(paused.begin(), paused.end(), sound), paused.end());
    delete sound;
    if (!data || data->keepLoaded || !data->instances.empty()) return;
    auto found = sounds.find(data->name);
    if (found != sounds.end() && found->second == data) sounds.erase(found);
    delete data;
}

void SoundEngineOpenAL::scheduleBufferDelete(uint32_t buffer) {
    std::lock_guard<ThreadLock> hold(soundLock);
    auto [it, inserted] = pending_.try_emplace(buffer, kBufferDeleteDelay);
    if (!inserted) it->second = kBufferDeleteRepeatDelay;
}

bool SoundEngineOpenAL::deleteBuffer(uint32_t buffer) {
    const ALuint name = buffer;
    al().alGetError();
    al().alDeleteBuffers(1, &name);
    for (int retry = 0; retry < kBufferDeleteRetries; ++retry) {
        if (al().alGetError() != AL_INVALID_OPERATION) return true;
        pauseMicroseconds(kBufferDeleteRetryMicroseconds);
        al().alDeleteBuffers(1, &name);
    }
    return al().alGetError() != AL_INVALID_OPERATION;
}

void SoundEngineOpenAL::processBufferDeletes(bool force) {
    std::lock_guard<ThreadLock> hold(soundLock);
    const float step = frameStep();
    for (auto it = pending_.begin(); it != pending_.end();) {
        it->second -= step;
        if ((it->second <= 0.0f || force) && deleteBuffer(it->first)) {
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace keld
