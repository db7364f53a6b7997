// The focus cursor's per-frame step: focus yielded to the pointer, the
// cursor object put on the focused object with its glide, and the
// pointer-input flag kept in step with where the cursor is.
#include "engine/ui/focus/FocusCursor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/input/Mouse.h"
#include "engine/input/glyphs/ButtonList.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

namespace {

struct FocusCursorState {
    TypedReference<DisplayObject> cursor;
    bool placed = false;
    bool previousPointerInput = false;
    int anchorX = FocusCursor::kDefaultAnchorX;
    int anchorY = FocusCursor::kDefaultAnchorY;
    // The active list as the step walks it, kept between frames.
    std::vector<FocusManager*> walk;
};

FocusCursorState& focusCursorState() {
    static auto* state = new FocusCursorState();  // never destroyed
    return *state;
}

// Closer than this the glide stops, and the cursor sits on the target.
constexpr float kFocusCursorSettleDistance = 10.0f;
// Screen sizes a second, doubled when the rest would take longer than
// kFocusCursorLongGlide seconds.
constexpr float kFocusCursorSpeed = 6.0f;
constexpr float kFocusCursorLongGlide = 0.25f;

Vector2 focusCursorBoundsOrigin() {
    const IUIBounds* bounds = uiBounds();
    return bounds ? Vector2{bounds->getX(), bounds->getY()} : Vector2{0.0f, 0.0f};
}

float focusCursorScreenSize() {
    const IUIBounds* bounds = uiBounds();
    return bounds ? std::min(bounds->width(), bounds->height()) : 0.0f;
}

bool focusCursorShown() { return Mouse::current()->isPointerModeActive(); }

}  // namespace

void FocusCursor::setCursorObject(DisplayObject* cursor) { focusCursorState().cursor.reset(cursor); }

DisplayObject* FocusCursor::cursorObject() { return focusCursorState().cursor.get(); }

bool FocusCursor::cursorPlaced() { return focusCursorState().placed; }

bool FocusCursor::previousPointerInput() { return focusCursorState().previousPointerInput; }

void FocusCursor::setDefaultAnchors(int anchorX, int anchorY) {
    focusCursorState().anchorX = anchorX;
    focusCursorState().anchorY = anchorY;
}

int FocusCursor::defaultAnchorX() { return focusCursorState().anchorX; }
int FocusCursor::defaultAnchorY() { return focusCursorState().anchorY; }

void FocusCursor::reset() {
    FocusCursorState& state = focusCursorState();
    state.cursor.reset();
    state.placed = false;
    state.previousPointerInput = false;
}

void FocusCursor::onPostUpdate() {
    FocusCursorState& state = focusCursorState();
    if (FocusManager::globalNavigation()) {
        FocusManager* last = FocusManager::firstGlobalManager();
        while (last && last->globalNext) last = last->globalNext;
        for (FocusManager* manager = last; manager; manager = manager->globalPrev) {
            if (!manager->noPersistentFocus) manager->refreshFocus();
        }
        return;
    }
    if (Device::inputMode() == 0 || (pointerInputMode() != 0 && focusCursorShown())) {
        // A copy: yielding focus may change the list.
        state.walk = FocusManager::activeManagers();
        for (FocusManager* manager : state.walk) manager->yieldFocusToPointer();
    }
    updateFocusCursor();
    state.previousPointerInput = pointerInputMode() != 0;
}

