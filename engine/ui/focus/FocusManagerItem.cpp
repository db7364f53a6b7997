#include "engine/ui/focus/FocusManagerItem.h"

#include <algorithm>

#include "engine/display/DisplayObject.h"
#include "engine/ui/focus/FocusGlobals.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

using focus_detail::kMaxFocusNesting;

FocusManagerItem::FocusManagerItem(DisplayObject* target, FocusManager* nested, int32_t column, int32_t row)
    : column(column), row(row) {
    className_ = "FocusManagerItem";
    if (target) {
        object.reset(target);
        target->addEventListener(OBJECT_CLICKED, SpecificFunctor<FocusManagerItem, Event*>(this, &FocusManagerItem::onObjectClicked));
    } else if (nested) {
        subManager.reset(nested);
        nested->addEventListener(FocusManager::FOCUS_CHANGED,
                                 SpecificFunctor<FocusManagerItem, Event*>(this, &FocusManagerItem::onSubFocusChanged));
        nested->addEventListener(FocusManager::EDGE_REACHED,
                                 SpecificFunctor<FocusManagerItem, Event*>(this, &FocusManagerItem::onSubEdgeReached));
    }
}

FocusManagerItem::~FocusManagerItem() {
    object.reset();
    subManager.reset();
}

void FocusManagerItem::detach() {
    if (DisplayObject* target = object.get()) {
        target->removeEventListener(OBJECT_CLICKED,
                                    SpecificFunctor<FocusManagerItem, Event*>(this, &FocusManagerItem::onObjectClicked));
    }
    if (FocusManager* nested = subManager.get()) {
        nested->removeEventListener(FocusManager::FOCUS_CHANGED,
                                    SpecificFunctor<FocusManagerItem, Event*>(this, &FocusManagerItem::onSubFocusChanged));
        nested->removeEventListener(FocusManager::EDGE_REACHED,
                                    SpecificFunctor<FocusManagerItem, Event*>(this, &FocusManagerItem::onSubEdgeReached));
    }
}

void FocusManagerItem::onObjectClicked(Event*) { dispatchEvent(ACTIVATED); }

void FocusManagerItem::onSubFocusChanged(Event*) {
    const FocusManager* nested = subManager.get();
    const FocusManagerItem* focused = nested ? nested->current : nullptr;
    if (focused && !focused->isDead()) dispatchEvent(SUB_FOCUS_CHANGED);
}

// Leaving a nested manager works through input falling through to the
// parent; the edge itself asks nothing of the parent.
void FocusManagerItem::onSubEdgeReached(Event*) {}

// --- Helpers ---------------------------------------------------------------------------------

FocusManager* ownManager(const FocusManagerItem* item) {
    if (!item) return nullptr;
    if (DisplayObject* target = item->object.get()) {
        FocusManagerBase* own = target->getFocusManager();
        return own ? dynamic_cast<FocusManager*>(own) : nullptr;
    }
    return item->subManager.get();
}

FocusManager* deepestManager(const FocusManagerItem* item) {
    FocusManager* manager = ownManager(item);
    for (int depth = 0; manager && depth < kMaxFocusNesting; ++depth) {
        FocusManager* below = ownManager(manager->current);
        if (!below) return manager;
        manager = below;
    }
    return manager;
}

namespace {

DisplayObject* containerAt(const FocusManagerItem* item, int depth) {
    if (!item || depth > kMaxFocusNesting) return nullptr;
    if (DisplayObject* target = item->object.get()) return target->parent;
    const FocusManager* nested = item->subManager.get();
    if (!nested) return nullptr;
    if (DisplayObject* root = nested->root()) return root;
    for (const FocusManagerItem* it = nested->firstItem(); it; it = it->next) {
        if (DisplayObject* found = containerAt(it, depth + 1)) return found;
    }
    return nullptr;
}

bool focusableAt(const FocusManagerItem* item, bool lenient, int depth);

bool hasFocusableAt(const FocusManager* manager, bool lenient, int depth) {
    if (!manager || depth > kMaxFocusNesting) return false;
    for (const FocusManagerItem* it = manager->firstItem(); it; it = it->next) {
        if (focusableAt(it, lenient, depth + 1)) return true;
    }
    return false;
}

bool focusableAt(const FocusManagerItem* item, bool lenient, int depth) {
    if (!item) return false;
    if (const DisplayObject* target = item->object.get()) {
        if (target->isReleased() || !target->isInputTarget(lenient)) return false;
        const FocusManager* own = ownManager(item);
        return !own || hasFocusableAt(own, lenient, depth);
    }
    const FocusManager* nested = item->subManager.get();
    return nested && !nested->isReleased() && hasFocusableAt(nested, lenient, depth);
}

// The object that stands for an item on screen: the object itself, or the
// root of a nested manager, or the first focusable item's.
DisplayObject* standInObject(const FocusManagerItem* item, int depth) {
    if (!item || depth > kMaxFocusNesting) return nullptr;
    if (DisplayObject* target = item->object.get()) return target;
    const FocusManager* nested = item->subManager.get();
    if (!nested) return nullptr;
    if (DisplayObject* root = nested->root()) return root;
    for (const FocusManagerItem* it = nested->firstItem(); it; it = it->next) {
        if (isFocusableItem(it, nested->lenientFocus != 0)) return standInObject(it, depth + 1);
    }
    return nullptr;
}

}  // namespace

DisplayObject* container(const FocusManagerItem* item) { return containerAt(item, 0); }

bool isFocusableItem(const FocusManagerItem* item, bool lenient) { return focusableAt(item, lenient, 0); }

bool hasFocusableItem(const FocusManager* manager, bool lenient) { return hasFocusableAt(manager, lenient, 0); }

// The object's frame (pivot subtracted), so a centred pivot does not move
// the box away from what is drawn.
Vector2 position(const FocusManagerItem* item) {
    DisplayObject* target = standInObject(item, 0);
    return target ? target->localToGlobal2D(true, false, 0.0f, 0.0f) : Vector2{};
}

FocusBounds bounds(const FocusManagerItem* item) {
    DisplayObject* target = standInObject(item, 0);
    if (!target) return {};
    const Vector2 low = target->localToGlobal2D(true, false, 0.0f, 0.0f);
    const Vector2 high = target->localToGlobal2D(true, false, target->width, target->height);
    // Rotated or mirrored ancestors may swap the corners.
    FocusBounds box;
    box.x = std::min(low.x, high.x);
    box.y = std::min(low.y, high.y);
    box.width = std::max(low.x, high.x) - box.x;
    box.height = std::max(low.y, high.y) - box.y;
    return box;
}

bool anchorPoint(const FocusManagerItem* item, Vector2& out) {
    if (!item) return false;
    DisplayObject* target = nullptr;
    if (const FocusManager* deepest = deepestManager(item)) {
        const FocusManagerItem* focused = deepest->current;
        DisplayObject* focusedObject = focused ? focused->object.get() : nullptr;
        if (focusedObject && !ownManager(focused)) {
            target = focusedObject;
        } else if (!FocusManager::globalNavigation()) {
            target = deepest->root();
        }
    } else {
        target = item->object.get();
    }
    if (!target || !target->isInputTarget(true)) return false;
    const float height = target->height;
    out = target->localToGlobal2D(true, false, target->width * 0.5f, height - std::min(1.0f, height * 0.01f));
    return true;
}

}  // namespace keld
