#pragma once
// Reads uncompressed integer PCM WAV files (8 or 16 bits, mono or stereo).

#include <cstddef>
#include <cstdint>

#include "engine/sound/PcmChunk.h"

namespace keld {

// Parses a whole WAV file held in memory. On success `chunk` owns a malloc'd
// copy of the sample bytes (whole frames only) and the outputs hold the byte
// count, format code, sample rate in Hz and duration in seconds; returns
// true. On failure the chunk's data stays null and nothing is allocated;
// outputs already written may hold partial values.
bool parseWav(const uint8_t* bytes, size_t length, PcmChunk& chunk, int32_t& size, int32_t& format,
              int32_t& sampleRate, float& duration);

}  // namespace keld
