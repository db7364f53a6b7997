#include "platform/linux/media/SongDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/string/PathNames.h"
#include "engine/sound/PcmChunk.h"
#include "platform/linux/MusicDecoder.h"

namespace keld::linux_platform {

struct SongDecoder::Source {
    // Ogg and WAV: the landed decoder, chunk by chunk.
    MusicDecoder music;
    int32_t nextChunk = 0;
    PcmChunk chunk;
    int32_t chunkBytes = 0;
    int32_t chunkUsed = 0;
    // Everything else: libsndfile.
    SNDFILE* file = nullptr;
    sf_count_t fileFrames = 0;

    ~Source() {
        if (file) sf_close(file);
    }
};

SongDecoder::SongDecoder() = default;
SongDecoder::~SongDecoder() = default;

bool SongDecoder::isSongFile(const std::string& path) {
    const std::string extension = fileExtensionLowerCase(path);
    return extension == "ogg" || extension == "wav" || extension == "flac" || extension == "mp3";
}

void SongDecoder::close() {
    source_.reset();
    channels_ = 0;
    sampleRate_ = 0;
}

bool SongDecoder::open(const std::string& path, std::string& error) {
    close();
    auto source = std::make_unique<Source>();
    const std::string extension = fileExtensionLowerCase(path);
    if (extension == "ogg" || extension == "wav") {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot be read";
            return false;
        }
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!source->music.open(std::move(bytes), extension == "ogg" ? MusicKind::Ogg : MusicKind::Wav, path)) {
            error = "no readable Ogg Vorbis or WAV file";
            return false;
        }
        channels_ = source->music.channels();
        sampleRate_ = source->music.sampleRate();
    } else {
        SF_INFO info{};
        source->file = sf_open(path.c_str(), SFM_READ, &info);
        if (!source->file) {
            error = std::string("not a song libsndfile reads (") + sf_strerror(nullptr) + ")";
            return false;
        }
        if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
            error = "more than two channels or no sample rate";
            return false;
        }
        channels_ = info.channels;
        sampleRate_ = info.samplerate;
        source->fileFrames = info.frames;
    }
    source_ = std::move(source);
    return true;
}

size_t SongDecoder::read(int16_t* out, size_t frames) {
    if (!source_) return 0;
    Source& s = *source_;
    if (s.file) return static_cast<size_t>(std::max<sf_count_t>(0, sf_readf_short(s.file, out, sf_count_t(frames))));
    const size_t frameBytes = size_t(channels_) * 2;
    size_t done = 0;
    while (done < frames) {
        if (s.chunkUsed >= s.chunkBytes) {
            int32_t format = 0, rate = 0;
            s.chunk.release();
            s.chunkBytes = 0;
            s.chunkUsed = 0;
            s.music.readChunk(s.chunk, s.chunkBytes, format, rate, s.nextChunk++);
            if (!s.chunk.data || s.chunkBytes <= 0) break;
        }
        const size_t take = std::min(frames - done, size_t(s.chunkBytes - s.chunkUsed) / frameBytes);
        if (take == 0) break;
        std::memcpy(out + done * size_t(channels_), s.chunk.data + s.chunkUsed, take * frameBytes);
        s.chunkUsed += int32_t(take * frameBytes);
        done += take;
    }
    return done;
}

size_t SongDecoder::skip(size_t frames) {
    if (!source_ || frames == 0) return 0;
    Source& s = *source_;
    if (s.file && s.fileFrames > 0) {
        const sf_count_t at = sf_seek(s.file, 0, SEEK_CUR);
        if (at >= 0 && at <= s.fileFrames) {
            const sf_count_t to = std::min<sf_count_t>(s.fileFrames, at + sf_count_t(frames));
            if (sf_seek(s.file, to, SEEK_SET) >= 0) return size_t(to - at);
        }
    }
    // No seek here: read through.
    std::vector<int16_t> scratch(4096 * size_t(std::max(1, channels_)));
    size_t done = 0;
    while (done < frames) {
        const size_t got = read(scratch.data(), std::min<size_t>(4096, frames - done));
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace keld::linux_platform
