#pragma once
// The pressable widget. Pointer, key, pad and action records become a small
// set of button events on the button itself (pressed, released, clicked,
// cancelled, soft pressed, force ...), with a pressed and a normal look, the
// tap animation, press, release and click sounds, focus and navigation.
//
// Every live button sits in one intrusive list in creation order; the input
// parts walk it through the calls installed with installButtonList (the
// pointer broadcasts, cancelOtherPresses, refreshAllPrompts).
//
// Sources: Button.cpp (life, the list, queries), ButtonInput.cpp (the state
// machine), ButtonLooks.cpp (looks, sounds, per-frame update),
// ButtonAppearance.cpp (look setters, icon, badge, attachment, hit area,
// layout), ButtonBindings.cpp (bindings and the prompt glyph),
// ButtonHold.cpp (hold, repeat, the hold ring and the tooltip).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/math/Rectangle.h"
#include "engine/input/actions/InputGlyph.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

class Event;
class Fill;
class ButtonEvent;
class InputAction;
class LabelBox;
class TextField;

class Button : public UIComponent {
public:
    // Button events, dispatched on the button.
    static constexpr int PRESSED = 1937;
    static constexpr int RELEASED = 1938;
    static constexpr int CLICKED = 1939;
    static constexpr int MOVED = 1940;
    static constexpr int REPEAT = 1941;
    static constexpr int CANCELLED = 1942;
    static constexpr int SOFT_PRESSED = 1943;
    static constexpr int DOUBLE_TAPPED = 1944;
    static constexpr int HELD = 1945;
    static constexpr int FORCE_BEGAN = 1946;
    static constexpr int FORCE_ENDED = 1947;
    static constexpr int FORCE_CLICKED = 1948;
    static constexpr int TOOLTIP_SHOWN = 1949;
    static constexpr int TOOLTIP_HIDDEN = 1950;
    static constexpr int CLICK_FEEDBACK = 3022;

    // Who holds the press besides a pointer index.
    static constexpr int32_t kNavigationPointer = 53;
    static constexpr int32_t kFocusPointer = 100;
    static constexpr int32_t kActionPointer = 12398874;

    static constexpr int32_t kIconId = 1010;
    static constexpr int32_t kBadgeId = 20;
    static constexpr const char* kAnimationName = "buttonAnimation";

    Button();
    ~Button() override;

    // --- The global list -------------------------------------------------------------
    static Button* firstButton() { return listHead; }
    static Button* lastButton() { return listTail; }
    static int32_t buttonCount() { return listCount; }
    Button* nextInList() const { return nextButton; }
    // Installs the list's calls for the input parts (done at start).
    static void installList();

    // --- Class-wide values -----------------------------------------------------------
    static std::string& defaultPressSound();
    static std::string& defaultReleaseSound();
    static std::string& defaultClickSound();
    // Whether the window screen (the modal backdrop) of the 2D layer, else of
    // the top layer, is on. Answers no until a query is set; returns the one
    // it replaced.
    using WindowScreenQuery = bool (*)();
    static WindowScreenQuery setWindowScreenQuery(WindowScreenQuery query);
    static bool isWindowScreenEnabled();
    // Every tooltip's showTooltip without force does nothing while set.
    static void setTooltipsSuppressed(bool on);
    static bool tooltipsSuppressed();

    // --- Overrides ---------------------------------------------------------------------
    bool isButton() const override { return true; }
    void setInputEnabled(bool on, float delay = 0.0f) override;
    // The state machine; false when the event was consumed.
    bool dispatchInput(InputEvent& event) override;
    void onDisplayStateChanged() override;
    bool isInputTarget(bool lenient = true) const override;
    void collectFocusItems(FocusManagerBase* manager, int32_t skipBound, int32_t skipSelf, int32_t depth) override;
    void setFocused(bool on, int32_t mode = 0) override;
    // Activation by the focus manager's confirm.
    bool activateFocus() override;
    DisplayObject* addChild(DisplayObject* child) override;
    void setParent(DisplayObject* newParent) override;
    void layout() override;
    // hitTest: always, the custom rectangle, or the sprite's test with the
    // padding children counted by hitIncludesPadding.
    bool hitTestPoint(const InputEvent* event, bool recursive, float px, float py) override;

