#pragma once
// Frame playback's view of a model's bone controllers: advancing moves the
// timeline, and the track is the first animation entry of the controller the
// model plays through.

#include "engine/display/SkeletalController.h"

namespace keld::animation {

class BoneControllerCollection;

class SceneSkeletalController : public SkeletalController {
public:
    explicit SceneSkeletalController(BoneControllerCollection* collection) : collection_(collection) {}
    // Backwards steps do nothing: a timeline only moves forwards.
    void advance(float seconds) override;
    SkeletalTrack currentTrack() const override;

private:
    BoneControllerCollection* collection_;  // not owned
};

}  // namespace keld::animation
