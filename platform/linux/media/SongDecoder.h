#pragma once
// Decodes one of the player's own songs, read in order: Ogg Vorbis and WAV
// through MusicDecoder, FLAC, MP3 and the other formats libsndfile reads
// through libsndfile. Mono or stereo, 16-bit.

#include <cstdint>
#include <memory>
#include <string>

namespace keld::linux_platform {

class SongDecoder {
public:
    SongDecoder();
    ~SongDecoder();
    SongDecoder(const SongDecoder&) = delete;
    SongDecoder& operator=(const SongDecoder&) = delete;

    // False (with the reason) when the file is no song either decoder reads,
    // or has more than two channels.
    bool open(const std::string& path, std::string& error);
    void close();
    // Up to `frames` frames, interleaved; 0 at the end.
    size_t read(int16_t* out, size_t frames);
    // Passes over up to `frames` frames; the number passed, fewer at the end.
    size_t skip(size_t frames);
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }

    // The extensions the music folder is searched for, lower case.
    static bool isSongFile(const std::string& path);

private:
    struct Source;
    std::unique_ptr<Source> source_;
    int channels_ = 0;
    int sampleRate_ = 0;
};

}  // namespace keld::linux_platform