    // --- Virtual operations, in table order -------------------------------------------
    virtual void redispatchButtonEvent(const ButtonEvent& event);
    // Nothing without an event; drops CLICKED in hold-action mode for an
    // event with an action name.
    virtual void dispatchButtonEvent(int id, InputEvent* event);
    virtual void showPressedLook(InputEvent* event, bool jumpFirst);
    virtual void showNormalLook(InputEvent* event, bool jumpFirst);
    virtual void clickFeedback(InputEvent* event);
    virtual void onPointerIndexPressed(int32_t index);
    virtual void onPointerIndexReleased(int32_t index);
    virtual void onOtherButtonPressed(int32_t index);
    virtual void setHandCursor(bool on);
    virtual void enterPressedState();
    virtual void resetPressState();
    virtual void setTargetFrame(uint16_t frame);
    virtual void updateFrameListening();
    // An invisible always-hit button over a sticky tooltip.
    virtual void createTooltipHitButton();
    // Hides the tooltip; a tap that also hits this button disables it for
    // 0.1 s so it does not press it too.
    virtual void onTooltipHitPressed(ButtonEvent* event);
    virtual void press(InputEvent* event, bool viaAction);
    virtual bool release(InputEvent* event, bool viaAction, bool forceClick);
    virtual void startFrameUpdates();
    virtual void stopFrameUpdates();
    virtual void setForceTouch(float threshold, bool required, float hitX, float hitY, float hitWidth,
                               float hitHeight);
    virtual void clearForceTouch();

    // Bindings (ButtonBindings.cpp). The first name is the primary binding;
    // the list listens for rebuilt bindings (1893) while it is not empty.
    virtual bool hasInputActions() const { return !actions.empty(); }
    virtual void clearInputActions();
    virtual void respondToAnyKey();
    virtual void bindGenericConfirm();
    virtual void bindGenericCancel();
    virtual void bindConfirmAndCancel();
    // Empty: clears. A new name replaces the primary binding (released first
    // when it holds the press).
    virtual void setInputAction(const std::string& name);
    virtual void setInputActionWithVariant(const std::string& name, uint8_t variant);
    virtual void setInputActionHidingWhenUsable(const std::string& name);
    // A negative time is 0.5 s; nothing unless the action exists and has a
    // usable binding.
    virtual void setHoldInputAction(const std::string& name, float seconds);
    virtual void addInputAction(const std::string& name);
    virtual bool removeInputAction(const std::string& name);
    virtual void onInputBindingsChanged(Event* event);
    virtual std::string getInputAction() const { return actions.empty() ? std::string() : actions.front(); }
    virtual std::vector<std::string> getInputActions() const { return actions; }
    virtual bool isBoundTo(const std::string& name) const;
    virtual bool hasInputAction(const std::string& name) const { return isBoundTo(name); }
    virtual bool hasUsableInputAction() const;
    virtual void setHideWhenActionUsable(bool on);

    virtual void disableAndCancel();

    // Look setters (ButtonAppearance.cpp).
    virtual void setPressedScale(float pressed, float normal);
    virtual void setPressedRotation(float pressed, float normal);
    virtual void setPressedAlpha(float pressed, float normal);
    virtual void setPressedBackgroundAlpha(float pressed, float normal);
    virtual void setPressedColor(int32_t pressed, int32_t normal);
    virtual void setPressedOverlay(DisplayObject* overlay, bool swapBackground, int32_t index, float px, float py);
    virtual void setHighlightFill(float fillAlpha);
    // A negative factor is 0.25.
    virtual void darkenOnPress(float factor = -1.0f);
    virtual void clearPressedColor();
    virtual void clearPressedBackgroundAlpha();

