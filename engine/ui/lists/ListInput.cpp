// Lists: input (the pane's handling, or paging with its drag and wheel
// steps), the snap to the nearest item when a drag ends, focus following
// and the end of a drag when a modal window opens.
#include <cmath>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/display/sprite/Fill.h"
#include "engine/input/Mouse.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"

namespace keld {

namespace {

// A paging drag must run this much more along the list than across it.
constexpr float kListPagingAxisRatio = 3.0f;
// Positions this close count as the same.
constexpr float kListPageSlack = 0.1f;
// The wheel's paging amount per unit.
constexpr float kListWheelStep = 2.0f;
// The snap's glide.
constexpr float kListSnapDuration = 0.3f;
// The snap's first best distance.
constexpr float kListSnapFar = 99999.0f;

}  // namespace

// --- Input ---------------------------------------------------------------------------------------------------

bool List::dispatchInput(InputEvent& event) {
    if (pagingEnabled) return dispatchPagingInput(event);
    const bool passes = ScrollPane::dispatchInput(event);
    if (!fadeEdges || !passes) return passes;
    // Edge fading switches clipping off: items outside the viewport still
    // take events.
    if (hitsPane(event)) return true;
    return UIComponent::dispatchInput(event);
}

bool List::dispatchPagingInput(InputEvent& event) {
    if (!enabled) return true;
    switch (event.type) {
        case kInputTap:
        case kInputRelease:
            if (dragging && event.index == dragPointerIndex) {
                endDrag();
                dispatchEvent(DRAG_ENDED);
            }
            if (!hitsPane(event)) return true;
            break;
        case kInputPress: {
            if (dragging || !hitsPane(event)) return true;
            const Vector2 local = globalToLocal2D(true, 0, event.x, event.y);
            if (local.x < pagingArea[0] || local.x > pagingArea[1] || local.y < pagingArea[2] ||
                local.y > pagingArea[3]) {
                break;
            }
            dragPointerIndex = event.index;
            dragging = true;
            pagedThisDrag = false;
            pageAnchorActive = false;
            pageAnchor = pageLastPointer = dragAnchor = {event.x, event.y};
            dragStartScroll = {getScrollX(), getScrollY()};
            if (showScrollBars) {
                if (getMaxScrollY() > 0.0f) fadeBar(verticalScrollBar.get(), 0.6f, 0.2f, 0.0f);
                if (getMaxScrollX() > 0.0f) fadeBar(horizontalScrollBar.get(), 0.6f, 0.2f, 0.0f);
            }
            dispatchEvent(DRAG_STARTED);
            break;
        }
        case kInputDrag:
            if (dragging && event.index == dragPointerIndex) pagingStep(event.x, event.y);
            break;
        case kInputWheel: {
            const Mouse* mouse = Mouse::current();
            if (wheelPaging && mouse && hitTestPoint(nullptr, false, mouse->pointerX, mouse->pointerY)) {
                wheelStep(event);
                return false;
            }
            break;
        }
        default: break;
    }
    return UIComponent::dispatchInput(event);
}

void List::pagingStep(float ex, float ey) {
    // 1. The movement from the anchor in use.
    const Vector2 reference = pageAnchorActive ? pageAnchor : dragAnchor;
    const float k = dragUnitScale();
    const float dx = (ex - reference.x) * k;
    const float dy = (ey - reference.y) * k;
    const bool vertical = direction != kHorizontal;
    const int32_t count = getItemCount();

    // 2-4. One step, unless this drag stepped and has not re-armed.
    if (!pagedThisDrag || pageAnchorActive) {
        int32_t found = -1;
        if (vertical) {
            const float maxY = getMaxScrollY();
            const float scroll = getScrollY();
            const bool alongY = dx == 0.0f ? dy != 0.0f : std::fabs(dy / dx) > kListPagingAxisRatio;
            if (dy > pageThreshold && alongY) {
                for (int32_t i = 0; i < count; ++i) {
                    const float p = pagePosition(i);
                    if (p > 0.0f && (p > scroll + kListPageSlack || p >= maxY)) {
                        found = i;
                        break;
                    }
                }
            } else if (dy < -pageThreshold && alongY) {
                for (int32_t i = count - 1; i >= 0; --i) {
                    const float p = pagePosition(i);
                    if (p >= maxY) continue;
                    if (p < scroll - kListPageSlack || p <= 0.0f) {
                        found = i;
                        break;
                    }
                }
            }
        } else {
            const float scroll = getScrollX();
            const float middle = scroll + width * 0.5f;
            const bool alongX = dy == 0.0f ? dx != 0.0f : std::fabs(dx / dy) > kListPagingAxisRatio;
            if (dx < -pageThreshold && alongX) {
                found = count;
                for (int32_t i = 0; i < count; ++i) {
                    const float left = getItemPosition(i).x;
                    const bool beyond = pageAlign == 6 ? left + getItemSize(i).x * 0.5f > middle + kListPageSlack
                                                       : left > scroll + kListPageSlack;
                    if (beyond) {
                        found = i;
                        break;
                    }
                }
            } else if (dx > pageThreshold && alongX) {
                for (int32_t i = count - 1; i >= 0; --i) {
                    const float left = getItemPosition(i).x;
                    const bool below = pageAlign == 6 ? left + getItemSize(i).x * 0.5f < middle - kListPageSlack
                                                      : left < scroll - kListPageSlack;
                    if (below) {
                        found = i;
                        break;
                    }
                }
            }
        }
        const bool locked = vertical ? lockScrollY : lockScrollX;
        if (found >= 0 && found < count && !locked) {
            pagedThisDrag = true;
            scrollToItemIndex(found, pageAlign, pageScrollDuration, 0.0f, 0.0f);
            dispatchPaged(found);
            if (pageAnchorActive) {
                pageAnchorActive = false;
                dragAnchor = pageAnchor;
            }
        }
    }

    // 5. Re-anchoring along the list's axis.
    const float previous = vertical ? pageLastPointer.y : pageLastPointer.x;
    const float now = vertical ? ey : ex;
    const float anchor = vertical ? dragAnchor.y : dragAnchor.x;
    const bool reversed = (previous > now && anchor < now) || (previous < now && anchor > now);
    if (reversed) {
        if (!pageAnchorActive) {
            pageAnchor = {ex, ey};
            pageAnchorActive = true;
        }
    } else {
        if (pageAnchorActive) {
            pageAnchor = dragAnchor;
            pageAnchorActive = false;
        }
        if (std::fabs(vertical ? dy : dx) >= pageRearmDistance) {
            dragAnchor = {ex, ey};
            if (!vertical) pageAnchor = {ex, ey};
            pagedThisDrag = false;
        }
    }
    // 6.
    pageLastPointer = {ex, ey};
}

float List::pagePosition(int32_t index) const {
    const DisplayObject* shown = content.get();
    const DisplayObject* item = getItemAt(index);
    const Vector2 place = getItemPosition(index);
    const Vector2 size = getItemSize(index);
    float aligned;
    switch (pageAlign) {
        case 6: aligned = (height - size.y) * 0.5f; break;
        case 1: aligned = height - size.y - margin; break;
        default: aligned = margin; break;
    }
    return (shown ? shown->height : 0.0f) - place.y - size.y - spacing + (item ? item->pivotY : 0.0f) - aligned;
}

void List::wheelStep(const InputEvent& event) {
    const float wheelX = event.deltaX * kListWheelStep;
    const float wheelY = -event.deltaY * kListWheelStep;
    const int32_t count = getItemCount();
    int32_t found = -1;
    bool searched = false;
    if (direction == kHorizontal) {
        const float amount = std::fabs(wheelX) <= 0.01f ? wheelY : wheelX;
        pageAnchor.x += amount;
        pageAnchor.y += wheelY;
        const float scroll = getScrollX();
        if (pageAnchor.x < -pageThreshold) {
            searched = true;
            for (int32_t i = count - 1; i >= 0; --i) {
                if (getItemPosition(i).x < scroll) {
                    found = i;
                    break;
                }
            }
        } else if (pageAnchor.x > pageThreshold) {
            searched = true;
            for (int32_t i = 0; i < count; ++i) {
                if (getItemPosition(i).x > scroll + spacing * float(i) + margin) {
                    found = i;
                    break;
                }
            }
        }
    } else {
        pageAnchor.x += wheelX;
        pageAnchor.y += wheelY;
        // Each item's aligned scroll position against the scroll position,
        // in the direction the pane's own wheel would scroll.
        const float scroll = getScrollY();
        if (pageAnchor.y > pageThreshold) {
            searched = true;
            for (int32_t i = 0; i < count; ++i) {
                if (pagePosition(i) > scroll + kListPageSlack) {
                    found = i;
                    break;
                }
            }
        } else if (pageAnchor.y < -pageThreshold) {
            searched = true;
            for (int32_t i = count - 1; i >= 0; --i) {
                if (pagePosition(i) < scroll - kListPageSlack) {
                    found = i;
                    break;
                }
            }
        }
    }
    if (!searched) return;
    pageAnchor = {0.0f, 0.0f};
    if (found < 0 || found >= count) return;
    scrollToItemIndex(found, pageAlign, pageScrollDuration, 0.0f, 0.0f);
    dispatchPaged(found);
}

void List::dispatchPaged(int32_t index) {
    DataEvent paged(PAGED);
    paged.setInt("index", index);
    dispatch(paged);
}

// --- Drags ------------------------------------------------------------------------------------------------------

void List::endDrag() {
    dragging = false;
    dragPointerIndex = -1;
    pagedThisDrag = false;
    fadeBar(verticalScrollBar.get(), 0.0f, 0.4f, 0.0f);
    fadeBar(horizontalScrollBar.get(), 0.0f, 0.4f, 0.0f);
    onDragEnded();
}

void List::onDragEnded() { snapToNearestItem(); }

void List::snapToNearestItem() {
    if (!snapOnRelease) return;
    const bool horizontal = direction == kHorizontal;
    float fx = 0.0f, fy = 0.0f;
    if (horizontal) {
        fx = snapAlign == 6 ? 0.5f : snapAlign == 3 ? 1.0f : 0.0f;
    } else {
        fy = snapAlign == 6 ? 0.5f : snapAlign == 0 ? 1.0f : 0.0f;
    }
    const Vector2 reference = localToGlobal2D(true, false, width * fx, height * fy);
    DisplayObject* winner = nullptr;
    float best = kListSnapFar;
    for (DisplayObject* item : items) {
        const Vector2 point = item->localToGlobal2D(true, false, item->width * fx, item->height * fy);
        const float distance = horizontal ? std::fabs(point.x - reference.x) : std::fabs(point.y - reference.y);
        if (distance < best) {
            best = distance;
            winner = item;
        }
    }
    if (!winner) return;
    scrollToItem(winner, snapAlign, kListSnapDuration, 0.0f, 0.0f);
    dispatchEvent(SNAPPED, winner);
}

// --- Focus ---------------------------------------------------------------------------------------------------------

void List::setFocused(bool on, int32_t mode) {
    if (isFocused() == on) return;
    // The pane's own scrolling manager stays off: the layout's takes over.
    UIComponent::setFocused(on, mode);
    if (Layout* arranged = getLayout()) arranged->setFocusedWithTarget(on, focusTarget.get());
}

void List::onItemFocused(Event* event) {
    auto* manager = event ? dynamic_cast<FocusManager*>(static_cast<EventDispatcher*>(event->target)) : nullptr;
    if (!manager) return;
    if (!FocusManager::globalNavigation() && !manager->highlightVisible()) return;
    DisplayObject* item = nullptr;
    for (DisplayObject* up = manager->focusedLeafObject(false); up; up = up->parent) {
        if (indexOf(up) >= 0) {
            item = up;
            break;
        }
    }
    if (!item) return;
    scrollToItem(item, 6, focusScrollDuration, focusScrollDelay, 0.0f);
    if (pagingEnabled) {
        dispatchPaged(indexOf(item));
    }
}

void List::followLayoutFocus() {
    Layout* arranged = getLayout();
    if (!arranged) return;
    arranged->enableFocusItems(nullptr);
    setFocusSource(arranged->focusManagerOfLayout());
}

void List::setFocusSource(FocusManager* source) {
    if (FocusManager* old = focusSource.get()) {
        old->removeEventListener(FocusManager::FOCUS_CHANGED, SpecificFunctor<List, Event*>(this, &List::onItemFocused));
    }
    focusSource.reset(source);
    if (source) {
        source->addEventListener(FocusManager::FOCUS_CHANGED, SpecificFunctor<List, Event*>(this, &List::onItemFocused));
    }
}

void List::onWindowShown(Event* event) {
    (void)event;
    if (!Button::isWindowScreenEnabled() || !endDragOnModalWindow || !dragging) return;
    endDrag();
    dispatchEvent(DRAG_ENDED);
}

}  // namespace keld
