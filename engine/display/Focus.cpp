// Focus state of display objects and the focus manager an object owns or
// borrows.
#include "engine/display/DisplayObject.h"

namespace keld {

void DisplayObject::setFocused(bool on, int32_t mode) {
    if (focused == uint8_t(on)) return;
    focused = uint8_t(on);
    dispatchEvent(on ? FOCUS_GAINED : FOCUS_LOST);
}

void DisplayObject::setFocusedWithTarget(bool on, FocusManagerBase* manager) {
    if (focused == uint8_t(on)) return;
    focusTarget.reset(on ? manager : nullptr);
    setFocused(on, manager ? manager->focusMode() : 0);
}

Vector2 DisplayObject::getFocusPoint() { return localToGlobal2D(true, false, width * 0.5f, height); }

void DisplayObject::setFocusNeighbours(int32_t a, int32_t b, int32_t c, int32_t d) {
    focusNeighbours[0] = a;
    focusNeighbours[1] = b;
    focusNeighbours[2] = c;
    focusNeighbours[3] = d;
}

void DisplayObject::collectFocusItems(FocusManagerBase* manager, int32_t a, int32_t b, int32_t depth) {
    if (!hasChildren()) return;
    PinnedChildren pinned(generations_);
    for (DisplayObject* child : pinned) child->collectFocusItems(manager, a, b, depth + 1);
}

void DisplayObject::createFocusManager() {
    if (focusManager) return;
    focusManager.reset(makeFocusManager(this));
    focusManagerOwned = focusManager ? 1 : 0;
}

void DisplayObject::setFocusManager(FocusManagerBase* manager, bool owned) {
    if (manager && focusManager.get() == manager) {
        focusManagerOwned = uint8_t(owned);
        return;
    }
    destroyFocusManager();
    focusManager.reset(manager);
    focusManagerOwned = manager ? uint8_t(owned) : 0;
}

void DisplayObject::destroyFocusManager() {
    FocusManagerBase* manager = focusManager.get();
    const bool owned = focusManagerOwned != 0;
    focusManager.reset();
    focusManagerOwned = 0;
    if (manager && owned) manager->destroy(true);
}

void DisplayObject::addFocusItem(DisplayObject* object) {
    if (FocusManagerBase* manager = focusManager.get()) manager->addItem(object, 0, 0);
}

void DisplayObject::acquireInputActionLayer(int32_t layer, bool force) { inputLayers.acquire(layer, force, -1); }

void DisplayObject::releaseInputActionLayer(int32_t layer) { inputLayers.release(layer); }

void DisplayObject::releaseAllInputActionLayers() { inputLayers.releaseAll(); }

}  // namespace keld
