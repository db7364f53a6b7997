// Parses arbitrary bytes as a WAV file. A success holds whole frames copied
// from the input with outputs that agree; a failure holds nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/sound/WavReader.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(wav_reader)(const uint8_t* data, size_t size) {
    keld::PcmChunk chunk;
    int32_t bytes = 0, format = -1, rate = 0;
    float duration = 0.0f;
    const bool ok = keld::parseWav(data, size, chunk, bytes, format, rate, duration);
    if (!ok) {
        if (chunk.data) std::abort();
        return 0;
    }
    const int32_t frame = keld::bytesPerFrame(format);
    if (!chunk.data || !chunk.owned || chunk.size != bytes || frame == 0 || rate <= 0) std::abort();
    if (bytes <= 0 || size_t(bytes) > size || bytes % frame != 0) std::abort();
    if (!memmem(data, size, chunk.data, size_t(bytes))) std::abort();
    if (duration != float(double(bytes) / (double(rate) * frame))) std::abort();
    return 0;
}
