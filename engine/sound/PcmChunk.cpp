#include "engine/sound/PcmChunk.h"

#include <cstdlib>

namespace keld {

int32_t bytesPerFrame(int32_t format) {
    switch (format) {
        case kSoundMono8: return 1;
        case kSoundStereo8: return 2;
        case kSoundMono16: return 2;
        case kSoundStereo16: return 4;
        default: return 0;
    }
}

void PcmChunk::release() {
    if (owned) std::free(data);
    data = nullptr;
    owned = false;
    size = 0;
}

void PcmChunk::handTo(PcmChunk& taker) {
    if (&taker == this) return;
    taker.release();
    taker.data = data;
    taker.owned = owned;
    taker.size = size;
    owned = false;
}

void PcmChunk::adopt(uint8_t* bytes, int32_t byteCount) {
    release();
    data = bytes;
    owned = bytes != nullptr;
    size = byteCount;
}

}  // namespace keld
