#pragma once
// A button with a persistent on/off state. A click flips it; the state
// switches the background between two appearances (texture, alpha, colour,
// scale) laid over the button's pressed and normal looks, and every change
// made by turnOn, turnOff or toggle fires toggle events on the button. A
// ToggleManager groups toggles into single- or multiple-choice sets.

#include <cstdint>
#include <string>

#include "engine/ui/button/Button.h"

namespace keld {

class ToggleButton : public Button {
public:
    // Toggle events, dispatched on the toggle with the toggle as data.
    static constexpr int TOGGLED_ON = 7;
    static constexpr int TOGGLED_OFF = 8;
    static constexpr int TOGGLED = 9;
    static constexpr int TURNED_ON = 10;
    static constexpr int TURNED_OFF = 11;
    static constexpr const char* kScaleAnimationName = "toggleScale";
    static constexpr float kScaleDuration = 0.25f;

    ToggleButton();

    bool isToggleButton() const override { return true; }

    // --- Virtual operations, in slot order (each setter refreshes) -------------------------
    virtual void setOnOffAlpha(float onValue, float offValue);
    virtual void setOnOffColors(int32_t onValue, int32_t offValue);
    virtual void setOnOffScale(float onValue, float offValue);
    virtual void setOnOffTextures(const std::string& onValue, const std::string& offValue);
    virtual void setOnOffBackgroundAlpha(float onValue, float offValue);
    // No refresh.
    virtual void setDeselectable(bool value) { deselectable = value; }
    virtual bool isOn() const { return on; }
    // Stores the state and refreshes; no event.
    virtual void setState(bool value);
    // setState(true), TURNED_ON, then the click feedback unless activated by
    // navigation; nothing while on.
    virtual void turnOn();
    // setState(false), TURNED_OFF; nothing while off.
    virtual void turnOff();
    // Flips the state, then TOGGLED and TOGGLED_ON or TOGGLED_OFF.
    virtual void toggle();
    // Desktop, focused with focusShowsOn, or mouse mode: on or pressed (a
    // press previews on). Touch: on xor pressed (a press previews the click).
    virtual bool isShownOn() const;
    // Applies the appearance isShownOn chooses.
    virtual void refresh();

    // --- Button overrides ---------------------------------------------------------------
    void showPressedLook(InputEvent* event, bool jumpFirst) override;
    void showNormalLook(InputEvent* event, bool jumpFirst) override;
    // Muted, or on and not deselectable: only refreshed; otherwise toggled.
    void clickFeedback(InputEvent* event) override;
    void resetPressState() override;
    // With focusShowsOn (and global navigation off) focusing shows no
    // pressed look: only the focus events, and activation on focus.
    void setFocused(bool value, int32_t mode = 0) override;

    // --- Fields ---------------------------------------------------------------------------
    bool on = false;
    bool deselectable = true;
    bool focusShowsOn = false;
    // Used when above 0.
    float onAlpha = 0.0f, offAlpha = 0.0f;
    // Used when 0 or more.
    float onBackgroundAlpha = -1.0f, offBackgroundAlpha = -1.0f;
    // 0xRRGGBB; used when 0 or more.
    int32_t onColor = -1, offColor = -1;
    // Reached by animation; used when above 0.
    float onScale = -1.0f, offScale = -1.0f;
    // Used when not empty.
    std::string onTexture, offTexture;

private:
    void applyStateTexture(const std::string& name);
    void animateStateScale(float target);
    // The second scale animation ended: the prompt follows the new size.
    void onScaleAnimationEvent(Event* event);
};

}  // namespace keld
