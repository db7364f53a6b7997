#pragma once
// Plays one movie file or address with FFmpeg: the container is opened, its
// picture stream (and first sound stream, when there is one) decoded, the
// pictures scaled to RGBA and the sound resampled to 16-bit stereo at
// kSoundRate. A worker thread decodes ahead into a bounded queue; the game
// takes pictures and sound by movie time. The bytes are outside input: a
// picture larger than kMaxPictureSide on either side, a file without a
// picture stream or one FFmpeg cannot read refuses the open.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace keld::linux_platform {

struct MoviePicture {
    int width = 0;
    int height = 0;
    // Seconds from the movie's start.
    double time = 0.0;
    // width * height * 4 bytes, rows top first.
    std::vector<uint8_t> rgba;
};

class MoviePlayback {
public:
    static constexpr int kMaxPictureSide = 4096;
    static constexpr size_t kMaxQueuedPictures = 8;
    static constexpr int kSoundRate = 44100;
    // Sound frames the queue holds at most: one second.
    static constexpr size_t kMaxQueuedSoundFrames = kSoundRate;

    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // Opens a file path, or with `isFile` false an http or https address (no
    // other protocol is followed, in the address or inside the file). False
    // with the reason in `error`.
    bool open(const std::string& path, bool isFile, std::string& error);
    // The same over bytes in memory (kept by the caller while open).
    bool openBytes(const uint8_t* data, size_t size, std::string& error);
    void close();
    bool isOpen() const;

    // Pictures come out at this size (aspect not kept); 0 keeps the movie's.
    // Set before the first picture is decoded.
    void setPictureSize(int width, int height);
    int movieWidth() const;
    int movieHeight() const;
    bool hasSound() const;
    // Seconds; 0 when the container does not say.
    double duration() const;

    // Decodes on the calling thread up to the next queued picture or sound;
    // false once the end is reached (or on a read error). Not while the
    // worker runs.
    bool decodeStep();
    // Starts or stops the worker, which decodes while the queue has room.
    void start();
    void stop();

    // The latest picture due at `seconds` into the movie, earlier ones
    // dropped; false when none is due yet.
    bool takePicture(double seconds, MoviePicture& out);
    // Up to `frames` stereo frames of sound, oldest first; the frames given.
    size_t takeSound(int16_t* out, size_t frames);
    size_t queuedPictures() const;
    size_t queuedSoundFrames() const;
    // Decoding reached the end and every picture was taken.
    bool ended() const;
    // Nothing left for the worker to do until something is taken.
    bool decoderIdle() const;

private:
    struct Codec;
    bool finishOpen(std::string& error);
    // One packet read and decoded; false at the end.
    bool decodePacket();
    void receivePictures();
    void receiveSound();
    void workerBody();
    bool hasRoom() const;

    struct State;
    std::unique_ptr<State> s_;
    mutable std::mutex lock_;
    std::condition_variable room_;
    std::thread worker_;
    bool stopping_ = false;
    std::deque<MoviePicture> pictures_;
    // Buffers of pictures taken, used again for the next ones.
    std::vector<std::vector<uint8_t>> spare_;
    // Interleaved samples; those before soundRead_ were taken.
    std::vector<int16_t> sound_;
    size_t soundRead_ = 0;
    bool decodeEnded_ = false;
};

}  // namespace keld::linux_platform
