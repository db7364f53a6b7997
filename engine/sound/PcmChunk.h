#pragma once
// A block of PCM bytes and the format codes shared by the loader, the sound
// data and the back end.

#include <cstdint>

namespace keld {

// Layouts of PCM data.
enum SoundFormat : int32_t {
    kSoundMono8 = 0,
    kSoundStereo8 = 1,
    kSoundMono16 = 2,
    kSoundStereo16 = 3,
};

// Bytes per frame of a format code; 0 for an unknown code.
int32_t bytesPerFrame(int32_t format);

// PCM bytes. When `owned` is set the holder frees the data (it came from
// malloc); handing the chunk on moves the pointer and clears the giver's
// owned flag. Not copyable, so an owned block has one holder.
struct PcmChunk {
    uint8_t* data = nullptr;
    bool owned = false;
    int32_t size = 0;

    PcmChunk() = default;
    ~PcmChunk() { release(); }
    PcmChunk(const PcmChunk&) = delete;
    PcmChunk& operator=(const PcmChunk&) = delete;

    // Frees owned data; afterwards the chunk is empty.
    void release();
    // Moves the data into `taker` (which releases what it held first); this
    // chunk keeps the pointer but no longer owns it.
    void handTo(PcmChunk& taker);
    // Takes `size` bytes allocated with malloc.
    void adopt(uint8_t* bytes, int32_t byteCount);
};

}  // namespace keld