void FocusCursor::updateFocusCursor() {
    if (FocusManager::globalNavigation() || Device::inputMode() == 0) return;
    FocusCursorState& state = focusCursorState();

    bool focused = false;
    FocusManager* owner = nullptr;
    for (FocusManager* manager : FocusManager::activeManagers()) {
        const FocusManagerItem* item = manager->currentItem();
        if (!item || item->isDead()) continue;
        focused = true;
        if (!owner && manager->highlightEnabled) owner = manager;
        if (manager->isModal()) break;
    }

    DisplayObject* cursor = state.cursor.get();
    if (isQuitRequested() || !cursor) return;

    const bool pointerFlag = pointerInputMode() != 0;
    const bool shown = focusCursorShown();
    const Vector2 old{cursor->x, cursor->y};
    int newFlag = -1;  // unchanged
    bool placed = false;
    bool blocked = false;
    if (!pointerFlag) {
        const KeldApplication* application = KeldApplication::current();
        blocked = application && application->isTopLayerBlocking();
        if (blocked) owner = nullptr;
    }
    if (!pointerFlag && focused && !blocked) {
        placed = true;
        if (owner) {
            cursor->setVisible(1);
            placeFocusCursor(owner);
        }
    } else {
        if (!state.previousPointerInput) newFlag = 1;
        if (!shown) cursor->setPosition(kOutOfSight, kOutOfSight, cursor->z);
    }

    if (shown && ((placed && state.placed) || (!pointerFlag && state.previousPointerInput))) {
        Vector2 target{cursor->x, cursor->y};
        if (!placed) {
            const Vector2 origin = focusCursorBoundsOrigin();
            target = Vector2{Mouse::current()->pointerX - origin.x, Mouse::current()->pointerY - origin.y};
        }
        const bool wasOutOfSight = old.x <= kOutOfSight && old.y <= kOutOfSight;
        const bool targetOutOfSight = target.x <= kOutOfSight && target.y <= kOutOfSight;
        if (wasOutOfSight && !targetOutOfSight) {
            cursor->setPosition(target.x, target.y, cursor->z);
        } else {
            const float frameTime = frameStep();
            const float dx = target.x - old.x, dy = target.y - old.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            float speed = focusCursorScreenSize() * kFocusCursorSpeed * frameTime;
            if (speed > 0.0f && distance / speed * frameTime > kFocusCursorLongGlide) speed *= 2.0f;
            if (distance > kFocusCursorSettleDistance) {
                const float travel = std::min(speed, distance * 0.5f);
                cursor->setPosition(old.x + dx / distance * travel, old.y + dy / distance * travel, cursor->z);
                newFlag = 0;
            }
        }
    }

    if (newFlag >= 0) setPointerInputMode(newFlag);
    state.placed = placed;
}

bool FocusCursor::targetFor(FocusManager* owner, Vector2& stagePoint, Vector2& target) {
    const FocusManagerItem* item = owner ? owner->currentItem() : nullptr;
    DisplayObject* object = item ? item->object.get() : nullptr;
    if (!object) return false;
    const FocusCursorState& state = focusCursorState();
    const int anchorX = object->focusCursorAnchorX < 0 ? state.anchorX : object->focusCursorAnchorX;
    const int anchorY = object->focusCursorAnchorY < 0 ? state.anchorY : object->focusCursorAnchorY;
    const float localX = anchorX == 6 ? object->width * 0.5f : anchorX == 3 ? object->width : 0.0f;
    const float localY = anchorY == 0 ? object->height : anchorY == 6 ? object->height * 0.5f : 0.0f;
    stagePoint = object->localToGlobal2D(true, false, localX, localY);
    const Vector2 origin = focusCursorBoundsOrigin();
    target = Vector2{stagePoint.x + kOffsetX + object->focusCursorOffsetX - origin.x,
                     stagePoint.y + kOffsetY + object->focusCursorOffsetY - origin.y};
    return true;
}

void FocusCursor::placeFocusCursor(FocusManager* owner) {
    DisplayObject* cursor = focusCursorState().cursor.get();
    Vector2 stagePoint, target;
    if (!cursor || !targetFor(owner, stagePoint, target)) return;
    if (std::fabs(cursor->x - target.x) <= 1.0f && std::fabs(cursor->y - target.y) <= 1.0f) return;
    if (focusCursorShown() && Device::inputMode() != 0 && pointerInputMode() == 0 && !owner->hasFocusTimeout()) {
        // No button may stay pressed under the moved pointer.
        Mouse::current()->movePointerTo(stagePoint.x + kOffsetX, stagePoint.y + kOffsetY);
        broadcastPointerRelease(0);
    }
    cursor->setPosition(target.x, target.y, cursor->z);
}

}  // namespace keld
