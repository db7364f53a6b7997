#pragma once
// Something to hear until the game brings its own sound: the music loop,
// started by the device's name for it ("music_loop.caf", which plays the
// bundle's Ogg), and a short tone every second from a point that walks
// round the listener. Runs on the game thread; does nothing without a
// working sound engine.

namespace keld::linux_platform {

class SoundCheck {
public:
    static constexpr const char* kMusic = "music_loop.caf";
    static constexpr const char* kTone = "tone_mono.wav";
    static constexpr float kToneDistance = 50.0f;

    SoundCheck() = default;
    ~SoundCheck();
    SoundCheck(const SoundCheck&) = delete;
    SoundCheck& operator=(const SoundCheck&) = delete;

    // Once a frame with the current time in seconds: starts the music on the
    // first call, then plays the tone whenever a second has passed.
    void update(double now);
    // Stops the music; the sounds stay with the engine.
    void stop();

    int tonesPlayed() const { return tonesPlayed_; }
    bool musicStarted() const { return musicStarted_; }

private:
    void startMusic();
    void playTone();

    bool musicStarted_ = false;
    bool started_ = false;
    double nextTone_ = 0.0;
    int tonesPlayed_ = 0;
};

}  // namespace keld::linux_platform