    // Icon and badge.
    virtual void setIconPosition(float offsetX, float offsetY);
    virtual DisplayObject* setIconObject(DisplayObject* object);
    virtual DisplayObject* setIcon(const std::string& textureName);
    virtual void setIconScaled(const std::string& textureName, float scale);
    virtual void setIconAt(const std::string& textureName, float scale, float offsetX, float offsetY);
    virtual void setIconFitScale(bool keep, float scale);
    virtual bool hasBadge() const { return badge.get() != nullptr; }
    virtual DisplayObject* setBadge(const std::string& textureName);
    virtual void setBadgeScaled(const std::string& textureName, float scale);
    virtual void setBadgeAt(const std::string& textureName, float scale, float offsetX, float offsetY);
    virtual void setBadgeAligned(const std::string& textureName, int32_t h, int32_t v, float scale, float offsetX,
                                 float offsetY);
    virtual TextField* setBadgeText(const std::string& text, const std::string& style);
    virtual void removeBadge();

    // Tooltip (ButtonHold.cpp): a label box on the top layer, shown after a
    // long press (touch) or a short hover (desktop). Tag -9998 while shown,
    // -9997 while hidden; TOOLTIP_SHOWN and TOOLTIP_HIDDEN on the button.
    virtual void setTooltipSticky(bool on);
    // Empty text and no custom box: hidden and forgotten. A custom box is
    // taken as it is.
    virtual void setTooltip(const std::string& text, const std::string& style, DisplayObject* custom);
    // A negative fade is tooltipFade, a negative delay tooltipDelay.
    virtual void showTooltip(bool force, float fade, float delay);
    // A negative fade is 0.1 s, a negative delay tooltipHideDelay.
    virtual void hideTooltip(float fade, float delay);
    virtual bool isTooltipVisible() const;

    // Attachment.
    virtual void setAttachment(DisplayObject* object, int32_t h, int32_t v, bool show, float offsetX, float offsetY,
                               float autoHide);
    virtual void showAttachment(float duration, float autoHide);
    virtual void hideAttachment(float duration);
    virtual bool isAttachmentVisible() const;

    // An invisible "padding" child that widens the hit area; a negative
    // right takes left, a negative bottom takes top. Null without padding.
    virtual DisplayObject* setTouchPadding(float left, float top, float right, float bottom);

    // Modal window opened (5501 on applicationEvents()).
    virtual void onWindowShown(Event* event);

    virtual float getPointerX() const { return pointerX; }
    virtual float getPointerY() const { return pointerY; }
    virtual float getPressDuration() const;
    virtual float getPressX() const { return pressX; }
    virtual float getPressY() const { return pressY; }
    virtual float getClickX() const { return clickX; }
    virtual float getClickY() const { return clickY; }
    virtual bool isLongPress() const;
    virtual bool isPressed() const { return pressed; }
    virtual bool isPressedByPointer() const;
    virtual bool isPressedByAction() const { return pressed && !pressAction.empty(); }
    virtual const std::string& getPressAction() const { return pressAction; }
    virtual bool isForcePressed() const { return forcePressed; }
    virtual bool showsPressedLook() const;
    // Reset and normal look, no event.
    virtual void cancelPress();
    virtual void setPressed(bool on);
    // Beside the button by the tooltip's alignment, kept inside the UI bounds.
    virtual void layoutTooltip();
    virtual void layoutAttachment();
    virtual bool isStillHeld() const;

