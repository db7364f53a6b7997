#pragma once
// Turns sound files into PCM. The base class reads WAV files from the bundle
// (WavReader); the platform derives its loader, which also streams music.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/sound/PcmChunk.h"

namespace keld {

class ISoundLoader : public ReferenceObject {
public:
    ISoundLoader() = default;
    ~ISoundLoader() override = default;

    // Prepares chunked reading of a file.
    virtual bool openStream(const std::string& fileName) { return false; }
    virtual void closeStream() {}
    // Decodes chunk `chunkIndex` of the open file into `chunk`, writing its
    // size in bytes, format code and sample rate; past the end the chunk's
    // data stays null.
    virtual void readChunk(PcmChunk& chunk, int32_t& size, int32_t& format, int32_t& sampleRate,
                           int32_t chunkIndex) {}
    // Decodes a whole file. On failure the chunk's data stays null and nothing
    // is allocated; outputs already written may hold partial values.
    virtual void load(PcmChunk& chunk, const std::string& fileName, int32_t& size, int32_t& format,
                      int32_t& sampleRate, float& duration);
    // True while the platform wants the game's own music silent.
    virtual bool isMusicBlocked() { return false; }
    virtual bool hasMusicFile(const std::string& fileName) { return false; }

    // The installed loader, or the default when none is.
    static ISoundLoader* current();
    // The do-nothing loader of the base class (it still reads WAV files).
    static ISoundLoader* defaultLoader();
};

// Deletes the current loader unless it is the default, then installs `loader`
// (null or the default leave the default current). Installing the current
// loader again changes nothing.
void setSoundLoader(ISoundLoader* loader);
// Deletes the current loader unless it is the default; the default is current.
void resetSoundLoader();

}  // namespace keld
