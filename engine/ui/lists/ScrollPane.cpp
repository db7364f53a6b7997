// Scroll panes: construction, the content and its attachments, the scroll
// limits, scrolling at once and eased, paging, and the layout.
#include "engine/ui/lists/ScrollPane.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/slider/Slider.h"

namespace keld {

namespace {

// The bars' length before the first layout.
constexpr float kScrollPaneBarLength = 10.0f;

}  // namespace

// --- Life ----------------------------------------------------------------------------------------------

ScrollPane::ScrollPane(float paneWidth, float paneHeight) {
    className_ = "ScrollPane";
    paneFocus_.setOwner(this);

    auto* back = new Sprite();
    addChildWithId(kBackgroundLayerId, back);
    backgroundLayer.reset(back);
    auto* front = new Sprite();
    addChildWithId(kForegroundLayerId, front);
    foregroundLayer.reset(front);
    auto* vertical = new Fill(0x000000, kBarThickness, kScrollPaneBarLength, 0.0f);
    addChildWithId(kVerticalBarId, vertical);
    verticalScrollBar.reset(vertical);
    auto* horizontal = new Fill(0x000000, kScrollPaneBarLength, kBarThickness, 0.0f);
    addChildWithId(kHorizontalBarId, horizontal);
    horizontalScrollBar.reset(horizontal);
    // Recorded while empty: setContent fills it.
    childrenById[kContentId].reset(nullptr);

    GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &ScrollPane::onSceneFrame));
    paneFocus_.addEventListener(FocusManager::SCROLLED,
                                SpecificFunctor<ScrollPane, Event*>(this, &ScrollPane::onFocusScrolled));
    setSize(paneWidth, paneHeight);
}

ScrollPane::~ScrollPane() {
    GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE, SpecificFunctor(this, &ScrollPane::onSceneFrame));
    paneFocus_.removeEventListener(FocusManager::SCROLLED,
                                   SpecificFunctor<ScrollPane, Event*>(this, &ScrollPane::onFocusScrolled));
    paneFocus_.deactivate();
    paneFocus_.clearItems();
    paneFocus_.setOwner(nullptr);
}

void ScrollPane::onSceneFrame() { update(); }

void ScrollPane::forwardContentEvent(Event* event) { onEvent(event); }

// --- Content and attachments -----------------------------------------------------------------------------

DisplayObject* ScrollPane::setContent(DisplayObject* newContent) {
    if (DisplayObject* old = content.get(); old && old != newContent) {
        old->removeEventListenersOf(this);
        old->setClipEnabled(false);
        if (old->parent == this) removeChild(old);
    }
    if (!newContent) {
        content.reset(nullptr);
        childrenById[kContentId].reset(nullptr);
        return nullptr;
    }
    if (newContent->parent && newContent->parent != this) newContent->removeFromParent();
    content.reset(newContent);
    childrenById[kContentId].reset(newContent);
    newContent->addEventListenerForAll(SpecificFunctor<ScrollPane, Event*>(this, &ScrollPane::forwardContentEvent));
    newContent->setClipEnabled(clipContent);
    clipHanded_ = false;
    if (newContent->parent == this) {
        setChildIndex(newContent, 1);
    } else {
        addChildAt(newContent, 1);
    }
    scrollTo(-1, 0.0f, 0.0f, 0.0f, 0.0f);
    if (Slider* s = horizontalSlider.get()) setChildIndex(s, 2);
    if (Slider* s = verticalSlider.get()) setChildIndex(s, 2);
    layout();
    return newContent;
}

void ScrollPane::attachSlider(TypedReference<Slider>& slot, Slider* slider, float sliderX, float sliderY) {
    if (Slider* old = slot.get(); old && old != slider) {
        old->removeEventListenersOf(this);
        old->destroyLater();
    }
    slot.reset(slider);
    if (slider) {
        slider->setPosition(sliderX, sliderY, slider->z);
        slider->addEventListener(Slider::SLIDER_VALUE_CHANGED,
                                 SpecificFunctor<ScrollPane, Event*>(this, &ScrollPane::onSliderChanged));
        const DisplayObject* shown = content.get();
        const int32_t index = shown && shown->parent == this ? getChildIndex(shown) + 1 : 1;
        addChildAt(slider, index);
    }
    updateScrollIndicators();
}

void ScrollPane::setHorizontalSlider(Slider* slider, float sliderX, float sliderY) {
    attachSlider(horizontalSlider, slider, sliderX, sliderY);
}

void ScrollPane::setVerticalSlider(Slider* slider, float sliderX, float sliderY) {
    attachSlider(verticalSlider, slider, sliderX, sliderY);
}

