#pragma once
// The glow of a torch or brazier flame: an orange "lightbloom" sprite in the
// world at the flame (a child, so it moves with it; none at graphics quality
// 0) and a "rainbow_ring" sprite first in the application's 2D layer that
// follows the flame's screen point. Both grow and fade with the flame's
// place on screen and fade out between 90 % and all of 2500 x S from the
// battle world's controlled hero (no fade without a hero); outside a battle
// world, without its camera or out of its view both are hidden. Updated
// after each frame's update phases (POST_UPDATE).

#include "engine/core/object/Reference.h"
#include "engine/display/DisplayObject.h"

namespace keld {

class Event;
class Sprite;

class TorchLightBloom : public DisplayObject {
public:
    // A size that is not finite or below 0 is 0.
    explicit TorchLightBloom(float size);
    ~TorchLightBloom() override;

    virtual void update();

    float bloomSize = 0.0f;
    TypedReference<Sprite> bloomSprite;
    TypedReference<Sprite> ringSprite;

private:
    void onPostUpdate(Event* event);
    // Both sprites' alphas (the bloom's when there is one).
    void hide();
};

}  // namespace keld
