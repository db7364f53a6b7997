// Streams arbitrary bytes as music: a file starting "RIFF" as WAV, anything
// else as Ogg Vorbis. Every chunk from 0 to the end, then the whole file. A
// chunk holds whole 16-bit frames, at most one chunk's worth, and the first
// empty chunk is the end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/MusicDecoder.h"
#include "fuzz/FuzzTarget.h"

using keld::linux_platform::kMusicChunkFrames;
using keld::linux_platform::MusicDecoder;
using keld::linux_platform::MusicKind;

namespace {

// Past this many chunks an input only costs time.
constexpr int32_t kMaxChunks = 64;

void musicChunksCheck(const keld::PcmChunk& chunk, int32_t size, int32_t format, int32_t rate, int64_t maxBytes) {
    if (!chunk.data) return;
    if (format != keld::kSoundMono16 && format != keld::kSoundStereo16) std::abort();
    const int32_t frame = keld::bytesPerFrame(format);
    if (!chunk.owned || chunk.size != size || size <= 0 || size % frame != 0 || rate <= 0) std::abort();
    if (maxBytes > 0 && size > maxBytes) std::abort();
    // Touch every byte: a short buffer shows under the address sanitizer.
    volatile uint8_t sum = 0;
    for (int32_t i = 0; i < size; ++i) sum = uint8_t(sum + chunk.data[i]);
}

}  // namespace

KELD_FUZZ_TARGET(music_chunks)(const uint8_t* data, size_t size) {
    const MusicKind kind = size >= 4 && std::memcmp(data, "RIFF", 4) == 0 ? MusicKind::Wav : MusicKind::Ogg;
    MusicDecoder decoder;
    if (!decoder.open(std::vector<uint8_t>(data, data + size), kind, "fuzz")) {
        keld::PcmChunk chunk;
        int32_t bytes = 0, format = -1, rate = 0;
        decoder.readChunk(chunk, bytes, format, rate, 0);
        if (chunk.data) std::abort();
        return 0;
    }
    const int64_t chunkBytes = int64_t(kMusicChunkFrames) * decoder.channels() * 2;
    for (int32_t index = 0; index < kMaxChunks; ++index) {
        keld::PcmChunk chunk;
        int32_t bytes = 0, format = -1, rate = 0;
        decoder.readChunk(chunk, bytes, format, rate, index);
        musicChunksCheck(chunk, bytes, format, rate, chunkBytes);
        if (!chunk.data) break;
    }
    keld::PcmChunk whole;
    int32_t bytes = 0, format = -1, rate = 0;
    decoder.readChunk(whole, bytes, format, rate, -1);
    musicChunksCheck(whole, bytes, format, rate, 0);
    return 0;
}
