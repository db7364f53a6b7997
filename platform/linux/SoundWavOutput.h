#pragma once
// --sound-wav: the mix goes to a WAV file instead of a sound card. The sound
// engine opens a loopback device, and at the end of every frame the mix is
// rendered up to the application clock, so a run of N frames at a set frame
// rate writes exactly N frame steps of samples however fast the machine
// runs them. The recorder lives on the thread that makes it until the run
// has ended; the frames render on the game thread.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld::linux_platform {

class SoundWavRecorder : public ReferenceObject {
public:
    // 16-bit stereo at this rate.
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    SoundWavRecorder() = default;
    ~SoundWavRecorder() override;
    SoundWavRecorder(const SoundWavRecorder&) = delete;
    SoundWavRecorder& operator=(const SoundWavRecorder&) = delete;

    // Creates the file and makes the sound engine's next start open the
    // loopback device. False with a message when the path cannot be written
    // or OpenAL has no loopback device.
    bool open(const std::string& path, std::string& error);
    // Writes the sizes into the header and closes the file; the engine's
    // next start opens the default device again. False when the file could
    // not be completed.
    bool close();
    bool isOpen() const { return file_ != nullptr; }

    // Frames (sample pairs) written so far.
    int64_t framesWritten() const { return written_; }

    // Game thread, once a frame: renders the mix up to the application
    // clock (silence while no sound engine runs).
    void renderToClock();

private:
    void onFrameEnd();
    void write(int64_t frames);

    std::FILE* file_ = nullptr;
    std::string path_;
    int64_t written_ = 0;
    bool failed_ = false;
    bool listening_ = false;
    std::vector<int16_t> buffer_;
};

}  // namespace keld::linux_platform