void ScrollPane::onSliderChanged(Event* event) {
    if (sliderSyncing || !event) return;
    const auto* source = static_cast<const EventDispatcher*>(event->target);
    if (Slider* s = horizontalSlider.get(); s && source == s) {
        scrollToX(-1, float(s->getValue()), 0.0f, 0.0f);
    } else if (Slider* v = verticalSlider.get(); v && source == v) {
        scrollToY(-1, float(v->getValue()), 0.0f, 0.0f);
    }
}

void ScrollPane::setHorizontalButtons(Button* left, Button* right) {
    leftButton.reset(left);
    rightButton.reset(right);
    for (Button* b : {left, right}) {
        if (!b) continue;
        b->addEventListener(Button::CLICKED, SpecificFunctor<ScrollPane, Event*>(this, &ScrollPane::onPageButton));
        addChild(b);
    }
    layout();
}

void ScrollPane::setVerticalButtons(Button* up, Button* down) {
    upButton.reset(up);
    downButton.reset(down);
    for (Button* b : {up, down}) {
        if (!b) continue;
        b->addEventListener(Button::CLICKED, SpecificFunctor<ScrollPane, Event*>(this, &ScrollPane::onPageButton));
        addChild(b);
    }
    layout();
}

void ScrollPane::onPageButton(Event* event) {
    if (!event) return;
    const void* source = event->target;
    if (source == leftButton.get() && source) {
        pageLeft(-1, 0.2f, 0.0f);
    } else if (source == rightButton.get() && source) {
        pageRight(-1, 0.2f, 0.0f);
    } else if (source == upButton.get() && source) {
        pageUp(-1, 0.2f, 0.0f);
    } else if (source == downButton.get() && source) {
        pageDown(-1, 0.2f, 0.0f);
    }
}

Vector2 ScrollPane::getDragOffset() const {
    if (!dragging) return {0.0f, 0.0f};
    return {lastPointer.x - dragAnchor.x, lastPointer.y - dragAnchor.y};
}

// --- Limits --------------------------------------------------------------------------------------------------

float ScrollPane::getMinScrollX(bool ignoreLock) const {
    if (!content.get()) return 0.0f;
    return lockScrollX && !ignoreLock ? lockedScrollX : -overscrollStart.x;
}

float ScrollPane::getMinScrollY(bool ignoreLock) const {
    if (!content.get()) return 0.0f;
    return lockScrollY && !ignoreLock ? lockedScrollY : -overscrollStart.y;
}

float ScrollPane::getMaxScrollX(bool ignoreLock) const {
    if (!content.get()) return 0.0f;
    return lockScrollX && !ignoreLock ? lockedScrollX : scrollExtentX + overscrollEnd.x;
}

float ScrollPane::getMaxScrollY(bool ignoreLock) const {
    if (!content.get()) return 0.0f;
    return lockScrollY && !ignoreLock ? lockedScrollY : scrollExtentY + overscrollEnd.y;
}

float ScrollPane::getScrollRangeY() const { return getMaxScrollY() - getMinScrollY(); }

float ScrollPane::getScrollRangeX() const { return getMaxScrollX() - getMinScrollX(); }

float ScrollPane::getScrollX() const {
    if (lockScrollX) return lockedScrollX;
    return content.get() && getScrollRangeX() > 0.0f ? scrollX : 0.0f;
}

float ScrollPane::getScrollY() const {
    if (lockScrollY) return lockedScrollY;
    return content.get() && getScrollRangeY() > 0.0f ? scrollY : 0.0f;
}

float ScrollPane::getContentScrollX() const {
    const DisplayObject* shown = content.get();
    return shown && getScrollRangeX() > 0.0f ? -shown->x : 0.0f;
}

float ScrollPane::getContentScrollY() const {
    const DisplayObject* shown = content.get();
    return shown && getScrollRangeY() > 0.0f ? shown->y + shown->height - height : 0.0f;
}

// --- Scrolling --------------------------------------------------------------------------------------------

float ScrollPane::contentYFor(float scroll) const {
    const DisplayObject* shown = content.get();
    return shown ? height - shown->height + scroll : 0.0f;
}

