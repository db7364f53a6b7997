#pragma once
// One loaded or streamed sound file with its playing instances and the
// decoded chunks waiting for upload.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/sound/PcmChunk.h"

namespace keld {

class Sound;

class ISoundData : public ReferenceObject {
public:
    static constexpr int kDecodedSlots = 8;
    static constexpr int kStreamBuffers = 4;

    ISoundData(const std::string& fileName, bool isStream);
    // Frees the decoded chunks; the back end deletes the instances first.
    ~ISoundData() override;

    // A playing instance bound to this data; null in the base class.
    virtual Sound* createInstance(bool isStream) { return nullptr; }
    // Takes a whole decoded file; the base stores the duration only.
    virtual void setData(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format, float duration);
    // Calls `operation` on every instance, in list order.
    virtual void forEachInstance(void (Sound::*operation)());
    virtual void requestRefill(int32_t count, bool loop);
    // Moves the chunk's data into the next slot. With every slot taken it
    // takes nothing and returns false; the chunk stays with the caller.
    virtual bool addDecodedChunk(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format);
    // The music volume for a stream, the sound volume otherwise.
    virtual float getVolume();

    std::string name;
    int32_t volumeGroup = -1;
    // While clear the data goes as soon as it has no instances left.
    bool keepLoaded = false;
    const bool isStream;
    bool streamEnded = false;
    int32_t nextStreamBuffer = 0;  // 0 to 3
    int32_t nextChunkIndex = 0;
    int32_t loadedSize = 0;
    // Owned; in the order created.
    std::vector<Sound*> instances;
    int32_t refillRequest = 0;
    bool refillLoop = false;
    int32_t decodedCount = 0;
    PcmChunk decodedChunks[kDecodedSlots];
    int32_t decodedSizes[kDecodedSlots] = {};
    int32_t sampleRate = 0;
    int32_t format = 0;
    float duration = 0.0f;
};

}  // namespace keld
