#pragma once
// A component that shows one content object through a viewport of its own
// size and moves the content to scroll it: pointer drags with inertia after
// the release, the wheel, attached sliders and page buttons, calls from
// code (at once or eased on the global animator) and its embedded
// scrolling focus manager. The content is scissor-clipped to the viewport
// and hidden while the viewport is off screen; two thin bars fade in while
// a drag runs (or stay shown while the content scrolls, keepScrollBars).
//
// The scroll position (sx, sy) is measured from the content's top-left
// corner: the content sits at x = -sx, y = H - h + sy (H the pane's height,
// h the content's), so a larger sy moves the content up.
//
// The sources: ScrollPane.cpp (construction, content, attachments, limits,
// scrolling, layout), ScrollPaneFrame.cpp (input, the frame, the bars and
// the clip rectangle).

#include <cstdint>

#include "engine/core/math/Vector.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/focus/ScrollingFocusManager.h"

namespace keld {

class Button;
class Event;
class Fill;
class Slider;
class Sprite;

class ScrollPane : public UIComponent, public FocusScrollContainer {
public:
    static constexpr int DRAG_STARTED = 1;
    static constexpr int DRAG_ENDED = 2;
    static constexpr int32_t kBackgroundLayerId = 1000;
    static constexpr int32_t kForegroundLayerId = 1002;
    static constexpr int32_t kContentId = 1003;
    static constexpr int32_t kHorizontalBarId = 1004;
    static constexpr int32_t kVerticalBarId = 1005;
    // The engine's scroll-bar thickness.
    static constexpr float kBarThickness = 4.0f;

    ScrollPane(float paneWidth, float paneHeight);
    ~ScrollPane() override;

    // --- Added operations, in slot order ----------------------------------------------------
    virtual bool isDragging() const { return dragging; }
    // The old content only leaves (it is not destroyed); null clears the
    // mapping and lays nothing out.
    virtual DisplayObject* setContent(DisplayObject* newContent);
    DisplayObject* getContent() override { return content.get(); }
    virtual void setHorizontalSlider(Slider* slider, float sliderX, float sliderY);
    virtual void setVerticalSlider(Slider* slider, float sliderX, float sliderY);
    virtual void onSliderChanged(Event* event);
    virtual void setHorizontalButtons(Button* left, Button* right);
    virtual void setVerticalButtons(Button* up, Button* down);
    virtual void onPageButton(Event* event);
    virtual Vector2 getDragOffset() const;
    // With ignoreLock a locked axis reads its unlocked limit.
    virtual float getMinScrollX(bool ignoreLock = false) const;
    virtual float getMinScrollY(bool ignoreLock = false) const;
    virtual float getMaxScrollX(bool ignoreLock = false) const;
    virtual float getMaxScrollY(bool ignoreLock = false) const;
    virtual float getScrollRangeY() const;
    virtual float getScrollRangeX() const;
    virtual float getScrollX() const;
    virtual float getScrollY() const;
    // Where an animation has taken the content.
    virtual float getContentScrollX() const;
    virtual float getContentScrollY() const;
    // Easing -1: scrollEasing. Clamped; a duration above 0 animates.
    virtual void scrollToX(int32_t easing, float toX, float duration, float delay);
    virtual void scrollToY(int32_t easing, float toY, float duration, float delay);
    void scrollTo(int32_t easing, float toX, float toY, float duration, float delay) override;
    // Mode 6 centres the object (a child of the content); any other puts its
    // position at the viewport's top-left corner.
    virtual void scrollToObject(DisplayObject* object, int32_t mode, int32_t easing, float duration, float offsetX,
                                float offsetY, float delay);
    virtual void scrollBy(int32_t easing, float dx, float dy, float duration, float delay);
    // pageStep 0 or less becomes the pane's width or height on first use and
    // keeps that value.
    virtual void pageLeft(int32_t easing, float duration, float delay);
    virtual void pageRight(int32_t easing, float duration, float delay);
    virtual void pageUp(int32_t easing, float duration, float delay);
    virtual void pageDown(int32_t easing, float duration, float delay);
    virtual void stopInertia();
    virtual Vector2 getVelocity() const { return {velocityX, velocityY}; }
    virtual void setVelocity(float vx, float vy);
    virtual void endDrag();
    virtual void onDragEnded() {}
    virtual void animateToStartY(int32_t easing, float duration, float fraction, float delay);
    virtual void animateToStartX(int32_t easing, float duration, float fraction, float delay);
    virtual void animateToEndY(int32_t easing, float duration, float fraction, float delay);
    virtual void animateToEndX(int32_t easing, float duration, float fraction, float delay);
    // Up by distance, then down by it, each in half the time.
    virtual void wiggleY(float duration, float distance, float delay);
    virtual bool canScroll() const;
    virtual bool isScrollAnimating() const;
    virtual void updateScrollIndicators();
    // The viewport's scissor rectangle on the content (DisplayObject's
    // updateClipRect is the display list's per-node intersection).
    virtual void updateContentClip();
    virtual bool fitToContent(bool fitWidth, bool fitHeight);
    virtual bool shrinkToContent(bool fitWidth, bool fitHeight);
    virtual bool acceptsEventOutside(const InputEvent& event) const;
    // Every frame: inertia with its friction, the clip, the bars.
    virtual void update();
    virtual void onFocusScrolled(Event* event);