    // Hold (ButtonHold.cpp). The first completion fires HELD (CLICKED in
    // hold-action mode), then REPEAT after holdTime, holdTime / 2, ... (at
    // least 0.05 s), or every holdTime with fixedRepeatInterval.
    virtual void fireRepeat();
    virtual void setHold(bool fixedInterval, float seconds);
    virtual void setHoldWithRing(bool fixedInterval, float seconds, bool showRing);
    // The ring container on the top layer (none without one): a track and a
    // fill ring, lying flat to the camera; radius and thickness x 0.4 on the
    // desktop class. The standard ring is (32, 30, 3, 1, 0.4).
    virtual void createHoldRing(int32_t segments, float radius, float thickness, float margin, float trackAlpha);
    // At least 0.1 s; lowers the fill ring's maximum only.
    virtual void setHoldRingDuration(float seconds);
    virtual bool isHoldEnabled() const { return holdEnabled; }
    virtual void clearHold();

    // Prompt (ButtonBindings.cpp). With hide the prompt action is "_hide_".
    virtual void setPromptAction(const std::string& name, bool hide);
    // The prompt action exists and stands in the controller's stacked layers.
    virtual bool isPromptActionActive() const;
    virtual bool isPromptHidden() const { return promptAction == "_hide_"; }
    virtual void setActionsAndPromptEnabled(bool both);
    virtual void setActionsAndPromptEnabled(bool actionsOn, bool promptOn);
    virtual void setPromptEnabled(bool on);
    virtual bool isPromptEnabled() const { return promptEnabled; }
    virtual bool isPromptVisible() const;
    // Alignment codes (layout), offsets and a factor on the glyph's size;
    // then layout.
    virtual void setPromptPlacement(int32_t h, int32_t v, float offsetX, float offsetY, float scale);
    // No caller here; for subclasses.
    virtual void emptyHook() {}
    // Shows, dresses, sizes and places the glyph, or hides it.
    virtual void updatePrompt();
    virtual void refreshPrompt() { updatePrompt(); }
    // Bound key, pad button or action of the event (bindings fill it).
    virtual bool matchesInputEvent(const InputEvent& event) const;

    virtual bool isSamePointer(const InputEvent& event) const;
    virtual bool hitTestEvent(const InputEvent& event);
    // In stage units, the event's space.
    virtual bool hitTest(float px, float py);
    virtual void onFrame(Event* event);
    virtual void setConfirmPromptOnFocus(bool on) { confirmPromptOnFocus = on; }
    virtual bool isActivatable() const;
    // Hidden-reason bit 1 while hideWhenActionUsable and an action is usable.
    virtual void updateActionVisibility();
    virtual bool ignoresEvent(const InputEvent& event) const;
    // A press held by a bound action ends with a pad-up of the primary
    // binding (no forced click).
    virtual void releaseIfActionPressed();
    virtual void updatePromptVariant(InputAction* action);

    // Navigation: a focus manager's full click, highlight and its end.
    virtual void activateByNavigation();
    virtual void highlightByNavigation();
    virtual void unhighlightByNavigation();

    // The rectangle hitTest uses while customHitArea is on (button space).
    const Rectangle& customHitRectangle() const { return customHit; }
    void setCustomHitRectangle(const Rectangle& rectangle) {
        customHit = rectangle;
        customHitArea = true;
    }
    DisplayObject* background() const { return backgroundSprite.get(); }
    // The background's frames (a sprite's frame layout), 1 without.
    int32_t backgroundFrameCount() const;
    DisplayObject* icon() const { return iconObject.get(); }
    DisplayObject* getBadge() const { return badge.get(); }
    DisplayObject* attachment() const { return attachmentObject.get(); }
    DisplayObject* pressedOverlay() const { return overlay.get(); }
    DisplayObject* highlightFill() const;

