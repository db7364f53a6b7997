#include "engine/scene/animation/SceneSkeletalController.h"

#include "engine/scene/animation/BlendNode.h"
#include "engine/scene/animation/BoneControllerCollection.h"

namespace keld::animation {

void SceneSkeletalController::advance(float seconds) {
    if (collection_) collection_->advance(seconds);
}

SkeletalTrack SceneSkeletalController::currentTrack() const {
    SkeletalTrack track;
    if (!collection_) return track;
    const BoneController* playing = collection_->controller();
    const BlendNode* entry = playing->getFirstQueuedEntry();
    if (!entry) return track;
    track.present = true;
    track.looping = playing->loop;
    track.length = entry->length;
    track.elapsed = entry->time;
    return track;
}

}  // namespace keld::animation
