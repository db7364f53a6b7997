#pragma once
// A track with a draggable thumb that picks a number in a range, with
// labels for the two ends, the value and a copy of the value shown while the
// thumb is held. It is a Progress value model too: every change of the
// model, through either base, moves the thumb and rewrites the labels.
//
// Touch and pointer press the track, drag the thumb and turn the wheel.
// With global navigation on, the focused slider takes "GenericConfirm" (grab
// and release) and "GenericPrimaryMenuMove" (move the held thumb) itself;
// with it off, confirming the focused slider attaches its own scrolling
// focus manager, whose scroll position is the value, until it is confirmed
// again or loses focus.
//
// Slider.cpp: construction, the value, the thumb, the labels and layout.
// SliderInput.cpp: touch, pointer, wheel, navigation and focus.
// SliderProperties.cpp: the layout-entry keys.
#include <cstdint>
#include <string>

#include "engine/ui/component/UIComponent.h"
#include "engine/ui/focus/ScrollingFocusManager.h"
#include "engine/ui/progress/Progress.h"

namespace keld {

class Button;
class ButtonEvent;
class Event;
class TextField;

class Slider : public UIComponent, public Progress {
public:
    // On the slider after a value change (no data).
    static constexpr int SLIDER_VALUE_CHANGED = 9351;
    static constexpr int32_t kTrackId = 1000;
    static constexpr int32_t kMinLabelId = 1002;
    static constexpr int32_t kMaxLabelId = 1003;
    static constexpr int32_t kThumbId = 1004;
    static constexpr int32_t kValueLabelId = 1005;
    static constexpr int32_t kDragLabelId = 1006;
    static constexpr int32_t kDirectMode = 0;
    static constexpr int32_t kRateMode = 1;
    static constexpr int32_t kVertical = 0;
    static constexpr int32_t kHorizontal = 1;

    Slider();
    ~Slider() override;

    // --- Virtual operations, in slot order ----------------------------------------
    // On: onFrame each scene update. Off is refused in rate mode or while
    // the thumb is grabbed.
    virtual void setUpdating(bool on);
    // The defaults, the children and the listeners (run by the constructor).
    virtual void init();
    // The track's press: the thumb jumps there and the same touch drags it.
    virtual void onTrackPressed(Event* event);
    virtual void grabThumb();
    virtual void releaseThumb();
    // touch < 0: whether the thumb is grabbed at all.
    virtual bool isGrabbedBy(int32_t touch) const;
    // The thumb (or the rate) into the value; SLIDER_VALUE_CHANGED when it moved.
    virtual void onFrame();
    virtual void setMode(int32_t newMode);
    virtual int32_t getMode() const { return mode; }
    virtual void setOrientation(int32_t newOrientation);
    // (Progress's setRange, setMinimum, setMaximum and setValue come next in
    // the slider's own table; see the Progress overrides below.)
    // The nearest multiple of step inside the range; v itself without a step.
    virtual double snapValue(double v) const;
    virtual void placeThumb(bool animated);
    virtual void updateRateMode();
    virtual void updateFromThumb();
    virtual void updateLabels(bool force);
    virtual void placeValueLabels();
    // The scroller's bounds and position from the range and the value.
    virtual void syncFocusScroll();
    virtual void onFocusScroll(Event* event);
    virtual void endFocusAdjust();

    // --- Progress: each reaches the slider's through either base ---------------------
    // The model's, then the labels: the minimum "%.0f" (rounded), the
    // maximum "%d" above 1, else "%.2f".
    void setRange(double minimumValue, double maximumValue) override;
    // The model's, then the minimum label "%d" (truncated).
    void setMinimum(double minimumValue) override;
    void setMaximum(double maximumValue) override;
    // Snapped, stored clamped, the thumb placed unless held, then
    // SLIDER_VALUE_CHANGED. A NaN changes nothing.
    void setValue(bool force, double newValue) override;

    // --- Overrides ---------------------------------------------------------------------
    void setProperties(const Data& entry) override;
    void layout() override;
    bool dispatchInput(InputEvent& event) override;
    // The slider itself (not its children) as one item.
    void collectFocusItems(FocusManagerBase* manager, int32_t skipBound, int32_t skipSelf, int32_t depth) override;
    void setFocused(bool on, int32_t mode = 0) override;
    bool activateFocus() override;
    // The thumb's while it is held, so the highlight follows it.
    Vector2 getFocusPoint() override;

    // --- Reading -----------------------------------------------------------------------
    Button* track() const;
    Button* thumb() const;
    TextField* minLabel() const;
    TextField* maxLabel() const;
    TextField* valueLabel() const;
    // Null once removed.
    TextField* dragLabel() const;
    ScrollingFocusManager& scroller() { return focusScroller; }
    // The thumb's place along the axis as a fraction of the travel (0 for a
    // travel of no length), reversed when set.
    double thumbFraction() const;

    // --- Fields ------------------------------------------------------------------------
    int32_t mode = kDirectMode;
    int32_t orientation = kHorizontal;
    bool updating = false;
    bool grabbed = false;
    double rateBase = 0.0;
    double rateCurrent = 0.0;
    float keySpeed = 90.0f;
    float holdReleaseTime = 0.3f;
    float padDirection[2] = {0.0f, 0.0f};
    double grabTime = 0.0;
    bool sideValueLabel = false;
    float labelGap = 10.0f;
    float valueLabelGap = 5.0f;
    float dragLabelGap = 20.0f;
    std::string minPrefix, maxPrefix, minSuffix, maxSuffix, valuePrefix, valueSuffix;
    float startInset = 0.0f;
    float endInset = 0.0f;
    float handleOffsetX = 0.0f;
    float handleOffsetY = 0.0f;
    bool complementaryLabels = false;
    float complementTotal = 1.0f;
    float complementOffset = 0.0f;
    float rateSpeed = 0.3f;
    float step = 0.0f;
    bool reversed = false;
    bool pressOnThumbOnly = false;
    bool liveValueLabel = true;
    bool dragLabelWhileGrabbed = false;
    bool wheelEnabled = false;

protected:
    // The label texts, formatted as the labels show them.
    void writeMaxLabel();
    // The value clamped into the range (NaN-free when the ends are).
    double clampToRange(double v) const;
    // The travel along the axis (track length less the insets).
    float travelLength() const;

    ScrollingFocusManager focusScroller;
    TypedReference<Button> track_;
    TypedReference<Button> thumb_;
    TypedReference<TextField> minLabel_;
    TypedReference<TextField> maxLabel_;
    TypedReference<TextField> valueLabel_;
    TypedReference<TextField> dragLabel_;
};

// "%d" of a value: truncated toward zero and held to the int32 range (NaN 0).
int32_t sliderWholeLabelValue(double v);

}  // namespace keld
