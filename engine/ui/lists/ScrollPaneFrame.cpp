// Scroll panes: pointer input (drags, the wheel, the attached sliders), the
// per-frame inertia, the scroll bars, the page buttons' visibility and the
// clip rectangle of the viewport.
#include <cmath>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/Layer.h"
#include "engine/display/sprite/Fill.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/Mouse.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/lists/ScrollPane.h"
#include "engine/ui/slider/Slider.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"

namespace keld {

namespace {

// Drags and the wheel move this far per wheel unit.
constexpr float kScrollPaneWheelStep = 2.5f;
// Velocities below this end the fling.
constexpr float kScrollPaneStopSpeed = 0.1f;
// The bars while a drag runs or the focus scrolls.
constexpr float kScrollPaneBarAlpha = 0.6f;

// Halves away from zero.
float scrollPaneWhole(float v) { return std::round(v); }

bool scrollPaneIsScreenLayer(const DisplayObject* object) {
    if (!object || static_cast<const DisplayObject*>(object->layer) != object) return false;
    const KeldApplication* app = KeldApplication::current();
    if (!app) return false;
    const LayerSlot* slot = object->layer;
    return slot == app->topLayer() || slot == app->sceneLayer2D() || slot == app->sceneLayer3D();
}

// The 2D layer a window is shown on, as a display object.
DisplayObject* scrollPaneWindowLayer(Window* window) { return window->layer.get(); }

}  // namespace

// --- Helpers ---------------------------------------------------------------------------------------------

void ScrollPane::fadeBar(DisplayObject* bar, float toAlpha, float duration, float delay) {
    if (bar) animateAlpha(bar, 0, 1, duration, toAlpha, delay);
}

void ScrollPane::hideBar(DisplayObject* bar) {
    if (!bar || !(bar->alpha > 0.0f)) return;
    globalAnimator().stopPropertyAnimationsOf(bar, &bar->alpha, true);
    bar->alpha = 0.0f;
    bar->queueCumulative();
}

float ScrollPane::dragUnitScale() {
    float k = 1.0f;
    if (const IUIBounds* bounds = uiBounds(); bounds && bounds->scale() > 0.0f) k = 1.0f / bounds->scale();
    const float global = uiScale();
    if (global > 0.0f) k /= global;
    return k;
}

bool ScrollPane::hitsPane(const InputEvent& event) { return hitTestPoint(&event, false, event.x, event.y); }

bool ScrollPane::acceptsEventOutside(const InputEvent& event) const {
    return !event.actionName.empty() || inputOutsideViewport || !clipContent;
}

bool ScrollPane::passInherited(InputEvent& event, bool hit) {
    if (!UIComponent::dispatchInput(event)) return false;
    const int type = event.type;
    if (type == kInputPinchIn || type == kInputPinchOut) return true;
    if (!hit) return true;
    if (event.device == kInputDeviceKeyboard || event.device == kInputDeviceGamePad) return true;
    switch (type) {
        case kInputPress: return passPress;
        case kInputTap: return passTap;
        case kInputDrag:
        case kInputMove: return passDrag;
        case kInputRelease: return passRelease;
        default: return false;
    }
}

// --- Input ------------------------------------------------------------------------------------------------

bool ScrollPane::dispatchInput(InputEvent& event) {
    if (!enabled) return true;
    const bool pointer = event.device != kInputDeviceKeyboard && event.device != kInputDeviceGamePad;
    // The attached sliders first.
    for (Slider* slider : {horizontalSlider.get(), verticalSlider.get()}) {
        if (!slider || !pointer || !(slider->alpha > 0.0f) || !slider->hitTestPoint(&event, true, event.x, event.y)) {
            continue;
        }
        if (!slider->dispatchInput(event)) return false;
        const int type = event.type;
        if (type == kInputPinchIn || type == kInputPinchOut) return true;
        return !hitsPane(event) || (type == kInputPress && passPress) || (type == kInputTap && passTap) ||
               ((type == kInputDrag || type == kInputMove) && passDrag) || (type == kInputRelease && passRelease);
    }

    switch (event.type) {
        case kInputPress: {
            const bool hit = hitsPane(event);
            if (!hit) return acceptsEventOutside(event) ? passInherited(event, false) : true;
            dragPointerIndex = event.index;
            dragging = true;
            dragAnchor = lastPointer = {event.x, event.y};
            if (DisplayObject* shown = content.get()) {
                AnimatorObject& animator = globalAnimator();
                animator.stopPropertyAnimationsOf(shown, &shown->x, true);
                animator.stopPropertyAnimationsOf(shown, &shown->y, true);
                scrollToX(-1, -shown->x, 0.0f, 0.0f);
                if (getScrollRangeY() > 0.0f) {
                    scrollToY(-1, shown->y - (height - shown->height), 0.0f, 0.0f);
                } else {
                    scrollToY(-1, height - shown->height, 0.0f, 0.0f);
                }
            }
            velocityX = velocityY = 0.0f;
            dragStartScroll = {getScrollX(), getScrollY()};
            if (showScrollBars) {
                if (getScrollRangeY() > 0.0f) fadeBar(verticalScrollBar.get(), kScrollPaneBarAlpha, 0.2f, 0.0f);
                if (getScrollRangeX() > 0.0f) fadeBar(horizontalScrollBar.get(), kScrollPaneBarAlpha, 0.2f, 0.0f);
            }
            dispatchEvent(DRAG_STARTED);
            return passInherited(event, true);
        }
        case kInputTap:
        case kInputRelease: {
            if (dragging && event.index == dragPointerIndex) {
                endDrag();
                dispatchEvent(DRAG_ENDED);
                return passInherited(event, hitsPane(event));
            }
            const bool hit = hitsPane(event);
            if (acceptsEventOutside(event) || hit) return passInherited(event, hit);
            return true;
        }
        case kInputDrag: {
            if (!dragging || event.index != dragPointerIndex) return passInherited(event, hitsPane(event));
            const float ex = event.x, ey = event.y;
            const float oldX = getScrollX(), oldY = getScrollY();
            const float dx = ex - lastPointer.x;
            const float dy = lastPointer.y - ey;
            float offsetX = 0.0f, offsetY = 0.0f;
            if (!scrollHorizontal) {
                dragAnchor.x = ex;
            } else {
                // The anchor moves with the pointer: this step's horizontal
                // motion is dropped.
                if (dragAxisRatioX > 0.0f && std::fabs(dy) > 0.0f && std::fabs(dx / dy) < dragAxisRatioX) {
                    dragAnchor.x += dx;
                }
                offsetX = dragAnchor.x - ex;
            }
            if (!scrollVertical) {
                dragAnchor.y = ey;
            } else {
                if (dragAxisRatioY > 0.0f && std::fabs(dx) > 0.0f && std::fabs(dy / dx) < dragAxisRatioY) {
                    dragAnchor.y -= dy;
                }
                offsetY = ey - dragAnchor.y;
            }
            const float k = dragUnitScale() * dragSpeed;
            scrollTo(-1, dragStartScroll.x + offsetX * k, dragStartScroll.y + offsetY * k, 0.0f, 0.0f);
            if (Device::deviceClass() != 2) {
                velocityX = getScrollX() - oldX;
                velocityY = getScrollY() - oldY;
            }
            lastPointer = {ex, ey};
            return passInherited(event, hitsPane(event));
        }
        case kInputWheel: {
            if (!UIComponent::dispatchInput(event)) return false;
            if (scrollExtentX <= 0.0f && scrollExtentY <= 0.0f) return true;
            const Mouse* mouse = Mouse::current();
            if (!mouse || !hitTestPoint(nullptr, false, mouse->pointerX, mouse->pointerY)) return true;
            dragStartScroll = {getScrollX(), getScrollY()};
            float dx = event.deltaX * kScrollPaneWheelStep;
            float dy = -event.deltaY * kScrollPaneWheelStep;
            if (getScrollRangeY() <= 0.01f && std::fabs(dx) <= 0.01f) {
                dx = -event.deltaY * kScrollPaneWheelStep;
                dy = 0.0f;
            }
            if (!scrollHorizontal) dx = 0.0f;
            if (!scrollVertical) dy = 0.0f;
            scrollTo(-1, dragStartScroll.x + dx, dragStartScroll.y + dy, 0.0f, 0.0f);
            velocityX = velocityY = 0.0f;
            return wheelPassThrough;
        }
        default: break;
    }
    return passInherited(event, pointer && hitsPane(event));
}

void ScrollPane::endDrag() {
    dragging = false;
    dragPointerIndex = -1;
    dragAnchor = lastPointer = dragStartScroll = {0.0f, 0.0f};
    fadeBar(verticalScrollBar.get(), 0.0f, 0.4f, 0.0f);
    fadeBar(horizontalScrollBar.get(), 0.0f, 0.4f, 0.0f);
    onDragEnded();
}

// --- The frame --------------------------------------------------------------------------------------------

void ScrollPane::update() {
    if (velocityX != 0.0f || velocityY != 0.0f) {
        for (float* v : {&velocityX, &velocityY}) {
            *v -= *v * friction;
            if (std::fabs(*v) < kScrollPaneStopSpeed) *v = 0.0f;
        }
        if (!dragging) {
            if (velocityX == 0.0f && velocityY == 0.0f) {
                scrollTo(-1, scrollPaneWhole(scrollX), scrollPaneWhole(scrollY), 0.0f, 0.0f);
            } else {
                scrollBy(-1, velocityX, velocityY, 0.0f, 0.0f);
            }
        }
    }
    if (updateClipEachFrame) updateContentClip();
    updateScrollIndicators();
}

void ScrollPane::syncSlider(Slider* slider, bool shown, float low, float high, float position) {
    if (!slider) return;
    const float wanted = shown ? 1.0f : 0.0f;
    if (slider->alpha != wanted) {
        slider->alpha = wanted;
        slider->queueCumulative();
    }
    if (!shown) return;
    // The pane's own writes are no requests to scroll.
    sliderSyncing = true;
    if (slider->getMinimum() != 0.0 || slider->getMaximum() != double(high)) slider->setRange(low, high);
    if (std::fabs(slider->getValue() - double(position)) >= 1.0) slider->setValue(false, position);
    sliderSyncing = false;
}

void ScrollPane::updateScrollIndicators() {
    DisplayObject* shown = content.get();
    // 1. The sliders: the visibility test sees the unlocked range.
    syncSlider(horizontalSlider.get(), getMaxScrollX(true) > getMinScrollX(true) && scrollHorizontal && shown,
               getMinScrollX(), getMaxScrollX(), getScrollX());
    syncSlider(verticalSlider.get(), getMaxScrollY(true) > getMinScrollY(true) && scrollVertical && shown,
               getMinScrollY(), getMaxScrollY(), getScrollY());

    // 2. The page buttons.
    const float halfX = (pageStep > 0.0f ? pageStep : width) * 0.5f;
    const float halfY = (pageStep > 0.0f ? pageStep : height) * 0.5f;
    const float maxX = getMaxScrollX(), maxY = getMaxScrollY();
    const auto showIf = [](Button* b, bool on) {
        if (!b) return;
        const float wanted = on ? 1.0f : 0.0f;
        if (b->alpha == wanted) return;
        b->alpha = wanted;
        b->queueCumulative();
    };
    showIf(leftButton.get(), scrollHorizontal && getScrollX() >= 1.0f && maxX >= halfX);
    showIf(rightButton.get(), scrollHorizontal && maxX - getScrollX() >= 1.0f && maxX >= halfX);
    showIf(upButton.get(), scrollVertical && getScrollY() >= 1.0f && maxY >= halfY);
    showIf(downButton.get(), scrollVertical && maxY - getScrollY() >= 1.0f && maxY >= halfY);

    // 3. The bars.
    Fill* vertical = verticalScrollBar.get();
    Fill* horizontal = horizontalScrollBar.get();
    if (!showScrollBars || !shown || horizontalSlider.get() || verticalSlider.get()) {
        hideBar(vertical);
        hideBar(horizontal);
        return;
    }
    const auto keep = [this](Fill* bar) {
        if (!keepScrollBars || bar->alpha == kScrollPaneBarAlpha) return;
        globalAnimator().stopPropertyAnimationsOf(bar, &bar->alpha, true);
        bar->alpha = kScrollPaneBarAlpha;
        bar->queueCumulative();
    };
    if (vertical) {
        const float range = getScrollRangeY();
        if (range > 0.0f) {
            keep(vertical);
            const float barX = width - vertical->width - scrollBarMargin + scrollBarOffset.x;
            const float barY = (height - vertical->height - scrollBarMargin) -
                               (getScrollY() / range * (height - 3.0f * scrollBarMargin - vertical->height) +
                                scrollBarOffset.y);
            if (vertical->x != barX || vertical->y != barY) vertical->setPosition(barX, barY, vertical->z);
        } else {
            hideBar(vertical);
        }
    }
    if (horizontal) {
        const float range = getScrollRangeX();
        if (range > 0.0f) {
            keep(horizontal);
            const float barX = scrollBarMargin + getScrollX() / range * (width - 3.0f * scrollBarMargin - horizontal->width) +
                               scrollBarOffset.x;
            const float barY = scrollBarMargin + scrollBarOffset.y;
            if (horizontal->x != barX || horizontal->y != barY) horizontal->setPosition(barX, barY, horizontal->z);
        } else {
            hideBar(horizontal);
        }
    }
}

void ScrollPane::updateContentClip() {
    DisplayObject* shown = content.get();
    if (!shown || !clipContent) return;
    // 1. The root: up through visible ancestors, their scales multiplied.
    DisplayObject* reached = this;
    float scaleX = 1.0f, scaleY = 1.0f;
    while (reached->alpha > 0.0f && reached->parent) {
        scaleX *= reached->scaleX;
        scaleY *= reached->scaleY;
        reached = reached->parent;
    }
    if (!scrollPaneIsScreenLayer(reached)) {
        // A window out of any parent stands for the layer it is shown on.
        auto* window = reached->alpha > 0.0f ? dynamic_cast<Window*>(reached) : nullptr;
        DisplayObject* windowLayer = window ? scrollPaneWindowLayer(window) : nullptr;
        if (!windowLayer || !scrollPaneIsScreenLayer(windowLayer)) return;
        scaleX *= reached->scaleX;
        scaleY *= reached->scaleY;
        reached = windowLayer;
    }
    scaleX *= reached->scaleX;
    scaleY *= reached->scaleY;

    // 2. The rectangle.
    const Vector2 corner = localToGlobal2D(true, false, 0.0f, 0.0f);
    const float rx = corner.x - clipOutset.x - clipOutsetLow.x;
    const float ry = corner.y - clipOutset.y - clipOutsetLow.y;
    const float rw = width * scaleX + 2.0f * clipOutset.x + clipOutsetHigh.x + clipOutsetLow.x;
    const float rh = height * scaleY + 2.0f * clipOutset.y + clipOutsetHigh.y + clipOutsetLow.y;

    // 3. Off screen: the content is hidden.
    if (const IUIBounds* bounds = uiBounds()) {
        // The rectangle is in stage units, the bounds' screen in UI units.
        const float screenWidth = bounds->getScreenWidth() * bounds->scale();
        const float screenHeight = bounds->getScreenHeight() * bounds->scale();
        if (rx >= screenWidth || rx + rw <= 0.0f || ry >= screenHeight || ry + rh <= 0.0f) {
            shown->setVisible(0);
            return;
        }
    }
    shown->setVisible(1);
    if (clipHanded_ && handedClip_[0] == rx && handedClip_[1] == ry && handedClip_[2] == rw && handedClip_[3] == rh) {
        return;
    }
    handedClip_[0] = rx;
    handedClip_[1] = ry;
    handedClip_[2] = rw;
    handedClip_[3] = rh;
    clipHanded_ = true;
    shown->setClipRect(rx, ry, rw, rh);
}

void ScrollPane::onFocusScrolled(Event* event) {
    (void)event;
    paneFocus_.setScrollBounds(getMinScrollX(), getMinScrollY(), getMaxScrollX(), getMaxScrollY());
    if (showScrollBars) {
        const auto flash = [](Fill* bar) {
            if (!bar) return;
            globalAnimator().stopPropertyAnimationsOf(bar, &bar->alpha, true);
            bar->alpha = kScrollPaneBarAlpha;
            bar->queueCumulative();
            fadeBar(bar, 0.0f, 0.1f, 0.1f);
        };
        if (getScrollRangeX() > 0.0f && getScrollX() != paneFocus_.scrollX) flash(horizontalScrollBar.get());
        if (getScrollRangeY() > 0.0f && getScrollY() != paneFocus_.scrollY) flash(verticalScrollBar.get());
    }
    scrollTo(-1, paneFocus_.scrollX, paneFocus_.scrollY, 0.0f, 0.0f);
}

}  // namespace keld
