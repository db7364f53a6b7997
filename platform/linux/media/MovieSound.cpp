#include "platform/linux/media/MovieSound.h"

#include "engine/sound/SoundDevice.h"
#include "platform/linux/media/MoviePlayback.h"

namespace keld::linux_platform {

namespace {

using SetThreadContext = ALCboolean (*)(ALCcontext*);

SetThreadContext setThreadContext() {
    static const auto function =
        reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    return function;
}

}  // namespace

MovieSound::~MovieSound() {
    if (context_ && bind()) {
        al().alSourceStop(source_);
        al().alSourcei(source_, AL_BUFFER, 0);
        al().alDeleteSources(1, &source_);
        al().alDeleteBuffers(static_cast<ALsizei>(all_.size()), all_.data());
        unbind();
    }
    if (context_) al().alcDestroyContext(context_);
    if (device_) al().alcCloseDevice(device_);
}

bool MovieSound::bind() { return setThreadContext() && setThreadContext()(context_); }

void MovieSound::unbind() {
    if (setThreadContext()) setThreadContext()(nullptr);
}

bool MovieSound::open() {
    if (!setThreadContext()) return false;
    SoundDevice opened = openSoundDevice();
    if (!opened.device) return false;
    ALCcontext* context = al().alcCreateContext(
        opened.device, opened.contextAttributes.empty() ? nullptr : opened.contextAttributes.data());
    if (!context) {
        al().alcCloseDevice(opened.device);
        return false;
    }
    device_ = opened.device;
    context_ = context;
    if (!bind()) return false;
    al().alGenSources(1, &source_);
    all_.resize(kBuffers);
    al().alGenBuffers(kBuffers, all_.data());
    free_ = all_;
    // Heard as it is, wherever the listener stands.
    al().alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    al().alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    unbind();
    return true;
}

void MovieSound::feed(MoviePlayback& playback, double seconds) {
    if (!context_ || !bind()) return;
    ALint processed = 0;
    al().alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        al().alSourceUnqueueBuffers(source_, 1, &buffer);
        free_.push_back(buffer);
    }
    const int64_t target = static_cast<int64_t>((seconds + kLeadSeconds) * MoviePlayback::kSoundRate);
    if (target > framesTaken_) {
        scratch_.resize(static_cast<size_t>(target - framesTaken_) * 2);
        const size_t got = playback.takeSound(scratch_.data(), static_cast<size_t>(target - framesTaken_));
        framesTaken_ += static_cast<int64_t>(got);
        if (got > 0 && !free_.empty()) {
            const ALuint buffer = free_.back();
            free_.pop_back();
            al().alBufferData(buffer, AL_FORMAT_STEREO16, scratch_.data(), static_cast<ALsizei>(got * 4),
                              MoviePlayback::kSoundRate);
            al().alSourceQueueBuffers(source_, 1, &buffer);
        }
    }
    ALint state = 0;
    al().alGetSourcei(source_, AL_SOURCE_STATE, &state);
    ALint queued = 0;
    al().alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING && queued > 0) al().alSourcePlay(source_);
    unbind();
}

}  // namespace keld::linux_platform
