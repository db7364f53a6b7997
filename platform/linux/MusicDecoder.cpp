#include "platform/linux/MusicDecoder.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <stb/stb_vorbis.h>

#include "engine/core/os/Log.h"

namespace keld::linux_platform {

namespace {

// A whole-file read stops here: a small hostile file can decode to hours of
// audio. Ten minutes of 48 kHz.
constexpr int64_t kMaxWholeFileFrames = int64_t(48000) * 600;
constexpr uint16_t kIntegerPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;

uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void refuseChannels(const std::string& name, int channels) {
    logMessage("music %s has %d channels: only mono and stereo stream", name.c_str(), channels);
}

}  // namespace

MusicDecoder::~MusicDecoder() { close(); }

void MusicDecoder::close() {
    if (vorbis_) stb_vorbis_close(vorbis_);
    vorbis_ = nullptr;
    bytes_.clear();
    bytes_.shrink_to_fit();
    open_ = false;
    channels_ = sampleRate_ = 0;
    dataOffset_ = 0;
    wavFrames_ = 0;
    bytesPerSample_ = blockAlign_ = 0;
}

bool MusicDecoder::open(std::vector<uint8_t> bytes, MusicKind kind, const std::string& name) {
    close();
    if (bytes.size() > size_t(std::numeric_limits<int32_t>::max())) return false;
    bytes_ = std::move(bytes);
    kind_ = kind;
    const bool read = kind == MusicKind::Ogg ? openOgg() : openWav();
    if (read && (channels_ < 1 || channels_ > 2)) {
        refuseChannels(name, channels_);
        close();
        return false;
    }
    if (!read || sampleRate_ <= 0) {
        close();
        return false;
    }
    open_ = true;
    return true;
}

bool MusicDecoder::openOgg() {
    int error = 0;
    vorbis_ = stb_vorbis_open_memory(bytes_.data(), int(bytes_.size()), &error, nullptr);
    if (!vorbis_) return false;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis_);
    channels_ = info.channels;
    sampleRate_ = info.sample_rate > unsigned(std::numeric_limits<int32_t>::max()) ? 0 : int32_t(info.sample_rate);
    return true;
}

bool MusicDecoder::openWav() {
    const uint8_t* p = bytes_.data();
    const size_t length = bytes_.size();
    if (length < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    size_t at = 12;
    bool haveFormat = false;
    int32_t bits = 0;
    // Chunks in any order; a data chunk that runs past the file keeps what is there.
    while (at + 8 <= length) {
        const uint8_t* tag = p + at;
        const uint32_t chunkSize = readU32(p + at + 4);
        at += 8;
        const size_t available = length - at;
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) return false;
            const uint16_t audioFormat = readU16(p + at);
            channels_ = readU16(p + at + 2);
            const uint32_t rate = readU32(p + at + 4);
            blockAlign_ = readU16(p + at + 12);
            bits = readU16(p + at + 14);
            if (rate > uint32_t(std::numeric_limits<int32_t>::max())) return false;
            sampleRate_ = int32_t(rate);
            if (channels_ < 1 || channels_ > 2) return true;  // refused by the caller, named
            if (audioFormat != kIntegerPcm && audioFormat != kExtensible) return false;
            if (bits != 8 && bits != 16) return false;
            bytesPerSample_ = bits / 8;
            // The block alignment the file states may be wrong; the frame is what the samples take.
            blockAlign_ = bytesPerSample_ * channels_;
            haveFormat = true;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            if (!haveFormat) return false;
            dataOffset_ = at;
            const size_t dataBytes = chunkSize < available ? chunkSize : available;
            wavFrames_ = int64_t(dataBytes / size_t(blockAlign_));
            return true;
        }
        if (chunkSize > available) return false;
        at += chunkSize + (chunkSize & 1u);
    }
    return false;
}

int64_t MusicDecoder::decode(int16_t* out, int64_t firstFrame, int64_t maxFrames) {
    return kind_ == MusicKind::Ogg ? decodeOgg(out, firstFrame, maxFrames) : decodeWav(out, firstFrame, maxFrames);
}

int64_t MusicDecoder::decodeOgg(int16_t* out, int64_t firstFrame, int64_t maxFrames) {
    if (firstFrame > int64_t(std::numeric_limits<int32_t>::max())) return 0;
    // Reading on from where the last chunk ended needs no seek.
    if (stb_vorbis_get_sample_offset(vorbis_) != int(firstFrame)) {
        const int sought = firstFrame == 0 ? stb_vorbis_seek_start(vorbis_)
                                           : stb_vorbis_seek(vorbis_, unsigned(firstFrame));
        if (!sought) return 0;
    }
    int64_t frames = 0;
    while (frames < maxFrames) {
        const int64_t want = maxFrames - frames;
        const int asked = int((want > kMusicChunkFrames ? kMusicChunkFrames : want) * channels_);
        const int got = stb_vorbis_get_samples_short_interleaved(vorbis_, channels_, out + frames * channels_, asked);
        if (got <= 0) break;
        frames += got;
    }
    return frames;
}

int64_t MusicDecoder::decodeWav(int16_t* out, int64_t firstFrame, int64_t maxFrames) {
    if (firstFrame >= wavFrames_) return 0;
    const int64_t frames = wavFrames_ - firstFrame < maxFrames ? wavFrames_ - firstFrame : maxFrames;
    const uint8_t* in = bytes_.data() + dataOffset_ + size_t(firstFrame) * size_t(blockAlign_);
    const int64_t samples = frames * channels_;
    if (bytesPerSample_ == 2) {
        for (int64_t i = 0; i < samples; ++i) out[i] = int16_t(readU16(in + 2 * i));
    } else {
        // 8-bit samples are unsigned around 128.
        for (int64_t i = 0; i < samples; ++i) out[i] = int16_t((int(in[i]) - 128) * 256);
    }
    return frames;
}

void MusicDecoder::readChunk(PcmChunk& chunk, int32_t& size, int32_t& format, int32_t& sampleRate, int32_t index) {
    chunk.release();
    if (!open_) return;
    const int64_t frameBytes = int64_t(channels_) * 2;
    int64_t frames = 0;
    uint8_t* data = nullptr;
    if (index >= 0) {
        data = static_cast<uint8_t*>(std::malloc(size_t(kMusicChunkFrames * frameBytes)));
        if (!data) return;
        frames = decode(reinterpret_cast<int16_t*>(data), int64_t(index) * kMusicChunkFrames, kMusicChunkFrames);
    } else {
        // The whole file, grown a chunk at a time.
        int64_t capacity = 0;
        for (;;) {
            if (capacity + kMusicChunkFrames > kMaxWholeFileFrames) break;
            auto* grown = static_cast<uint8_t*>(std::realloc(data, size_t((capacity + kMusicChunkFrames) * frameBytes)));
            if (!grown) break;
            data = grown;
            capacity += kMusicChunkFrames;
            const int64_t got = decode(reinterpret_cast<int16_t*>(data) + frames * channels_, frames, kMusicChunkFrames);
            frames += got;
            if (got < kMusicChunkFrames) break;
        }
    }
    if (frames <= 0) {
        std::free(data);
        return;
    }
    size = int32_t(frames * frameBytes);
    format = channels_ == 1 ? kSoundMono16 : kSoundStereo16;
    sampleRate = sampleRate_;
    chunk.adopt(data, size);
}

}  // namespace keld::linux_platform
