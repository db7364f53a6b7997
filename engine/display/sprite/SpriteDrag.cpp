// Dragging a sprite with a pointer, inside optional bounds, and the glide
// with inertia after release.

#include <algorithm>
#include <cmath>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/sprite/Sprite.h"

namespace keld {

namespace {

constexpr int kPress = 0;
constexpr int kTap = 1;
constexpr int kDrag = 2;
constexpr int kRelease = 3;
// A glide component slower than this stops.
constexpr float kGlideStop = 0.1f;

}  // namespace

void Sprite::setDraggable(bool on, const DragBounds& bounds, bool withInertia) {
    if (on && !draggable) {
        GlobalEvents::addEventListener(GlobalEventIds::UPDATE_SCENE, SpecificFunctor(this, &Sprite::updateDragGlide));
    } else if (!on && draggable) {
        GlobalEvents::removeEventListener(GlobalEventIds::UPDATE_SCENE,
                                          SpecificFunctor(this, &Sprite::updateDragGlide));
    }
    velocity[0] = velocity[1] = 0.0f;
    dragStartPointer[0] = dragStartPointer[1] = 0.0f;
    draggable = on;
    inertia = withInertia;
    dragBounds = bounds;
    if (!on) {
        dragging = false;
        // A later press must be able to take the sprite again.
        dragPointerIndex = -1;
    }
}

void Sprite::setDraggableOnly(bool on) { setDraggable(on, DragBounds(), false); }

void Sprite::startDrag(int32_t pointerIndex, float pointerX, float pointerY) {
    if (!draggable) return;
    velocity[0] = velocity[1] = 0.0f;
    dragStartPosition[0] = lastPosition[0] = x;
    dragStartPosition[1] = lastPosition[1] = y;
    dragging = true;
    dragPointerIndex = pointerIndex;
    dragStartPointer[0] = pointerX;
    dragStartPointer[1] = pointerY;
}

void Sprite::cancelDrag() {
    dragging = false;
    dragPointerIndex = -1;
    dragStartPointer[0] = dragStartPointer[1] = 0.0f;
    dragStartPosition[0] = dragStartPosition[1] = 0.0f;
}

void Sprite::dragRange(float& minX, float& maxX, float& minY, float& maxY) const {
    minX = dragBounds.left();
    maxX = dragBounds.right();
    minY = dragBounds.bottom();
    maxY = dragBounds.top();
}

void Sprite::dragTo(float pointerX, float pointerY) {
    float nx = dragStartPosition[0] + (pointerX - dragStartPointer[0]);
    float ny = dragStartPosition[1] + (pointerY - dragStartPointer[1]);
    if (dragBounds.width > 0.0f || dragBounds.height > 0.0f) {
        float minX, maxX, minY, maxY;
        dragRange(minX, maxX, minY, maxY);
        // max before min: a negative size gives the lower end, never UB.
        nx = std::max(minX, std::min(nx, maxX));
        ny = std::max(minY, std::min(ny, maxY));
    }
    x = nx;
    y = ny;
    flags |= kFlagLocalTransform;
    markWorldMoved();
}

bool Sprite::handleDragInput(InputEvent& event) {
    if (!draggable) return false;
    if (dragPointerIndex >= 0 && event.index != dragPointerIndex) return false;
    switch (event.type) {
        case kPress: {
            if (dragging || !hitTestPoint(&event, false, event.x, event.y)) return false;
            const Vector2 p = parent ? parent->globalToLocal2D(false, 0, event.x, event.y) : Vector2{event.x, event.y};
            velocity[0] = velocity[1] = 0.0f;
            dragStartPosition[0] = lastPosition[0] = x;
            dragStartPosition[1] = lastPosition[1] = y;
            dragging = true;
            dragPointerIndex = event.index;
            dragStartPointer[0] = p.x;
            dragStartPointer[1] = p.y;
            dispatchEvent(DRAG_STARTED);
            return true;
        }
        case kDrag: {
            if (!dragging) return false;
            const Vector2 p = parent ? parent->globalToLocal2D(false, 0, event.x, event.y) : Vector2{event.x, event.y};
            dragTo(p.x, p.y);
            return true;
        }
        case kTap:
        case kRelease:
            if (!dragging) return false;
            cancelDrag();
            dispatchEvent(DRAG_ENDED);
            return true;
        default: return false;
    }
}

bool Sprite::dispatchInput(InputEvent& event) {
    handleDragInput(event);
    return DisplayObject::dispatchInput(event);
}

void Sprite::updateDragGlide() {
    if (!inertia) return;
    if (dragging) {
        velocity[0] = x - lastPosition[0];
        velocity[1] = y - lastPosition[1];
        lastPosition[0] = x;
        lastPosition[1] = y;
        return;
    }
    if (velocity[0] == 0.0f && velocity[1] == 0.0f) return;
    for (float& v : velocity) {
        v -= v * dragFriction;
        if (std::fabs(v) < kGlideStop) v = 0.0f;
    }
    if (dragBounds.width == 0.0f && dragBounds.height == 0.0f) {
        x += velocity[0];
        y += velocity[1];
        flags |= kFlagLocalTransform;
        markWorldMoved();
        return;
    }
    float minX, maxX, minY, maxY;
    dragRange(minX, maxX, minY, maxY);
    if (x + velocity[0] < minX) {
        velocity[0] = 0.0f;
        x = minX;
        flags |= kFlagLocalTransform;
    } else if (x + velocity[0] > maxX) {
        velocity[0] = 0.0f;
        x = maxX;
        flags |= kFlagLocalTransform;
    }
    if (y + velocity[1] < minY) {
        velocity[1] = 0.0f;
        y = minY;
        flags |= kFlagLocalTransform;
    } else if (y + velocity[1] > maxY) {
        velocity[1] = 0.0f;
        y = maxY;
        flags |= kFlagLocalTransform;
    }
    x += velocity[0];
    y += velocity[1];
    flags |= kFlagLocalTransform;
    markWorldMoved();
}

}  // namespace keld