    // --- Fields of the core ---------------------------------------------------------------
    Button* prevButton = nullptr;
    Button* nextButton = nullptr;
    float pressedTime = 0.0f;
    float holdCountdown = 0.0f, tooltipCountdown = 0.0f;
    uint16_t targetFrame = 0;
    bool updating = false;
    bool pressed = false;
    bool forcePressed = false;
    bool pointerPress = false;
    bool actionPress = false;
    bool softPress = false;
    std::string pressAction;
    bool handCursorShown = false;
    float pressTime = 0.0f;
    float pressX = 0.0f, pressY = 0.0f;
    float pointerX = 0.0f, pointerY = 0.0f;
    float clickX = 0.0f, clickY = 0.0f;
    float normalScale = 1.0f, normalRotation = 0.0f, normalAlpha = 1.0f;
    float normalColor = 16777215.0f;
    float pressedScale = 1.0f, pressedRotation = 0.0f, pressedAlpha = 1.0f;
    int32_t pressedColor = 0xFFFFFF;
    bool changesScale = false, changesRotation = false, changesAlpha = false, changesBackgroundAlpha = false,
         changesColor = false;
    bool swapsBackground = false;
    bool hoverRepress = true;
    bool actionsEnabled = true, promptEnabled = true;
    bool navigationActivation = false;
    bool confirmPromptOnFocus = false;
    bool clickFeedbackFiring = false;
    std::vector<std::string> actions;
    const InputEvent* capturedEvent = nullptr;
    int32_t pointerId = -1;
    bool rollOver = true;
    bool rollOverPresses = false;
    float forceThreshold = 0.0f;
    float tapSlop = 10.0f;
    float dragSlop = 10.0f;
    float longPressTime = 2.0f;
    bool muted = false;
    bool reportMoves = false;
    bool dragCancels = false;
    bool keepPressOnDragOff = false;
    bool ignoreHitWhilePressed = false;
    bool childrenFirst = false;
    bool dragWhenDisabled = false;
    bool wheelUpClicks = false, wheelDownClicks = false;
    bool primaryPointerActs = false, secondaryPointerActs = false;
    bool ignorePrimaryPointer = false, ignoreSecondaryPointer = true;
    bool pointerActionsNeedHit = false;
    bool showHandCursor = true;
    bool releaseOnWindowShown = true;
    bool useDefaultSounds = false;
    bool ignoresInputLock = false;
    bool activateOnFocus = false;
    bool pressedWhileFocused = true;
    bool cancelWhenPointerLeaves = true;
    std::string clickSound, pressSound, releaseSound;
    bool tooltipBlocksClick = true;
    bool repeatBlocksClick = true;
    bool passesUnlistedActions = true;
    bool forceRequired = false;
    int32_t buttonId = -1;
    int32_t actionId = 0;
    bool dragCancelsClick = true;
    float pressDuration = 0.0f, releaseDuration = 0.2f;
    int32_t pressEasing = 2, releaseEasing = -1;

    // --- Fields of the bindings and prompt (used once bindings land) ----------------
    bool showBindingPrompt = false;
    bool holdActionMode = false;
    bool hideWhenActionUsable = false;
    bool anyKey = false, anyPadButton = false;
    bool promptWhilePressed = true;
    bool promptAlways = false;
    TypedReference<DisplayObject> promptGlyph;
    int32_t promptAlignH = 3, promptAlignV = 1;
    float promptOffsetX = 0.0f, promptOffsetY = 0.0f;
    float promptScale = 1.0f;
    std::string promptAction;
    bool promptVariantLock = false;
    uint8_t promptVariant = 255;

    // --- Fields of the appearance ------------------------------------------------------------
    bool hitIncludesPadding = false;
    bool hitTestEnabled = true;
    bool alwaysHit = false;
    bool customHitArea = false;
    bool hideAttachmentOnPress = true;
    float attachmentOffsetX = 0.0f, attachmentOffsetY = 5.0f;
    int32_t attachmentAlignH = 6, attachmentAlignV = 0;
    float iconOffsetX = 0.0f, iconOffsetY = 0.0f;
    int32_t iconAlignH = 6, iconAlignV = 6;
    float iconFitScale = 0.0f;
    bool iconFit = true;
    float badgeOffsetX = 0.0f, badgeOffsetY = 0.0f;
    int32_t badgeAlignH = 3, badgeAlignV = 1;
    bool sizeFromBackground = true;
    bool frameStepping = true;