    // --- Overrides ------------------------------------------------------------------------
    bool isScrollPane() const override { return true; }
    virtual bool isList() const { return false; }
    // False when consumed.
    bool dispatchInput(InputEvent& event) override;
    void setFocused(bool on, int32_t mode = 0) override;
    void setParent(DisplayObject* newParent) override;
    void layout() override;

    // The embedded focus manager.
    ScrollingFocusManager& paneFocusManager() { return paneFocus_; }

    // --- Fields ------------------------------------------------------------------------------
    Vector2 dragAnchor{0.0f, 0.0f};
    Vector2 lastPointer{0.0f, 0.0f};
    Vector2 dragStartScroll{0.0f, 0.0f};
    float scrollY = 0.0f;
    float scrollX = 0.0f;
    float scrollExtentY = 0.0f;
    float scrollExtentX = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    // `dragging` is Sprite's flag (a pane is never draggable itself).
    int32_t dragPointerIndex = -1;
    bool sliderSyncing = false;
    bool scrollEnabled = true;
    bool lockScrollX = false;
    bool lockScrollY = false;
    float lockedScrollX = 0.0f;
    float lockedScrollY = 0.0f;
    bool scrollHorizontal = true;
    bool scrollVertical = true;
    bool showScrollBars = false;
    // With showScrollBars: the bars stay shown while their axis can scroll,
    // not only while a drag runs, so a list that goes on says so.
    bool keepScrollBars = false;
    bool wheelPassThrough = false;
    float dragAxisRatioX = 0.0f;
    float dragAxisRatioY = 0.0f;
    float scrollBarMargin = 4.0f;
    float friction = 0.07f;
    float pageStep = 0.0f;
    float dragSpeed = 1.0f;
    bool updateClipEachFrame = true;
    bool clipContent = true;
    Vector2 clipOutset{0.0f, 0.0f};
    Vector2 clipOutsetLow{0.0f, 0.0f};
    Vector2 clipOutsetHigh{0.0f, 0.0f};
    Vector2 overscrollStart{0.0f, 0.0f};
    Vector2 overscrollEnd{0.0f, 0.0f};
    Vector2 scrollBarOffset{0.0f, 0.0f};
    int32_t scrollEasing = 2;
    bool replaceScrollAnimations = true;
    bool inputOutsideViewport = false;
    TypedReference<DisplayObject> content;
    TypedReference<Sprite> foregroundLayer;
    TypedReference<Sprite> backgroundLayer;
    TypedReference<Fill> horizontalScrollBar;
    TypedReference<Fill> verticalScrollBar;
    TypedReference<Slider> horizontalSlider;
    TypedReference<Slider> verticalSlider;
    TypedReference<Button> rightButton;
    TypedReference<Button> leftButton;
    TypedReference<Button> downButton;
    TypedReference<Button> upButton;

protected:
    // The content's position for the stored scroll position.
    float contentYFor(float scroll) const;
    // A bar fades to the alpha (add-mode true, linear).
    static void fadeBar(DisplayObject* bar, float toAlpha, float duration, float delay);
    // The inherited handling, then the pane's final rule on what passes.
    bool passInherited(InputEvent& event, bool hit);
    // The pointer's hit on the pane at the event's position.
    bool hitsPane(const InputEvent& event);
    // The inverse UI scale of the UI bounds over the global UI scale.
    static float dragUnitScale();
    // The clip rectangle last handed over; 0 width: none yet.
    float handedClip_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool clipHanded_ = false;

private:
    void onSceneFrame();
    void forwardContentEvent(Event* event);
    void attachSlider(TypedReference<Slider>& slot, Slider* slider, float sliderX, float sliderY);
    // The scroll operations' common path along one axis.
    void scrollAxis(bool vertical, int32_t easing, float to, float duration, float delay);
    void hideBar(DisplayObject* bar);
    // Shown or hidden; when shown, its range and value follow the pane's.
    void syncSlider(Slider* slider, bool shown, float low, float high, float position);

    ScrollingFocusManager paneFocus_;
};

}  // namespace keld
