#include "platform/linux/media/SongPlayer.h"

#include <algorithm>

#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"

namespace keld::linux_platform {

namespace {

// The engine's context while it is current, else null.
ALCcontext* engineContext() {
    auto* engine = dynamic_cast<SoundEngineOpenAL*>(ISoundEngine::current());
    if (!engine || !engine->isStarted()) return nullptr;
    return al().alcGetCurrentContext() == engine->context() ? engine->context() : nullptr;
}

}  // namespace

SongPlayer::~SongPlayer() {
    std::lock_guard<std::mutex> hold(lock_);
    state_ = State::Stopped;
    if (source_ && context_ && engineContext() == context_) {
        clearSource();
        al().alDeleteSources(1, &source_);
        al().alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    }
}

bool SongPlayer::ensureSource() {
    ALCcontext* context = engineContext();
    if (!context) return false;
    if (source_ && context == context_) return true;
    // A new engine: the old names went with its context.
    context_ = context;
    source_ = 0;
    al().alGenSources(1, &source_);
    buffers_.assign(kBuffers, 0);
    al().alGenBuffers(kBuffers, buffers_.data());
    free_ = buffers_;
    queuedFrames_.clear();
    al().alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    al().alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    return true;
}

void SongPlayer::clearSource() {
    if (!source_) return;
    al().alSourceStop(source_);
    al().alSourcei(source_, AL_BUFFER, 0);
    free_ = buffers_;
    queuedFrames_.clear();
}

bool SongPlayer::openFrom(int index) {
    decoder_.close();
    decoderOpen_ = false;
    decoderEnded_ = false;
    playedFrames_ = 0;
    for (; index >= 0 && index < static_cast<int>(queue_.size()); ++index) {
        std::string error;
        if (decoder_.open(queue_[size_t(index)], error)) {
            index_ = index;
            decoderOpen_ = true;
            return true;
        }
        logMessage("music: %s is skipped: %s", queue_[size_t(index)].c_str(), error.c_str());
    }
    return false;
}

void SongPlayer::setQueue(std::vector<std::string> files) {
    std::lock_guard<std::mutex> hold(lock_);
    if (ensureSource()) clearSource();
    queue_ = std::move(files);
    state_ = State::Stopped;
    index_ = queue_.empty() ? -1 : 0;
    decoder_.close();
    decoderOpen_ = false;
    playedFrames_ = 0;
}

void SongPlayer::play() {
    std::lock_guard<std::mutex> hold(lock_);
    if (index_ < 0) return;
    if (!decoderOpen_ && !openFrom(index_)) {
        state_ = State::Stopped;
        return;
    }
    state_ = State::Playing;
    if (ensureSource()) {
        fill();
        ALint queued = 0;
        al().alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0) al().alSourcePlay(source_);
    }
}

void SongPlayer::pause() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (ensureSource()) al().alSourcePause(source_);
}

void SongPlayer::playPause() {
    State now;
    {
        std::lock_guard<std::mutex> hold(lock_);
        now = state_;
    }
    if (now == State::Playing) {
        pause();
    } else if (now == State::Stopped || now == State::Paused) {
        play();
    }
}

void SongPlayer::beginInterruption() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ != State::Playing) return;
    state_ = State::Interrupted;
    if (ensureSource()) al().alSourcePause(source_);
}

void SongPlayer::endInterruption() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_ != State::Interrupted) return;
        state_ = State::Paused;
    }
    play();
}

void SongPlayer::beginSeeking(bool forward) {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ != State::Playing && state_ != State::Paused) return;
    beforeSeek_ = state_;
    seekFrom_ = timeLocked();
    seekStartedAt_ = processClock().steadySeconds();
    state_ = forward ? State::SeekingForward : State::SeekingBackward;
    if (ensureSource()) al().alSourcePause(source_);
}

double SongPlayer::seekTargetLocked() const {
    const double held = std::max(0.0, processClock().steadySeconds() - seekStartedAt_);
    const double moved = held * kSeekRate;
    return std::max(0.0, state_ == State::SeekingForward ? seekFrom_ + moved : seekFrom_ - moved);
}

