#include "engine/sound/ISoundData.h"

#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace keld {

ISoundData::ISoundData(const std::string& fileName, bool isStream) : name(fileName), isStream(isStream) {}

ISoundData::~ISoundData() {
    decodedCount = 0;
    for (PcmChunk& chunk : decodedChunks) chunk.release();
}

void ISoundData::setData(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format, float duration) {
    this->duration = duration;
}

void ISoundData::forEachInstance(void (Sound::*operation)()) {
    // By index: an operation may add an instance on the way.
    for (size_t i = 0; i < instances.size(); ++i) (instances[i]->*operation)();
}

void ISoundData::requestRefill(int32_t count, bool loop) {
    refillRequest = count;
    refillLoop = loop;
}

bool ISoundData::addDecodedChunk(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format) {
    if (decodedCount < 0 || decodedCount >= kDecodedSlots) return false;
    chunk.handTo(decodedChunks[decodedCount]);
    decodedSizes[decodedCount] = size;
    this->sampleRate = sampleRate;
    this->format = format;
    ++decodedCount;
    return true;
}

float ISoundData::getVolume() { return isStream ? SoundManager::musicVolume.load() : SoundManager::soundVolume.load(); }

}  // namespace keld