    // --- Fields of hold, repeat and tooltip (used once they land) ---------------------
    bool holdRingShown = false;
    bool holdComplete = false;
    bool tooltipSticky = false;
    bool tooltipArmed = true;
    bool tooltipShown = false;
    bool attachmentShown = false;
    TypedReference<Button> tooltipHitButton;
    TypedReference<DisplayObject> tooltip;
    TypedReference<DisplayObject> holdRing;
    TypedReference<DisplayObject> holdRingTrack, holdRingFill;
    float holdTime = 0.0f;
    float holdRingDelay = 0.0f;
    int32_t repeatCount = 0;
    bool fixedRepeatInterval = false;
    bool holdEnabled = false;
    bool holdWhileSoftPressed = true;
    bool repeatNeedsStillHeld = true;
    bool holdRingAtCentre = false;
    bool hasTooltip = false;
    float tooltipBackgroundAlpha = 0.8f;
    float tooltipFade = 0.1f;
    float tooltipDelay = 0.4f;
    float tooltipHideDelay = 0.0f;
    float tooltipOffsetX = 0.0f, tooltipOffsetY = 5.0f;
    float tooltipTextPlacement[2] = {0.0f, 0.0f};
    float tooltipTextWidth = 80.0f;
    float tooltipTextHeight = 40.0f;
    bool tooltipAutoSize = true;
    float tooltipPadding = 4.0f;
    int32_t tooltipAlignH = 6, tooltipAlignV = 0;
    bool tooltipRingWhenFocused = false;
    bool tooltipEnabled = true;
    bool tooltipSuppressed = false;
    bool tooltipDesktopScale = false;

protected:
    // Shared by the looks and the state machine.
    void releaseWithoutClick(InputEvent* event, bool cancelled);
    void startLookAnimation(DisplayObject* target, int which, float endValue, float duration, int easing);
    void setLookValuesAtOnce(bool pressedValues);
    float distanceFromPress(float px, float py) const;
    bool forceReached(const InputEvent& event) const {
        return forceThreshold > 0.0f && forceThreshold <= event.value;
    }
    DisplayObject* setPartTexture(TypedReference<DisplayObject>& part, int32_t id, const std::string& textureName);
    void setPartScale(DisplayObject* part, float scale);
    void placeIconOrBadge(DisplayObject* part, int32_t alignH, int32_t alignV, float offsetX, float offsetY,
                          bool centredOnEdges);

    TypedReference<DisplayObject> backgroundSprite;
    TypedReference<DisplayObject> iconObject;
    TypedReference<DisplayObject> badge;
    TypedReference<TextField> badgeLabel;
    TypedReference<DisplayObject> attachmentObject;
    TypedReference<DisplayObject> overlay;
    TypedReference<Fill> fill;
    Rectangle customHit;

    // The per-frame update's parts (ButtonLooks.cpp, ButtonHold.cpp).
    void stepBackgroundFrame();
    bool isDrawSkipped() const;
    void updateHoldRing(bool wanted, float dt);
    void destroyHoldRing();
    // The hit button after its listener on this button is removed.
    void destroyTooltipHitButton();
    void destroyTooltip();
    void onTooltipHitEvent(Event* event);
    // The destructor's steps for the tooltip, its hit button and the ring.
    void releaseHoldAndTooltip();

    // Bindings and prompt (ButtonBindings.cpp).
    void listenForBindings(bool on);
    void placePromptGlyph(DisplayObject& glyph);
    void hidePromptGlyph();
    void dressPromptGlyph(LabelBox& box, const InputGlyph& glyph);
    bool bindingsListening = false;
    // The record the glyph box was last dressed from: an unchanged record is
    // not dressed again.
    InputGlyph dressedGlyph;

private:
    void linkIntoList();
    void unlinkFromList();
    bool dispatchMove(InputEvent& event, bool accepted, bool provisional);
    bool clickByWheel(InputEvent& event);

    static Button* listHead;
    static Button* listTail;
    static int32_t listCount;
};

}  // namespace keld