void SongPlayer::endSeeking() {
    State back;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_ != State::SeekingForward && state_ != State::SeekingBackward) return;
        const double target = seekTargetLocked();
        back = beforeSeek_;
        state_ = State::Paused;
        if (ensureSource()) clearSource();
        // The song again from its start, passed over to the place reached.
        if (!openFrom(index_)) {
            state_ = State::Stopped;
            return;
        }
        const auto wanted = static_cast<size_t>(target * decoder_.sampleRate());
        const size_t passed = decoder_.skip(wanted);
        if (passed < wanted) {
            // Past the end: the next song's start, or stopped at the first.
            if (!openFrom(index_ + 1)) {
                index_ = 0;
                decoder_.close();
                decoderOpen_ = false;
                state_ = State::Stopped;
                return;
            }
        } else {
            playedFrames_ = static_cast<int64_t>(passed);
        }
    }
    if (back == State::Playing) play();
}

void SongPlayer::stop() {
    std::lock_guard<std::mutex> hold(lock_);
    state_ = State::Stopped;
    if (ensureSource()) clearSource();
    // A later play starts the song again.
    decoder_.close();
    decoderOpen_ = false;
    playedFrames_ = 0;
}

void SongPlayer::next() {
    std::unique_lock<std::mutex> hold(lock_);
    if (index_ < 0) return;
    const State was = state_;
    if (ensureSource()) clearSource();
    if (!openFrom(index_ + 1)) {
        // Past the last song: stopped at the first.
        index_ = 0;
        decoder_.close();
        decoderOpen_ = false;
        state_ = State::Stopped;
        return;
    }
    hold.unlock();
    if (was == State::Playing) play();
}

void SongPlayer::previous() {
    std::unique_lock<std::mutex> hold(lock_);
    if (index_ < 0) return;
    const State was = state_;
    const int target = timeLocked() <= kPreviousWithinSeconds && index_ > 0 ? index_ - 1 : index_;
    if (ensureSource()) clearSource();
    if (!openFrom(target)) state_ = State::Stopped;
    hold.unlock();
    if (was == State::Playing) play();
}

void SongPlayer::rewind() {
    std::unique_lock<std::mutex> hold(lock_);
    if (index_ < 0) return;
    const State was = state_;
    if (ensureSource()) clearSource();
    if (!openFrom(index_)) state_ = State::Stopped;
    hold.unlock();
    if (was == State::Playing) play();
}

void SongPlayer::fill() {
    ALint processed = 0;
    al().alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queuedFrames_.empty()) {
        ALuint buffer = 0;
        al().alSourceUnqueueBuffers(source_, 1, &buffer);
        free_.push_back(buffer);
        playedFrames_ += static_cast<int64_t>(queuedFrames_.front());
        queuedFrames_.pop_front();
    }
    al().alSourcef(source_, AL_GAIN, SoundManager::musicVolume);
    while (!free_.empty() && decoderOpen_ && !decoderEnded_) {
        scratch_.resize(kBufferFrames * size_t(decoder_.channels()));
        const size_t frames = decoder_.read(scratch_.data(), kBufferFrames);
        if (frames == 0) {
            decoderEnded_ = true;
            break;
        }
        const ALuint buffer = free_.back();
        free_.pop_back();
        al().alBufferData(buffer, decoder_.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch_.data(),
                          static_cast<ALsizei>(frames * size_t(decoder_.channels()) * 2), decoder_.sampleRate());
        al().alSourceQueueBuffers(source_, 1, &buffer);
        queuedFrames_.push_back(frames);
    }
}

void SongPlayer::tick() {
    bool advance = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_ != State::Playing || !ensureSource()) return;
        fill();
        ALint state = 0;
        al().alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            if (!queuedFrames_.empty()) {
                // Ran dry before a refill: on again.
                al().alSourcePlay(source_);
            } else if (decoderEnded_) {
                advance = true;
            }
        }
    }
    if (advance) next();
}

SongPlayer::State SongPlayer::state() const {
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

int SongPlayer::current() const {
    std::lock_guard<std::mutex> hold(lock_);
    return index_;
}

double SongPlayer::timeLocked() const {
    if (!decoderOpen_ || decoder_.sampleRate() <= 0) return 0.0;
    ALint offset = 0;
    if (source_ && context_ && engineContext() == context_ && !queuedFrames_.empty())
        al().alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    return double(playedFrames_ + offset) / decoder_.sampleRate();
}

double SongPlayer::currentTime() const {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == State::SeekingForward || state_ == State::SeekingBackward) return seekTargetLocked();
    return timeLocked();
}

}  // namespace keld::linux_platform
