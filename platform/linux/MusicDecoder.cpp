#include "platform/linux/MusicDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <vorbis/vorbisfile.h>
// vorbisfile.h names its reader states as bare macros, which would clash with
// constants of the same name in sources batched after this one.
#undef NOTOPEN
#undef PARTOPEN
#undef OPENED
#undef STREAMSET
#undef INITSET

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

// libvorbisfile reads the file held in memory through these.
struct MemoryCursor {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    size_t position = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* cursor = static_cast<MemoryCursor*>(source);
    if (size == 0) return 0;
    const size_t left = cursor->length - cursor->position;
    const size_t items = count < left / size ? count : left / size;
    if (items == 0) return 0;
    std::memcpy(out, cursor->bytes + cursor->position, items * size);
    cursor->position += items * size;
    return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* cursor = static_cast<MemoryCursor*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = int64_t(cursor->position);
    else if (whence == SEEK_END) base = int64_t(cursor->length);
    else if (whence != SEEK_SET) return -1;
    if (offset > int64_t(cursor->length) || offset < -int64_t(cursor->length)) return -1;
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(cursor->length)) return -1;
    cursor->position = size_t(target);
    return 0;
}

long tellMemory(void* source) { return long(static_cast<MemoryCursor*>(source)->position); }

void refuseChannels(const std::string& name, int channels) {
    logMessage("music %s has %d channels: only mono and stereo stream", name.c_str(), channels);
}

}  // namespace

struct MusicDecoder::OggReader {
    MemoryCursor cursor;
    OggVorbis_File file{};
    bool opened = false;
    ~OggReader() {
        if (opened) ov_clear(&file);
    }
};

MusicDecoder::MusicDecoder() = default;
MusicDecoder::~MusicDecoder() { close(); }

void MusicDecoder::close() {
    ogg_.reset();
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
    ogg_ = std::make_unique<OggReader>();
    ogg_->cursor = MemoryCursor{bytes_.data(), bytes_.size(), 0};
    const ov_callbacks callbacks = {&readMemory, &seekMemory, nullptr, &tellMemory};
    if (ov_open_callbacks(&ogg_->cursor, &ogg_->file, nullptr, 0, callbacks) != 0) return false;
    ogg_->opened = true;
    // Chained files play on only while every link has the first one's layout.
    const vorbis_info* first = ov_info(&ogg_->file, 0);
    if (!first) return false;
    channels_ = first->channels;
    sampleRate_ = first->rate > long(std::numeric_limits<int32_t>::max()) ? 0 : int32_t(first->rate);
    const long links = ov_streams(&ogg_->file);
    for (long link = 1; link < links; ++link) {
        const vorbis_info* info = ov_info(&ogg_->file, int(link));
        if (!info || info->rate != first->rate) return false;
        if (info->channels != first->channels) {
            channels_ = info->channels > first->channels ? info->channels : first->channels;
            if (channels_ <= 2) return false;
            return true;  // refused by the caller, named
        }
    }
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
    OggVorbis_File* file = &ogg_->file;
    // Reading on from where the last chunk ended needs no seek.
    if (ov_pcm_tell(file) != firstFrame && ov_pcm_seek(file, firstFrame) != 0) return 0;
    const int64_t frameBytes = int64_t(channels_) * 2;
    int64_t frames = 0;
    int holes = 0;
    while (frames < maxFrames) {
        const int64_t want = (maxFrames - frames) * frameBytes;
        const int asked = int(want < 65536 ? want : 65536);
        int link = 0;
        const long got = ov_read(file, reinterpret_cast<char*>(out + frames * channels_), asked, 0, 2, 1, &link);
        if (got == OV_HOLE && ++holes < 64) continue;  // a gap in the pages: read on
        if (got <= 0) break;
        frames += got / frameBytes;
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
