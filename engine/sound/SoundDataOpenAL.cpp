#include "engine/sound/SoundDataOpenAL.h"

#include <algorithm>
#include <mutex>

#include "engine/core/os/Log.h"
#include "engine/sound/AlFunctions.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundOpenAL.h"
#include "engine/sound/SoundSource.h"

namespace keld {

int alFormatOf(int32_t format) {
    switch (format) {
        case kSoundMono8: return AL_FORMAT_MONO8;
        case kSoundStereo8: return AL_FORMAT_STEREO8;
        case kSoundMono16: return AL_FORMAT_MONO16;
        case kSoundStereo16: return AL_FORMAT_STEREO16;
        default: return 0;
    }
}

SoundDataOpenAL::SoundDataOpenAL(const std::string& fileName, bool isStream, SoundEngineOpenAL* engine)
    : ISoundData(fileName, isStream), engine_(engine) {}

SoundDataOpenAL::~SoundDataOpenAL() {
    if (!instances.empty()) {
        std::unique_lock<ThreadLock> hold;
        if (engine_) hold = std::unique_lock<ThreadLock>(engine_->soundLock);
        auto& paused = SoundManager::pausedSounds;
        for (Sound* sound : instances) {
            paused.erase(std::remove(paused.begin(), paused.end(), sound), paused.end());
            delete sound;
        }
        instances.clear();
    }
    if (buffer != 0) {
        const ALuint name = buffer;
        al().alDeleteBuffers(1, &name);
        buffer = 0;
    }
    if (!isStream) return;
    for (uint32_t& streamBuffer : streamBuffers) {
        if (streamBuffer == 0) continue;
        if (engine_) {
            // OpenAL refuses to delete a buffer still attached to a source.
            engine_->scheduleBufferDelete(streamBuffer);
        } else {
            const ALuint name = streamBuffer;
            al().alDeleteBuffers(1, &name);
        }
        streamBuffer = 0;
    }
}

Sound* SoundDataOpenAL::createInstance(bool wantStream) {
    SoundSource* free = nullptr;
    for (SoundSource& entry : soundSources()) {
        if (!entry.inUse && entry.reservedForStreams == wantStream && entry.source != 0) {
            free = &entry;
            break;
        }
    }
    if (!free) return nullptr;
    free->streamMode = wantStream;
    auto* sound = new SoundOpenAL(this, free);
    free->inUse = true;
    if (wantStream) {
        sound->sendGain(std::clamp(getVolume(), 0.0f, 1.0f));
    } else {
        if (free->boundBuffer != buffer) {
            al().alSourcei(free->source, AL_BUFFER, static_cast<ALint>(buffer));
            free->boundBuffer = buffer;
        }
        sound->sendGain(1.0f);
    }
    free->owner = sound;
    instances.push_back(sound);
    return sound;
}

void SoundDataOpenAL::setData(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format, float duration) {
    this->duration = duration;
    if (buffer == 0) {
        ALuint name = 0;
        al().alGenBuffers(1, &name);
        buffer = name;
    }
    if (const int alFormat = alFormatOf(format)) {
        al().alBufferData(buffer, alFormat, chunk.data, size, sampleRate);
        loadedSize = size;
    }
    chunk.release();
}

uint32_t SoundDataOpenAL::uploadStreamChunk(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format) {
    duration = 0.0f;
    const int alFormat = alFormatOf(format);
    if (alFormat == 0) {
        // Sent as some other layout it would play as noise: end the stream.
        chunk.release();
        streamEnded = true;
        if (!unknownFormatLogged_) {
            unknownFormatLogged_ = true;
            logMessage("sound stream %s: unknown sample format %d, stream ended", name.c_str(), format);
        }
        return 0;
    }
    uint32_t& slot = streamBuffers[nextStreamBuffer];
    if (slot == 0) {
        ALuint created = 0;
        al().alGenBuffers(1, &created);
        slot = created;
    }
    al().alBufferData(slot, alFormat, chunk.data, size, sampleRate);
    chunk.release();
    const uint32_t uploaded = slot;
    nextStreamBuffer = (nextStreamBuffer + 1) % kStreamBuffers;
    return uploaded;
}

}  // namespace keld
