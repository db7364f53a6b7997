#include "engine/sound/SoundOpenAL.h"

#include <algorithm>
#include <cmath>

#include "engine/core/os/FrameClock.h"
#include "engine/sound/AlFunctions.h"
#include "engine/sound/ISoundLoader.h"
#include "engine/sound/SoundDataOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"

namespace keld {

SoundOpenAL::SoundOpenAL(SoundDataOpenAL* data, SoundSource* entry) : Sound(data), entry_(entry) {}

SoundOpenAL::~SoundOpenAL() {
    if (!entry_) return;
    entry_->inUse = false;
    entry_->owner = nullptr;
    al().alSourceStop(entry_->source);
    if (entry_->streamMode) {
        unqueueAll();
    } else {
        al().alSourceRewind(entry_->source);
        if (entry_->boundBuffer != 0) {
            al().alSourcei(entry_->source, AL_BUFFER, 0);
            entry_->boundBuffer = 0;
        }
    }
    entry_ = nullptr;
}

SoundDataOpenAL* SoundOpenAL::openAlData() const { return static_cast<SoundDataOpenAL*>(data); }

int32_t SoundOpenAL::queuedOnSource() const {
    ALint queued = 0;
    al().alGetSourcei(entry_->source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

void SoundOpenAL::unqueueAll() {
    // Unqueueing refuses buffers of a source that never played (they count
    // as pending, not processed); detaching the buffer clears the queue of a
    // stopped source in every case.
    const int32_t queued = queuedOnSource();
    al().alSourcei(entry_->source, AL_BUFFER, 0);
    entry_->dropQueued(queued);
}

int SoundOpenAL::unqueueProcessed() {
    ALint processed = 0;
    al().alGetSourcei(entry_->source, AL_BUFFERS_PROCESSED, &processed);
    ALuint names[8];
    for (ALint left = processed; left > 0;) {
        const ALint batch = std::min<ALint>(left, 8);
        al().alSourceUnqueueBuffers(entry_->source, batch, names);
        left -= batch;
    }
    entry_->dropQueued(processed);
    return processed;
}

void SoundOpenAL::queueBuffer(uint32_t buffer) {
    const ALuint name = buffer;
    al().alSourceQueueBuffers(entry_->source, 1, &name);
    entry_->recordQueued(buffer);
}

void SoundOpenAL::sendGain(float effective) {
    if (!entry_ || std::abs(effective - entry_->gain) < kGainEpsilon) return;
    al().alSourcef(entry_->source, AL_GAIN, effective);
    entry_->gain = effective;
}

bool SoundOpenAL::isPlaying() {
    if (!entry_) return false;
    ALint state = 0;
    al().alGetSourcei(entry_->source, AL_SOURCE_STATE, &state);
    entry_->playing = state == AL_PLAYING;
    entry_->paused = state == AL_PAUSED;
    return entry_->playing;
}

void SoundOpenAL::play() {
    if (entry_) al().alSourcePlay(entry_->source);
}

void SoundOpenAL::pause() {
    if (entry_) al().alSourcePause(entry_->source);
}

void SoundOpenAL::stop() {
    if (!entry_) return;
    if (entry_->looping) {
        entry_->looping = false;
        if (!entry_->streamMode) al().alSourcei(entry_->source, AL_LOOPING, 0);
    }
    al().alSourceStop(entry_->source);
    if (entry_->streamMode) {
        unqueueAll();
    } else {
        al().alSourceRewind(entry_->source);
    }
    if (data && data->isStream) {
        data->nextChunkIndex = 0;
        data->streamEnded = false;
    }
}

void SoundOpenAL::setPosition(bool markPositional, float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    if (entry_) {
        entry_->position[0] = x;
        entry_->position[1] = y;
        entry_->position[2] = z;
        al().alSource3f(entry_->source, AL_POSITION, x, y, z);
    }
    if (markPositional) {
        nonPositional = false;
        setReferenceDistance(SoundManager::defaultReferenceDistance);
    }
}

void SoundOpenAL::fadeIn(float seconds) {
    if (fadeState == kFadingIn) return;
    Sound::fadeIn(seconds);
    setGain(0.0f);
}

void SoundOpenAL::fadeOut(float seconds) {
    if (fadeState == kFadingOut || !isPlaying()) return;
    Sound::fadeOut(seconds);
}

void SoundOpenAL::setReferenceDistance(float distance) {
    if (entry_) al().alSourcef(entry_->source, AL_REFERENCE_DISTANCE, distance);
}

void SoundOpenAL::setMaxDistance(float distance) {
    if (entry_) al().alSourcef(entry_->source, AL_MAX_DISTANCE, distance);
}

void SoundOpenAL::setGain(float gain) {
    gain_ = std::clamp(gain, 0.0f, 1.0f);
    const float volume = data ? data->getVolume() : 1.0f;
    sendGain(std::clamp(gain_ * volume, 0.0f, 1.0f));
}

void SoundOpenAL::setPitch(float pitch) {
    pitch_ = pitch;
    if (!entry_) return;
    entry_->pitch = pitch;
    al().alSourcef(entry_->source, AL_PITCH, pitch);
}

void SoundOpenAL::setLooping(bool loop) {
    looping = loop;
    if (!entry_) return;
    const bool wanted = loop && !entry_->streamMode;
    if (wanted && !entry_->looping) {
        al().alSourcei(entry_->source, AL_LOOPING, 1);
        entry_->looping = true;
    } else if (!wanted && entry_->looping) {
        entry_->looping = false;
        if (!entry_->streamMode) al().alSourcei(entry_->source, AL_LOOPING, 0);
    }
}

void SoundOpenAL::requestStreamRefill() {
    if (!entry_ || entry_->source == 0 || !entry_->inUse || !entry_->streamMode || !data) return;
    if (data->decodedCount > 0 || data->refillRequest > 0) return;
    if (data->streamEnded && !looping) return;
    ALint processed = 0;
    al().alGetSourcei(entry_->source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0 && data->nextChunkIndex != 0) return;
    processed = unqueueProcessed();
    const int count = data->nextChunkIndex == 0 ? 4 : std::min(processed, 4);
    data->requestRefill(count, looping);
}

void SoundOpenAL::update() {
    if (!entry_ || entry_->source == 0 || !entry_->inUse) return;
    if (isPlaying()) playTime += frameStep();
    if (entry_->streamMode && data) {
        if (data->decodedCount > 0) {
            uploadDecodedChunks();
        } else if (data->refillRequest == 0 && data->streamEnded && !looping) {
            if (queuedOnSource() <= 1) stop();
        }
    }
    if (fadeState != kNoFade) {
        setGain(getGain() + fadeStep);
        if (getGain() >= fadeTarget && fadeState == kFadingIn) {
            fadeState = kNoFade;
        } else if (getGain() <= 0.0f && fadeState == kFadingOut) {
            fadeState = kNoFade;
            stop();
        }
    }
    isPlaying();
}

void SoundOpenAL::uploadDecodedChunks() {
    if (!entry_ || !entry_->streamMode || !data) return;
    SoundDataOpenAL* streamData = openAlData();
    for (int i = 0; i < data->decodedCount; ++i) {
        const uint32_t buffer = streamData->uploadStreamChunk(data->decodedChunks[i], data->decodedSizes[i],
                                                              data->sampleRate, data->format);
        if (buffer != 0) queueBuffer(buffer);
    }
    data->decodedCount = 0;
}

int SoundOpenAL::fillStreamNow(int count) {
    if (!entry_ || !data) return 0;
    ISoundLoader* loader = ISoundLoader::current();
    if (!loader->openStream(data->name)) return 0;
    SoundDataOpenAL* streamData = openAlData();
    const int32_t first = data->nextChunkIndex;
    int queued = 0;
    for (int i = 0; i < count; ++i) {
        PcmChunk chunk;
        int32_t size = 0;
        int32_t format = 0;
        int32_t sampleRate = 0;
        loader->readChunk(chunk, size, format, sampleRate, first + i);
        if (!chunk.data) {
            data->streamEnded = true;
            break;
        }
        const uint32_t buffer = streamData->uploadStreamChunk(chunk, size, sampleRate, format);
        if (buffer == 0) break;  // not playable; the data is marked ended
        data->nextChunkIndex += 1;
        queueBuffer(buffer);
        ++queued;
    }
    loader->closeStream();
    return queued;
}

void SoundOpenAL::prefillStream() {
    if (!entry_ || !data) return;
    ALint processed = 0;
    al().alGetSourcei(entry_->source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0 && data->nextChunkIndex != 0) return;
    processed = unqueueProcessed();
    const int count = data->nextChunkIndex == 0 ? 4 : std::min(processed, 4);
    const int queued = fillStreamNow(count);
    if (queued >= 1 && queued >= count) return;
    if (looping) {
        data->nextChunkIndex = 0;
        data->streamEnded = false;
        if (count - queued >= 1) fillStreamNow(count - queued);
    } else if (queuedOnSource() <= 1) {
        stop();
    }
}

void SoundOpenAL::attach(SoundDataOpenAL* newData, SoundSource* newEntry) {
    data = newData;
    entry_ = newEntry;
    if (!entry_) return;
    entry_->streamMode = newData && newData->isStream;
    entry_->inUse = true;
    if (!entry_->streamMode && newData && entry_->boundBuffer != newData->buffer) {
        al().alSourcei(entry_->source, AL_BUFFER, static_cast<ALint>(newData->buffer));
        entry_->boundBuffer = newData->buffer;
    }
    sendGain(std::clamp(gain_, 0.0f, 1.0f));
    entry_->owner = this;
}

}  // namespace keld
