#include "engine/sound/WavReader.h"

namespace keld {

bool parseWav(const uint8_t* bytes, size_t length, PcmChunk& chunk, int32_t& size, int32_t& format,
              int32_t& sampleRate, float& duration) {
    return false;
}

}  // namespace keld
