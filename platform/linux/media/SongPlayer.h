#pragma once
// The player's own songs played one after another in place of the game's
// music: a streaming source of its own on the sound engine's context, fed
// from the main-thread tick. Plays, pauses, stops and skips like a music
// player; a song that does not open is skipped with a log line. Any thread
// may call it (one lock); nothing plays while the engine has no context.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/AlFunctions.h"
#include "platform/linux/media/SongDecoder.h"

namespace keld::linux_platform {

class SongPlayer {
public:
    // As the system's music player reports them: an interruption (another
    // sound took the device) and a held seek hold the song where it is.
    enum class State { Stopped = 0, Playing = 1, Paused = 2, Interrupted = 3, SeekingForward = 4, SeekingBackward = 5 };
    // `previous` within this many seconds of a song's start goes to the song
    // before; later it goes back to the start of the song.
    static constexpr double kPreviousWithinSeconds = 3.5;
    static constexpr double kSeekRate = 4.0;
    static constexpr int kBuffers = 3;
    static constexpr size_t kBufferFrames = 16384;

    SongPlayer() = default;
    // Stops; the source and buffers go while the engine's context is current.
    ~SongPlayer();
    SongPlayer(const SongPlayer&) = delete;
    SongPlayer& operator=(const SongPlayer&) = delete;

    // Replaces the queue; the first song is current, stopped.
    void setQueue(std::vector<std::string> files);
    void play();
    void pause();
    // Playing -> pause; stopped or paused -> play; interrupted or seeking:
    // nothing.
    void playPause();
    // A playing song waits, Interrupted, until the interruption ends; then
    // it plays on. Nothing in any other state.
    void beginInterruption();
    void endInterruption();
    // A held seek from playing or paused, as a music player's scan: the
    // sound is held while the place in the song moves kSeekRate seconds a
    // second (the process clock's) forward or back; its end plays on from
    // there in the state before. Back stops at the song's start; forward past
    // its end goes on to the next song's start (past the last: stopped at
    // the first).
    void beginSeeking(bool forward);
    void endSeeking();
    void stop();
    void next();
    void previous();
    void rewind();

    // Main thread: refills the source, moves on at a song's end.
    void tick();

    State state() const;
    // The current song's index, -1 with an empty queue.
    int current() const;
    // Seconds played of the current song; while a seek is held, the place it
    // has reached.
    double currentTime() const;
    const std::vector<std::string>& queue() const { return queue_; }

private:
    bool ensureSource();
    // Opens song `index` and later ones until one opens; false past the end.
    bool openFrom(int index);
    void clearSource();
    void fill();
    double timeLocked() const;
    // Where a held seek has reached, in seconds of the song.
    double seekTargetLocked() const;

    mutable std::mutex lock_;
    std::vector<std::string> queue_;
    int index_ = -1;
    State state_ = State::Stopped;
    // What a seek returns to.
    State beforeSeek_ = State::Stopped;
    double seekFrom_ = 0.0;
    double seekStartedAt_ = 0.0;
    SongDecoder decoder_;
    bool decoderOpen_ = false;
    bool decoderEnded_ = false;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    std::vector<ALuint> buffers_;
    std::vector<ALuint> free_;
    // Frames of each queued buffer, oldest first, and of those played.
    std::deque<size_t> queuedFrames_;
    int64_t playedFrames_ = 0;
    std::vector<int16_t> scratch_;
};

}  // namespace keld::linux_platform
