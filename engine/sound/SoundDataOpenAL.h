#pragma once
// The OpenAL buffers of one sound file: one buffer with the whole decoded
// file, or a ring of four buffers that a stream cycles through.

#include <cstdint>
#include <string>

#include "engine/sound/ISoundData.h"

namespace keld {

class SoundEngineOpenAL;

class SoundDataOpenAL : public ISoundData {
public:
    // `engine` deletes the stream buffers once OpenAL lets go of them; without
    // one they are deleted at once.
    SoundDataOpenAL(const std::string& fileName, bool isStream, SoundEngineOpenAL* engine = nullptr);
    // Deletes the instances (under the sound lock), the buffer at once, and
    // hands the stream buffers to the engine.
    ~SoundDataOpenAL() override;

    // Binds a new instance to the first free pool entry of the kind; null
    // when every one is taken.
    Sound* createInstance(bool isStream) override;
    void setData(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format, float duration) override;
    // Sends the chunk to the next buffer of the ring and returns that buffer.
    // A chunk of an unknown format is not sent: it is freed, the stream is
    // marked ended and 0 comes back.
    uint32_t uploadStreamChunk(PcmChunk& chunk, int32_t size, int32_t sampleRate, int32_t format);

    uint32_t buffer = 0;
    uint32_t streamBuffers[kStreamBuffers] = {};

private:
    SoundEngineOpenAL* engine_;
    bool unknownFormatLogged_ = false;
};

// The OpenAL format of a format code; 0 for an unknown code.
int alFormatOf(int32_t format);

}  // namespace keld
