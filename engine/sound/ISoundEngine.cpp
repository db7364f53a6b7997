#include "engine/sound/ISoundEngine.h"

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/sound/ISoundData.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace keld {

namespace {

// Null while the default is current.
std::atomic<ISoundEngine*> installedEngine{nullptr};

void onISoundEngineTestInterfaces(Event*) { ISoundEngine::defaultEngine(); }

void addISoundEngineListeners() {
    ISoundEngine::defaultEngine();
    GlobalEvents::addEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onISoundEngineTestInterfaces));
}

void removeISoundEngineListeners() {
    GlobalEvents::removeEventListener(GlobalEvents::TEST_INTERFACES, FunctionFunctor<Event*>(&onISoundEngineTestInterfaces));
}

INITIALIZER(addISoundEngineListeners, removeISoundEngineListeners);

}  // namespace

namespace {

constexpr int kPassStreams = 8;
constexpr int kPassChunks = ISoundData::kDecodedSlots;

// One stream collected by a pass. The weak reference is made, read and
// dropped only under the sound lock: references are not thread-safe, and the
// game thread deletes data under that lock.
struct CollectedStream {
    Reference data;
    std::string name;
    int32_t nextChunk = 0;
    int32_t requested = 0;
    bool loop = false;
    bool opened = false;
    PcmChunk chunks[kPassChunks];
    int32_t sizes[kPassChunks] = {};
    int32_t decoded = 0;
    int32_t format = 0;
    int32_t sampleRate = 0;
    bool ended = false;
};

// Decodes the requested chunks of one open stream. A looping stream wraps to
// chunk 0 at the end; a file that yields nothing at all after a wrap ends the
// request instead of restarting for ever.
void decodeStream(ISoundLoader* loader, CollectedStream& stream) {
    int32_t index = stream.nextChunk;
    bool wrappedWithoutData = false;
    const int32_t wanted = stream.requested < kPassChunks ? stream.requested : kPassChunks;
    while (stream.decoded < wanted) {
        PcmChunk chunk;
        int32_t size = 0;
        int32_t format = 0;
        int32_t sampleRate = 0;
        loader->readChunk(chunk, size, format, sampleRate, index);
        if (chunk.data) {
            stream.ended = false;
            wrappedWithoutData = false;
            chunk.handTo(stream.chunks[stream.decoded]);
            stream.sizes[stream.decoded] = size;
            stream.format = format;
            stream.sampleRate = sampleRate;
            ++stream.decoded;
            ++index;
            continue;
        }
        stream.ended = true;
        if (!stream.loop || wrappedWithoutData) break;
        wrappedWithoutData = true;
        index = 0;
    }
    stream.nextChunk = index;
}

}  // namespace

void ISoundEngine::update() {
    if (SoundManager::suspendCount.load() > 0) return;
    CollectedStream streams[kPassStreams];
    int collected = 0;
    {
        std::lock_guard<ThreadLock> hold(soundLock);
        for (auto& [name, data] : sounds) {
            for (size_t i = 0; i < data->instances.size(); ++i) data->instances[i]->requestStreamRefill();
            if (data->refillRequest <= 0) continue;
            if (collected == kPassStreams) break;
            CollectedStream& stream = streams[collected++];
            stream.data.reset(data);
            stream.name = name;
            stream.nextChunk = data->nextChunkIndex;
            stream.requested = data->refillRequest;
            stream.loop = data->refillLoop;
        }
    }

    // A stream that cannot be opened keeps its request for a later pass; the
    // others are served.
    ISoundLoader* loader = ISoundLoader::current();
    for (int i = 0; i < collected; ++i) {
        CollectedStream& stream = streams[i];
        if (!loader->openStream(stream.name)) continue;
        stream.opened = true;
        decodeStream(loader, stream);
        loader->closeStream();
    }

    {
        std::lock_guard<ThreadLock> hold(soundLock);
        for (int i = 0; i < collected; ++i) {
            CollectedStream& stream = streams[i];
            auto* data = static_cast<ISoundData*>(stream.data.get());
            stream.data.reset();
            if (!data || !stream.opened) continue;
            data->streamEnded = stream.ended;
            data->nextChunkIndex = stream.nextChunk;
            for (int c = 0; c < stream.decoded; ++c) {
                data->addDecodedChunk(stream.chunks[c], stream.sizes[c], stream.sampleRate, stream.format);
            }
            data->refillRequest = 0;
        }
        updateSources(true);
    }
    // What is still held belongs to data deleted meanwhile (or found no slot).
    for (int i = 0; i < collected; ++i) {
        for (PcmChunk& chunk : streams[i].chunks) chunk.release();
    }
}

ISoundEngine* ISoundEngine::defaultEngine() {
    // Never destroyed: sound calls made while statics are torn down still
    // find a harmless engine.
    static ISoundEngine* const engine = new ISoundEngine();
    return engine;
}

ISoundEngine* ISoundEngine::current() {
    ISoundEngine* engine = installedEngine.load(std::memory_order_acquire);
    return engine ? engine : defaultEngine();
}

bool ISoundEngine::isRealEngineInstalled() { return installedEngine.load(std::memory_order_acquire) != nullptr; }

void resetSoundEngine() {
    ISoundEngine::defaultEngine();
    ISoundEngine* previous = installedEngine.exchange(nullptr, std::memory_order_acq_rel);
    delete previous;
}

void setSoundEngine(ISoundEngine* engine) {
    if (engine == installedEngine.load(std::memory_order_acquire)) return;
    resetSoundEngine();
    if (engine != ISoundEngine::defaultEngine()) installedEngine.store(engine, std::memory_order_release);
}

}  // namespace keld