void ScrollPane::scrollAxis(bool vertical, int32_t easing, float to, float duration, float delay) {
    if (easing < 0) easing = scrollEasing;
    DisplayObject* shown = content.get();
    if (!shown) return;
    const float low = vertical ? getMinScrollY() : getMinScrollX();
    const float high = vertical ? getMaxScrollY() : getMaxScrollX();
    // A position that is not a number stays where it was.
    if (std::isnan(to)) to = vertical ? scrollY : scrollX;
    if (to < low) {
        to = low;
    } else if (to > high) {
        to = high;
    }
    float& stored = vertical ? scrollY : scrollX;
    stored = to;
    float* coordinate = vertical ? &shown->y : &shown->x;
    const float target = vertical ? contentYFor(stored) : -stored;
    if (duration > 0.0f) {
        (vertical ? velocityY : velocityX) = 0.0f;
        auto* glide = AnimationTemplated<FloatPositionTransform>::allocate();
        glide->setAnimationTarget(shown);
        glide->setValueAddress(coordinate);
        globalAnimator().addAnimation(glide, easing, replaceScrollAnimations ? 1 : 0, duration, target, delay);
    } else {
        globalAnimator().stopPropertyAnimationsOf(shown, coordinate, true);
        if (*coordinate != target) {
            *coordinate = target;
            shown->flags |= kFlagLocalTransform;
            shown->markWorldMoved();
        }
    }
    (vertical ? paneFocus_.scrollY : paneFocus_.scrollX) = stored;
}

void ScrollPane::scrollToX(int32_t easing, float toX, float duration, float delay) {
    scrollAxis(false, easing, toX, duration, delay);
}

void ScrollPane::scrollToY(int32_t easing, float toY, float duration, float delay) {
    scrollAxis(true, easing, toY, duration, delay);
}

void ScrollPane::scrollTo(int32_t easing, float toX, float toY, float duration, float delay) {
    scrollToX(easing, toX, duration, delay);
    scrollToY(easing, toY, duration, delay);
}

void ScrollPane::scrollToObject(DisplayObject* object, int32_t mode, int32_t easing, float duration, float offsetX,
                                float offsetY, float delay) {
    const DisplayObject* shown = content.get();
    if (!object || !shown) return;
    const float h = shown->height;
    float toX, toY;
    if (mode == 6) {
        toX = object->x - width * 0.5f + object->width * 0.5f - object->pivotX;
        toY = h - object->y - height * 0.5f - object->height * 0.5f + object->pivotY;
    } else {
        toX = object->x;
        toY = h - object->y;
    }
    scrollTo(easing, toX + offsetX, toY + offsetY, duration, delay);
}

void ScrollPane::scrollBy(int32_t easing, float dx, float dy, float duration, float delay) {
    scrollTo(easing, getScrollX() + dx, getScrollY() + dy, duration, delay);
}

void ScrollPane::pageLeft(int32_t easing, float duration, float delay) {
    if (pageStep <= 0.0f) pageStep = width;
    scrollToX(easing, getScrollX() - pageStep, duration, delay);
}

void ScrollPane::pageRight(int32_t easing, float duration, float delay) {
    if (pageStep <= 0.0f) pageStep = width;
    scrollToX(easing, getScrollX() + pageStep, duration, delay);
}

void ScrollPane::pageUp(int32_t easing, float duration, float delay) {
    if (pageStep <= 0.0f) pageStep = height;
    scrollToY(easing, getScrollY() - pageStep, duration, delay);
}

void ScrollPane::pageDown(int32_t easing, float duration, float delay) {
    if (pageStep <= 0.0f) pageStep = height;
    scrollToY(easing, getScrollY() + pageStep, duration, delay);
}

void ScrollPane::stopInertia() { velocityX = velocityY = 0.0f; }

void ScrollPane::setVelocity(float vx, float vy) {
    velocityX = vx;
    velocityY = vy;
}

void ScrollPane::animateToStartY(int32_t easing, float duration, float fraction, float delay) {
    const float far = std::max(getMinScrollY(), getMaxScrollY());
    scrollTo(-1, 0.0f, fraction * far, 0.0f, 0.0f);
    scrollTo(easing, 0.0f, -overscrollStart.y, duration, delay);
}

void ScrollPane::animateToStartX(int32_t easing, float duration, float fraction, float delay) {
    const float far = std::max(getMinScrollX(), getMaxScrollX());
    scrollTo(-1, fraction * far, 0.0f, 0.0f, 0.0f);
    scrollTo(easing, -overscrollStart.x, 0.0f, duration, delay);
}

void ScrollPane::animateToEndY(int32_t easing, float duration, float fraction, float delay) {
    const float far = std::max(getMinScrollY(), getMaxScrollY());
    scrollTo(-1, 0.0f, (1.0f - fraction) * far, 0.0f, 0.0f);
    scrollTo(easing, 0.0f, far, duration, delay);
}

void ScrollPane::animateToEndX(int32_t easing, float duration, float fraction, float delay) {
    const float far = std::max(getMinScrollX(), getMaxScrollX());
    scrollTo(-1, (1.0f - fraction) * far, 0.0f, 0.0f, 0.0f);
    scrollTo(easing, far, 0.0f, duration, delay);
}

