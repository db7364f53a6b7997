#pragma once
// The rainbow ring the battle world hangs under its sun: a sprite first in
// the application's 2D layer that follows the ring's screen point, growing
// and fading with its distance from the screen centre. Hidden while its sun
// is out of view or occluded; without a sun it shows only while its point
// is in the battle world's camera's view. Updated after each frame's update
// phases (POST_UPDATE).

#include "engine/core/object/Reference.h"
#include "engine/display/DisplayObject.h"

namespace keld {

class Event;
class SunEffect;
class Sprite;

class SunRing : public DisplayObject {
public:
    // The sun may be null; the battle world gives the scale 1.5.
    SunRing(SunEffect* sun, float scale);
    ~SunRing() override;

    virtual void update();

    float ringScale = 1.0f;
    TypedReference<SunEffect> sun;
    TypedReference<Sprite> ringSprite;

private:
    void onPostUpdate(Event* event);
};

}  // namespace keld
