#include "platform/linux/SoundWavOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/sound/AlFunctions.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"

namespace keld::linux_platform {

namespace {

constexpr int kFrameBytes = SoundWavRecorder::kChannels * 2;
constexpr long kHeaderBytes = 44;
// The RIFF sizes are 32-bit: a run longer than about six and a half hours
// keeps its first part.
constexpr int64_t kMaxFrames = (int64_t(0xFFFFFFFFu) - (kHeaderBytes - 8)) / kFrameBytes;
// Rendered in pieces of at most this many frames.
constexpr int64_t kPieceFrames = 4096;

void putU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
void putU16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void header(uint8_t out[kHeaderBytes], uint32_t dataBytes) {
    std::memcpy(out, "RIFF", 4);
    putU32(out + 4, uint32_t(kHeaderBytes - 8) + dataBytes);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    putU32(out + 16, 16);
    putU16(out + 20, 1);  // integer PCM
    putU16(out + 22, SoundWavRecorder::kChannels);
    putU32(out + 24, SoundWavRecorder::kRate);
    putU32(out + 28, SoundWavRecorder::kRate * kFrameBytes);
    putU16(out + 32, kFrameBytes);
    putU16(out + 34, 16);
    std::memcpy(out + 36, "data", 4);
    putU32(out + 40, dataBytes);
}

SoundDevice openLoopback() {
    return openLoopbackDevice(LoopbackFormat{SoundWavRecorder::kRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT});
}

}  // namespace

SoundWavRecorder::~SoundWavRecorder() { close(); }

bool SoundWavRecorder::open(const std::string& path, std::string& error) {
    if (file_) {
        error = "--sound-wav: already writing " + path_;
        return false;
    }
    if (path.empty()) {
        error = "--sound-wav needs a path";
        return false;
    }
    if (!al().alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "--sound-wav: this OpenAL renders no mix on request (no ALC_SOFT_loopback)";
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "--sound-wav: cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t empty[kHeaderBytes];
    header(empty, 0);
    if (std::fwrite(empty, 1, sizeof empty, file_) != sizeof empty) {
        std::fclose(file_);
        file_ = nullptr;
        error = "--sound-wav: cannot write " + path;
        return false;
    }
    path_ = path;
    written_ = 0;
    failed_ = false;
    setSoundDeviceOpener(&openLoopback);
    GlobalEvents::addEventListener(GlobalEvents::UPDATE_END, SpecificFunctor(this, &SoundWavRecorder::onFrameEnd));
    listening_ = true;
    return true;
}

bool SoundWavRecorder::close() {
    if (listening_) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_END,
                                          SpecificFunctor(this, &SoundWavRecorder::onFrameEnd));
        listening_ = false;
        setSoundDeviceOpener(nullptr);
    }
    if (!file_) return false;
    uint8_t sizes[kHeaderBytes];
    header(sizes, uint32_t(written_ * kFrameBytes));
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(sizes, 1, sizeof sizes, file_) == sizeof sizes;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) KELD_LOG_ERROR("--sound-wav: %s is incomplete", path_.c_str());
    return ok;
}

void SoundWavRecorder::onFrameEnd() { renderToClock(); }

void SoundWavRecorder::renderToClock() {
    if (!file_ || failed_) return;
    const int64_t due = std::min<int64_t>(std::llround(currentTime() * kRate), kMaxFrames);
    if (due > written_) write(due - written_);
}

void SoundWavRecorder::write(int64_t frames) {
    auto* engine = dynamic_cast<SoundEngineOpenAL*>(ISoundEngine::current());
    ALCdevice* device = engine && engine->isStarted() ? engine->device() : nullptr;
    while (frames > 0) {
        const int64_t piece = std::min(frames, kPieceFrames);
        buffer_.assign(size_t(piece) * kChannels, 0);
        if (device) al().alcRenderSamplesSOFT(device, buffer_.data(), ALCsizei(piece));
        if (std::fwrite(buffer_.data(), kFrameBytes, size_t(piece), file_) != size_t(piece)) {
            failed_ = true;
            KELD_LOG_ERROR("--sound-wav: cannot write %s", path_.c_str());
            return;
        }
        written_ += piece;
        frames -= piece;
    }
}

}  // namespace keld::linux_platform
