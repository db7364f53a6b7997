#pragma once
// A progress value drawn as the arc of a flat ring (a tube of height 0),
// with an optional image at each end of the arc: cooldown sweeps and the
// button's hold ring. It does not redraw through the Progress setters:
// setRingValue (or refresh) draws, and the geometry hook rebuilds whenever
// the value differs from the fraction last drawn.
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/scene/primitive/Tube.h"
#include "engine/ui/progress/Progress.h"

namespace keld {

class Event;

class ProgressRing : public Tube, public Progress {
public:
    // The tube from radius1 (one rim) to radius2 (the other) over maxAngle
    // degrees at fraction 1; the four floats map the texture (the tube's
    // uRepeat, vScale and insets). Full at start (range 0 to 1, value 1).
    ProgressRing(int32_t segments, float radius1, float radius2, float maxAngle, float uRepeat = 1.0f,
                 float vScale = 1.0f, float vTopInset = 0.0f, float vBottomInset = 0.0f);
    ~ProgressRing() override;

    // Sprites of the images at their natural size; an empty second image
    // takes the first. The previous caps are released.
    virtual void setCapImages(const std::string& image1, const std::string& image2);
    // Either may be null. A cap passed again is kept; only caps replaced are
    // released.
    virtual void setCaps(DisplayObject* a, DisplayObject* b);
    // Hidden on a full ring; otherwise laid flat on the ring at the arc's
    // start (cap1) and end (cap2).
    virtual void placeCaps();
    // Unforced, an unchanged value does nothing. Stores the value (held in
    // the range), then draws it, or animates the displayed value to it.
    virtual void setRingValue(bool force, float newValue);
    virtual float getDisplayedValue() const { return displayedValue; }
    // Rebuilds whatever the drawn fraction.
    virtual void refresh();

    // Rebuilds when forced or when the value differs from the drawn fraction.
    void updateMesh() override;
    // The arc of the fraction, the radii, a flat tube, the caps.
    void buildMesh() override;

    DisplayObject* cap1() const { return capStart.get(); }
    DisplayObject* cap2() const { return capEnd.get(); }

    bool forceRebuild = false;
    int32_t pendingAnimations = 0;
    float displayedValue = 1.0f;
    double drawnFraction = 0.0;
    float radius1 = 0.0f, radius2 = 0.0f;
    bool animate = false;
    float animationDuration = 0.2f;
    float animationDelay = 0.0f;
    int32_t easing = 2;
    float maxAngle = 360.0f;

private:
    void onValueAnimationFinished(Event* event);
    void releaseCap(TypedReference<DisplayObject>& cap, const DisplayObject* kept1, const DisplayObject* kept2);

    TypedReference<DisplayObject> capStart;
    TypedReference<DisplayObject> capEnd;
};

}  // namespace keld
