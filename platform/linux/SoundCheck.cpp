#include "platform/linux/SoundCheck.h"

#include <cmath>

#include "engine/sound/ISoundEngine.h"
#include "engine/sound/SoundManager.h"

namespace keld::linux_platform {

namespace {

constexpr double kToneInterval = 1.0;
constexpr int kTonePositions = 4;
constexpr float kMusicGain = 0.7f;

}  // namespace

SoundCheck::~SoundCheck() { stop(); }

void SoundCheck::update(double now) {
    if (!started_) {
        started_ = true;
        nextTone_ = now + kToneInterval;
        startMusic();
        return;
    }
    if (now >= nextTone_) {
        nextTone_ += kToneInterval;
        if (nextTone_ <= now) nextTone_ = now + kToneInterval;
        playTone();
    }
}

void SoundCheck::startMusic() {
    if (!ISoundEngine::isRealEngineInstalled()) return;
    // Streams: the stream thread keeps its chunks coming.
    musicStarted_ = SoundManager::playMusic(kMusic, true, 0.0f, 0.0f, 0.0f, SoundManager::kNonPositionalDistance,
                                            kMusicGain) != nullptr;
}

void SoundCheck::playTone() {
    if (!ISoundEngine::isRealEngineInstalled()) return;
    const double angle = 2.0 * M_PI * (tonesPlayed_ % kTonePositions) / kTonePositions;
    const float x = float(kToneDistance * std::sin(angle)), z = float(-kToneDistance * std::cos(angle));
    if (SoundManager::playAt(kTone, x, 0.0f, z)) ++tonesPlayed_;
}

void SoundCheck::stop() {
    if (!musicStarted_) return;
    if (ISoundEngine::isRealEngineInstalled()) SoundManager::stop(kMusic);
    musicStarted_ = false;
}

}  // namespace keld::linux_platform
