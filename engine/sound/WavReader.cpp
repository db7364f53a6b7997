#include "engine/sound/WavReader.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/files/ReadStream.h"

namespace keld {

namespace {

// Tags examined when looking for one chunk, the wanted one included.
constexpr int kTagsExamined = 5;
constexpr int32_t kFormatChunkSize = 16;
constexpr int16_t kIntegerPcm = 1;

bool readTag(ReadStream& in, char tag[4]) { return in.remaining() >= 4 && in.read(tag, 4); }

bool skip(ReadStream& in, int32_t count) {
    // A negative size would step backwards; an oversized one past the end.
    if (count < 0 || count > in.remaining()) return false;
    in.cursor += count;
    return true;
}

// A chunk of odd size is followed by a pad byte that its size leaves out.
bool skipChunkBody(ReadStream& in, int32_t size) {
    if (size < 0 || !skip(in, size)) return false;
    return (size & 1) == 0 || skip(in, 1);
}

// Leaves the stream after the wanted tag; unwanted chunks are skipped by
// their sizes.
bool findChunk(ReadStream& in, const char* wanted) {
    for (int examined = 0; examined < kTagsExamined; ++examined) {
        char tag[4];
        if (!readTag(in, tag)) return false;
        if (std::memcmp(tag, wanted, 4) == 0) return true;
        if (in.remaining() < 4) return false;
        if (!skipChunkBody(in, in.readInt())) return false;
    }
    return false;
}

}  // namespace

bool parseWav(const uint8_t* bytes, size_t length, PcmChunk& chunk, int32_t& size, int32_t& format,
              int32_t& sampleRate, float& duration) {
    chunk.release();
    if (!bytes || length > size_t(std::numeric_limits<int32_t>::max())) return false;
    ReadStream in(bytes, int32_t(length));

    char tag[4];
    if (!readTag(in, tag) || std::memcmp(tag, "RIFF", 4) != 0) return false;
    if (!skip(in, 4)) return false;
    if (!readTag(in, tag) || std::memcmp(tag, "WAVE", 4) != 0) return false;

    if (!findChunk(in, "fmt ")) return false;
    if (in.remaining() < 4 + kFormatChunkSize) return false;
    const int32_t formatSize = in.readInt();
    const int16_t audioFormat = in.readInt16();
    const int16_t channels = in.readInt16();
    const int32_t rate = in.readInt();
    in.readInt();    // byte rate
    in.readInt16();  // block alignment
    const int16_t bits = in.readInt16();
    if (formatSize < kFormatChunkSize || !skip(in, formatSize - kFormatChunkSize)) return false;
    if ((formatSize & 1) != 0 && !skip(in, 1)) return false;
    if (audioFormat != kIntegerPcm) return false;
    // Zeros would divide by zero; more than two channels would play as
    // stereo at the wrong speed; other depths have no format code.
    if (channels != 1 && channels != 2) return false;
    if (rate <= 0) return false;
    if (bits != 8 && bits != 16) return false;

    if (!findChunk(in, "data")) return false;
    if (in.remaining() < 4) return false;
    int32_t dataSize = in.readInt();
    if (dataSize < 0 || dataSize > in.remaining()) return false;
    // The back end refuses partial frames, and a sound without one frame
    // would play silent.
    const int32_t frameBytes = channels * (bits / 8);
    dataSize -= dataSize % frameBytes;
    if (dataSize == 0) return false;

    size = dataSize;
    sampleRate = rate;
    if (bits == 16)
        format = channels == 1 ? kSoundMono16 : kSoundStereo16;
    else
        format = channels == 1 ? kSoundMono8 : kSoundStereo8;

    auto* samples = static_cast<uint8_t*>(std::malloc(size_t(dataSize)));
    if (!samples) return false;
    std::memcpy(samples, in.cursor, size_t(dataSize));
    chunk.adopt(samples, dataSize);
    duration = float(double(dataSize) / (double(rate) * double(frameBytes)));
    return true;
}

}  // namespace keld
