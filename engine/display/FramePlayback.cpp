// Frame playback of display objects: the frame time runs at 30 frames a
// second times the speed, or follows an ancestor's, and plays the sounds of
// the frames it passes.

#include <algorithm>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplaySound.h"
#include "engine/display/Lockstep.h"
#include "engine/display/SkeletalController.h"

namespace keld {

void DisplayObject::play() {
    playing = 1;
    if (hasAnimation()) addFrameListener();
}

void DisplayObject::stop() {
    playing = 0;
    if (frameListenerActive) removeFrameListener();
}

void DisplayObject::setFrame(float frame) {
    if (hasSkeletalAnimation()) return;
    frame = std::max(frame, 0.0f);
    if (frame == frameTime) return;
    frameTime = frame;
    onFrameChanged();
}

void DisplayObject::addFrameListener() {
    if (frameListenerActive) return;
    frameListenerActive = 1;
    GlobalEvents::addEventListener(GlobalEvents::DRAW_BEGIN, SpecificFunctor(this, &DisplayObject::onFrameBegin));
    GlobalEvents::addEventListener(GlobalEvents::DRAW_END, SpecificFunctor(this, &DisplayObject::onFrameEnd));
}

void DisplayObject::removeFrameListener() {
    if (!frameListenerActive) return;
    frameListenerActive = 0;
    GlobalEvents::removeEventListener(GlobalEvents::DRAW_BEGIN, SpecificFunctor(this, &DisplayObject::onFrameBegin));
    GlobalEvents::removeEventListener(GlobalEvents::DRAW_END, SpecificFunctor(this, &DisplayObject::onFrameEnd));
}

void DisplayObject::onFrameEnd() {
    if (advancedThisFrame || lockstepWaiting.load(std::memory_order_relaxed)) return;
    if (followAncestorLevel > 0) {
        if (!parent) return;
        DisplayObject* ancestor = parent;
        for (int32_t level = 1; level < followAncestorLevel && ancestor->parent; ++level) ancestor = ancestor->parent;
        ancestor->onFrameEnd();
        const float old = frameTime;
        frameTime = std::min(ancestor->frameTime, float(followFrameLimit));
        playFrameSounds(old, frameTime);
        advancedThisFrame = 1;
        onFrameChanged();
        return;
    }
    if (playing) advanceFrames(true, frameStep());
}

float DisplayObject::advanceFrames(bool playSounds, float dt) {
    const float old = frameTime;
    if (boneController) boneController->advance(playbackSpeed * dt);
    frameTime = float(double(frameTime) + double(playbackSpeed) * double(dt) * 30.0);
    // The controller may have gone while it advanced.
    if (!boneController) {
        const bool pastEnd = frameTime > float(lastFrame);
        const bool beforeStart = frameTime < float(firstFrame);
        if (pastEnd || beforeStart) {
            if (stopAtEnd) {
                frameTime = float(pastEnd ? lastFrame : firstFrame);
                playing = 0;
                removeFrameListener();
            } else {
                frameTime = float(pastEnd ? firstFrame : lastFrame);
            }
        }
        if (playSounds) playFrameSounds(old, frameTime);
    }
    advancedThisFrame = 1;
    onFrameChanged();
    return frameTime;
}

void DisplayObject::playFrameSounds(float from, float to) {
    if (frameSounds.empty()) return;
    float low = 0.0f, high = 0.0f;
    if (playbackSpeed > 0.0f && from <= to) {
        low = from;
        high = to;
    } else if (playbackSpeed < 0.0f || from > to) {
        low = to;
        high = from;
    }
    // Backwards from a lower to a higher frame time (a wrap) passes nothing.
    if (!(low < high)) return;
    // Every sound at a frame time t with low < t <= high, in increasing t.
    const auto end = frameSounds.upper_bound(high);
    for (auto at = frameSounds.upper_bound(low); at != end; ++at) playSoundAt(at->second, x, y, z);
}

void DisplayObject::addFrameSound(const std::string& soundName, float frame) { frameSounds[frame] = soundName; }

bool DisplayObject::isAnimationComplete() {
    if (hasSkeletalAnimation()) {
        if (playbackSpeed < 0.0f) return true;
        const SkeletalTrack track = boneController ? boneController->currentTrack() : SkeletalTrack{};
        if (!track.present || track.looping) return true;
        return track.length - track.elapsed <= playbackSpeed * frameStep();
    }
    if (lastFrame < firstFrame) return frameTime <= float(lastFrame) + playbackSpeed;
    if (playbackSpeed < 0.0f) return frameTime < float(firstFrame) - playbackSpeed;
    return frameTime > float(lastFrame) - playbackSpeed;
}

}  // namespace keld
