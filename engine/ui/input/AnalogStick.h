#pragma once
// The on-screen thumb stick: a button whose background is the base and
// whose knob (child 1003) a finger, the pointer or a bound action's axis
// moves inside it. It reads a two-axis value in -1..1 with a dead zone, a
// magnitude, axis ratios and a packed direction byte. A floating stick
// jumps to where the finger lands and fades while idle.
//
// R, the travel radius, is radiusOverride when >= 0, else radius (half the
// base width); k, the knob's half size, is 0 with ignoreKnobSize. The knob
// travels max(0, R - k) from the base; the values read 0 while
// R - k - deadZone is not above 0.
#include <cstdint>

#include "engine/ui/button/Button.h"

namespace keld {

class Sprite;

class AnalogStick : public Button {
public:
    static constexpr int32_t KNOB_ID = 1003;

    AnalogStick();

    // --- Overrides --------------------------------------------------------------------------
    bool dispatchInput(InputEvent& event) override;
    void layout() override;
    void onFrame(Event* event) override;
    void onPointerIndexPressed(int32_t index) override;
    void onPointerIndexReleased(int32_t index) override;
    void setEnabled(bool value, float delay = 0.0f) override;
    void setVisible(int32_t counter) override;
    void cancelPress() override;

    // --- Operations, in table order -----------------------------------------------------------
    // From a pointer (x, y) is a point in the event's space; otherwise an
    // axis reading in -1..1.
    virtual void moveKnob(bool fromPointer, float px, float py);
    virtual void setFloatingArea(float areaWidth, float areaHeight, float offsetX, float offsetY);
    virtual bool isFloating() const { return floating; }
    virtual float getValueX() const;
    virtual float getValueY() const;
    virtual float getMagnitude() const;
    virtual float getRatioXY() const;
    virtual float getRatioYX() const;
    // Levels at most 7: x level in the high four bits, y in the low ones.
    virtual uint8_t getPackedDirection(int32_t levels) const;
    virtual bool isActive() const;
    virtual void setHideWhenIdle(bool on);
    virtual bool getHideWhenIdle() const { return hideWhenIdle; }
    virtual void setDimWhenIdle(bool on);
    virtual bool getDimWhenIdle() const { return dimWhenIdle; }
    virtual int32_t getTouchIndex() const { return touchIndex; }
    // Stops tracking.
    virtual void releaseStick();
    virtual void recentreKnob();

    Sprite* knobSprite() const;
    float travelRadius() const { return radiusOverride >= 0.0f ? radiusOverride : radius; }

    // --- Fields ------------------------------------------------------------------------------------
    float radius = 1.0f;
    int32_t touchIndex = -1;
    bool tracking = false;
    float strength = 0.0f;
    bool hideWhenIdle = false;
    bool dimWhenIdle = false;
    bool floating = false;
    bool ignoreKnobSize = false;
    bool boxTravel = false;
    bool requireForcePress = false;
    bool recentreOnRelease = true;
    float radiusOverride = -1.0f;
    float deadZone = 0.0f;
    float outputLimit = 1.0f;
    float homeX = 0.0f, homeY = 0.0f;

protected:
    // Every end of tracking, by a release, a broadcast release, a cancel or
    // a hide: what a subclass published about the holder ends here.
    virtual void onTrackingStopped() {}

private:
    float knobHalf(bool vertical) const;
    float axisValue(bool vertical) const;
    void startTracking(InputEvent& event, bool force);
    // Release visuals, the idle fade and the knob home; 1938 when fired.
    void stopTracking(InputEvent* event, bool fire);
    void fadeIn();
    // The alphas at once: the idle look, or both 1.
    void applyIdleLook();
    void placeHome();
};

}  // namespace keld