void ScrollPane::wiggleY(float duration, float distance, float delay) {
    const float start = getScrollY();
    const bool saved = replaceScrollAnimations;
    replaceScrollAnimations = true;
    scrollToY(3, start + distance, duration * 0.5f, delay);
    // The second move queues behind the first.
    replaceScrollAnimations = false;
    scrollToY(3, start - distance, duration * 0.5f, delay + duration * 0.5f);
    replaceScrollAnimations = saved;
}

bool ScrollPane::canScroll() const {
    if (!scrollEnabled) return false;
    const DisplayObject* shown = content.get();
    if (!shown) return false;
    return (!lockScrollX && shown->width > width) || (!lockScrollY && shown->height > height);
}

bool ScrollPane::isScrollAnimating() const {
    DisplayObject* shown = content.get();
    if (!shown) return false;
    const AnimatorObject& animator = globalAnimator();
    return (getScrollRangeX() > 0.0f && animator.isAnimating(shown, &shown->x, true)) ||
           (getScrollRangeY() > 0.0f && animator.isAnimating(shown, &shown->y, true));
}

// --- Fitting ---------------------------------------------------------------------------------------------------

bool ScrollPane::fitToContent(bool fitWidth, bool fitHeight) {
    const DisplayObject* shown = content.get();
    if (!shown || (!fitWidth && !fitHeight)) return false;
    setDimensions(fitWidth ? shown->width : width, fitHeight ? shown->height : height);
    layout();
    return true;
}

bool ScrollPane::shrinkToContent(bool fitWidth, bool fitHeight) {
    const DisplayObject* shown = content.get();
    if (!shown) return false;
    float newWidth = width, newHeight = height;
    if (fitWidth && (shown->width < width || width == 0.0f)) newWidth = shown->width;
    if (fitHeight && (shown->height < height || height == 0.0f)) newHeight = shown->height;
    if (newWidth == width && newHeight == height) return false;
    setDimensions(newWidth, newHeight);
    layout();
    return true;
}

// --- Focus and the tree ------------------------------------------------------------------------------------

void ScrollPane::setFocused(bool on, int32_t mode) {
    if (isFocused() == on) return;
    UIComponent::setFocused(on, mode);
    if (on) {
        paneFocus_.activate(false, false);
    } else {
        paneFocus_.deactivate();
    }
}

void ScrollPane::setParent(DisplayObject* newParent) {
    UIComponent::setParent(newParent);
    if (newParent) layout();
}

// --- Layout ------------------------------------------------------------------------------------------------------

void ScrollPane::layout() {
    if (DisplayObject* shown = content.get()) {
        if (shown->isTextField()) {
            auto* field = static_cast<TextField*>(shown);
            field->height = field->getTextHeight(false);
            if (field->dimensionsTarget) DisplayObject::dimensionsInvalidatedList.append(field->dimensionsTarget);
        }
        if ((shown->clipRect.width != 0) != clipContent) shown->setClipEnabled(clipContent);
        if (scrollEnabled) {
            scrollExtentY = std::max(shown->height - height, 0.0f);
            scrollExtentX = std::max(shown->width - width, 0.0f);
        } else {
            scrollExtentY = scrollExtentX = 0.0f;
        }
        if (scrollExtentY > 0.0f && shown->height > 0.0f) {
            if (Fill* bar = verticalScrollBar.get()) {
                bar->setDimensions(bar->width, height / shown->height * (height - 2.0f * scrollBarMargin - kBarThickness));
            }
        }
        if (scrollExtentX > 0.0f && shown->width > 0.0f) {
            if (Fill* bar = horizontalScrollBar.get()) {
                bar->setDimensions(width / shown->width * (width - 2.0f * scrollBarMargin - kBarThickness), bar->height);
            }
        }
        scrollTo(-1, scrollX, scrollY, 0.0f, 0.0f);
        paneFocus_.setScrollBounds(getMinScrollX(), getMinScrollY(), getMaxScrollX(), getMaxScrollY());
        paneFocus_.scrollFocusTo(getScrollX(), getScrollY());
    } else {
        scrollExtentX = scrollExtentY = 0.0f;
    }
    const float middleY = height * 0.5f;
    if (Button* b = leftButton.get()) b->setPosition(0.0f, middleY - b->height * 0.5f, 0.0f);
    if (Button* b = rightButton.get()) b->setPosition(width - b->width * b->scaleX, middleY - b->height * 0.5f, 0.0f);
    if (Button* b = upButton.get()) b->setPosition((width - b->width) * 0.5f, height - b->height * b->scaleY, 0.0f);
    if (Button* b = downButton.get()) b->setPosition((width - b->width) * 0.5f, 0.0f, 0.0f);
    updateContentClip();
    updateScrollIndicators();
}

}  // namespace keld
