// Animation of a model: skeletal playback through the leaf track of its bone
// controllers, or frame playback through the labels of its collection at 30
// frames a second, with a queue of animations to play next.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/resources/model/KeldModelCollection.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

struct Label {
    int32_t first = 0;
    int32_t last = 0;
};

// The label's frames as stored: start in the low 16 bits, end in the high.
bool findLabel(const KeldModelCollection* c, const std::string& name, Label& out) {
    if (!c) return false;
    auto it = c->animationRanges.find(name);
    if (it == c->animationRanges.end()) return false;
    out.first = int16_t(it->second & 0xffffu);
    out.last = int16_t(it->second >> 16);
    return true;
}

}  // namespace

animation::BoneController* Model::leafTrack() const {
    if (!boneControllers || !hasSkeletalAnimation()) return nullptr;
    animation::BoneControllerCollection* root = boneControllers->root();
    return root && !root->controllers.empty() ? root->controllers.front().get() : nullptr;
}

void Model::setStopAtEnd(bool on) {
    if (animation::BoneController* track = leafTrack()) {
        track->loop = !on;
        track->loopFade = 0.0f;
    }
    stopAtEnd = on ? 1 : 0;
}

void Model::playAnimation(const std::string& name, float startFraction) {
    if (animation::BoneController* track = leafTrack()) {
        const bool loop = stopAtEnd == 0;
        if (track->loop != loop) {
            track->loop = loop;
            track->loopFade = 0.0f;
        }
        track->play(name, track->defaultFade, startFraction);
        return;
    }
    Label label;
    if (collection && findLabel(collection, name, label)) {
        animationLabel = name;
        label.first = std::max(label.first, 0);
        label.last = std::min(label.last, followFrameLimit);
    } else {
        animationLabel.clear();
        label = {0, followFrameLimit};
    }
    firstFrame = int16_t(label.first);
    lastFrame = int16_t(label.last);
    if (!collection) return;
    setFrame(startFraction > 0.0f ? float(label.first) + float(label.last - label.first) * startFraction
                                  : float(label.first));
}

void Model::playAnimationLooping(const std::string& name, bool loop, float startFraction) {
    stopAtEnd = loop ? 0 : 1;
    playAnimation(name, startFraction);
}

bool Model::hasAnimationNamed(const std::string& name) const {
    if (const animation::BoneController* track = leafTrack()) return track->hasAnimation(name);
    Label label;
    return findLabel(collection, name, label);
}

void Model::queueAnimation(const std::string& name, bool loop, float startFraction, float speed) {
    if (animation::BoneController* track = leafTrack()) {
        track->queue(name, track->defaultFade);
        return;
    }
    animationQueue.push_back(name, startFraction, speed, loop);
}

void Model::queueAnimationWithCurrentLoop(const std::string& name) { queueAnimation(name, stopAtEnd == 0, 0.0f, 0.0f); }

std::string Model::getNextQueuedAnimation() const {
    if (const animation::BoneController* track = leafTrack()) return track->getFirstQueuedName();
    return animationQueue.empty() ? std::string() : animationQueue.front().name;
}

std::string Model::getLastQueuedAnimation() const {
    if (const animation::BoneController* track = leafTrack()) return track->getLastQueuedName();
    return animationQueue.empty() ? std::string() : animationQueue.back().name;
}

int32_t Model::getQueuedAnimationCount() const {
    if (const animation::BoneController* track = leafTrack()) return track->getQueuedCount();
    return int32_t(animationQueue.size());
}

void Model::clearAnimationQueue() {
    if (animation::BoneController* track = leafTrack()) {
        track->clearQueue();
        return;
    }
    animationQueue.clear();
}

void Model::playNextQueuedAnimation() {
    if (animationQueue.empty()) return;
    // Kept between calls so the name's room is reused.
    QueuedAnimation& next = playingFromQueue_;
    animationQueue.pop_front(next);
    if (next.speed != 0.0f) playbackSpeed = next.speed;
    playAnimationLooping(next.name, next.loop != 0, next.startFraction);
}

float Model::advanceFrames(bool playSounds, float dt) {
    const float old = frameTime;
    if (boneControllers && boneController) boneControllers->advance(playbackSpeed * dt);
    const bool reverse = lastFrame < firstFrame;
    const double v = reverse ? -double(playbackSpeed) : double(playbackSpeed);
    frameTime = float(double(frameTime) + v * (double(dt) * kFramesPerSecond));
    // The controller may have gone while it advanced.
    if (!boneController) {
        const float first = float(firstFrame), last = float(lastFrame);
        const bool pastEnd = reverse ? frameTime <= last : frameTime > last;
        const bool beforeStart = !reverse && frameTime < first;
        if (pastEnd) {
            if (!animationQueue.empty()) {
                playNextQueuedAnimation();
            } else if (!stopAtEnd) {
                frameTime = first;
            } else {
                frameTime = last;
                DisplayObject::stop();
            }
        } else if (beforeStart) {
            if (!animationQueue.empty()) {
                playNextQueuedAnimation();
            } else if (!stopAtEnd) {
                frameTime = last;
            } else {
                frameTime = first;
                DisplayObject::stop();
            }
        }
        if (playSounds) playFrameSounds(old, frameTime);
    }
    advancedThisFrame = 1;
    onFrameChanged();
    return frameTime;
}

uint32_t Model::getAnimationFrameRange(const std::string& name) const {
    Label label;
    if (!findLabel(collection, name, label)) return 0;
    return (uint32_t(uint16_t(label.last)) << 16) | uint16_t(label.first);
}

float Model::getAnimationDuration(const std::string& name) const {
    if (!collection) return 0.0f;
    if (const animation::BoneController* track = leafTrack()) {
        return track->getAnimationLength(name.empty() ? track->getCurrentAnimationName() : name);
    }
    Label label;
    if (!findLabel(collection, name.empty() ? animationLabel : name, label)) return 0.0f;
    return float(double(std::abs(label.last - label.first)) * (1.0 / kFramesPerSecond));
}

float Model::getAnimationTimeRemaining() const {
    if (!collection) return 0.0f;
    if (const animation::BoneController* track = leafTrack()) return track->getTimeRemaining();
    Label label;
    if (!findLabel(collection, animationLabel, label)) return 0.0f;
    float frames = 0.0f;
    if (label.last < label.first) {
        frames = frameTime - float(label.last);
    } else if (playbackSpeed >= 0.0f) {
        frames = float(label.last) - frameTime;
    } else {
        frames = frameTime - float(label.first);
    }
    return float(double(frames) * (1.0 / kFramesPerSecond));
}

std::string Model::getAnimationNameAtFrame(float frame) const {
    if (!collection || hasSkeletalAnimation()) return {};
    for (const auto& [name, range] : collection->animationRanges) {
        const float first = float(int16_t(range & 0xffffu));
        const float last = float(int16_t(range >> 16));
        if (std::min(first, last) <= frame && frame <= std::max(first, last)) return name;
    }
    return {};
}

void Model::onFrameChanged() {
    // A static prop has a frame limit of -1: the range is then just frame 0.
    frameTime = std::clamp(frameTime, 0.0f, float(std::max(0, followFrameLimit)));
    if (!collection) return;
    if (!attachPointByObject.empty() && !(finishingLoad && attachmentsPending)) updateAttachments();
    sizeToBounds();
    const bool skeletal = hasSkeletalAnimation();
    const int32_t key = boundsKeyForFrame(skeletal ? -1.0f : frameTime);
    if (skeletal) updateSkinning();
    updateCullVolumes(key);
}

}  // namespace keld
