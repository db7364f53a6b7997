#pragma once
// Decodes a music file held in memory, Ogg Vorbis or WAV, to interleaved
// 16-bit PCM in chunks of kMusicChunkFrames frames. One decoder serves one
// thread; the loader keeps one per thread that streams.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/PcmChunk.h"

namespace keld::linux_platform {

inline constexpr int32_t kMusicChunkFrames = 32768;

enum class MusicKind { Ogg, Wav };

class MusicDecoder {
public:
    MusicDecoder();
    ~MusicDecoder();
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    // Takes the file's bytes. False when they are no readable file of the
    // kind, or hold more than two channels (logged once, with `name`).
    bool open(std::vector<uint8_t> bytes, MusicKind kind, const std::string& name);
    void close();
    bool isOpen() const { return open_; }

    // Chunk `index` holds frames kMusicChunkFrames * index up to the next
    // chunk's first; a negative index decodes the whole file. The chunk owns
    // malloc'd bytes; it is empty at the end of the file or on an error.
    // Format 2 (mono) or 3 (stereo); 8-bit WAV samples are widened.
    void readChunk(PcmChunk& chunk, int32_t& size, int32_t& format, int32_t& sampleRate, int32_t index);

    int32_t channels() const { return channels_; }
    int32_t sampleRate() const { return sampleRate_; }

private:
    bool openOgg();
    bool openWav();
    // Decodes at most `maxFrames` frames from `firstFrame` into `out`, which
    // has room for them; the frames decoded.
    int64_t decode(int16_t* out, int64_t firstFrame, int64_t maxFrames);
    int64_t decodeOgg(int16_t* out, int64_t firstFrame, int64_t maxFrames);
    int64_t decodeWav(int16_t* out, int64_t firstFrame, int64_t maxFrames);

    std::vector<uint8_t> bytes_;
    MusicKind kind_ = MusicKind::Ogg;
    bool open_ = false;
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
    // libvorbisfile's reader over bytes_; null for WAV.
    struct OggReader;
    std::unique_ptr<OggReader> ogg_;
    // WAV: where the samples start, how many whole frames the file holds.
    size_t dataOffset_ = 0;
    int64_t wavFrames_ = 0;
    int32_t bytesPerSample_ = 0;
    int32_t blockAlign_ = 0;
};

}  // namespace keld::linux_platform
