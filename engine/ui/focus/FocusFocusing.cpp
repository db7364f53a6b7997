// Focusing and activation: the current item and its nested chain, the
// active list, nested managers, the global-navigation list and the input
// device switch.
#include <algorithm>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/input/Mouse.h"
#include "engine/ui/focus/FocusGlobals.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

using focus_detail::focusGlobals;
using focus_detail::FocusGlobals;
using focus_detail::kMaxFocusNesting;

namespace {

// The target is there and not being destroyed.
bool targetUsable(const FocusManagerItem* item) {
    if (const DisplayObject* object = item->object.get()) return !object->isReleased();
    if (const FocusManager* nested = item->subManager.get()) return !nested->isReleased();
    return false;
}

bool shownOnScreen(const FocusManagerItem* item) {
    const DisplayObject* object = item->object.get();
    return !object || object->isVisibleInHierarchy();
}

}  // namespace

// --- The current item --------------------------------------------------------------------------

void FocusManager::setFocusItem(FocusManagerItem* item, bool takeNavigation, bool notify) {
    if (!item) {
        clearFocus();
        return;
    }
    if (!targetUsable(item)) return;
    if (item == current) {
        rememberedCell = Cell{float(item->column), float(item->row)};
        return;
    }
    unfocusChain(current);
    const bool firstFocus = current == nullptr;
    current = item;
    if (takeNavigation) setPointerInputMode(0);
    if (active && confirmEnabled) {
        layerAcquisitions.acquire(confirmLayer, false, -1);
        if (firstFocus) {
            confirmStackedInPass_ = true;
            confirmStackedPass_ = inputEventBuffer().swapCount();
        }
    }
    rememberedCell = Cell{float(item->column), float(item->row)};
    if (active) {
        if (!globalNavigation()) {
            if (DisplayObject* object = item->object.get()) object->setFocusedWithTarget(true, this);
            if (FocusManager* nested = ownManager(item)) nested->attachToParent(this, false);
        }
        if (hasFocusTimeout()) {
            enableConfirm();
            layerAcquisitions.acquire(1, false, -1);
        }
    }
    // The restart runs once: notifyFocusChanged runs it unless the
    // application quits. Twice, a manager of one item would confirm it twice.
    if (!notifyAndRestart(notify)) restartFocusTimeout();
    if (notify && focusMode() == 0 && current == item) confirmFocused(false);
}

void FocusManager::unfocusChain(FocusManagerItem* item) {
    for (int depth = 0; item && depth < kMaxFocusNesting; ++depth) {
        if (DisplayObject* object = item->object.get()) object->setFocused(false, focusMode());
        const FocusManager* below = ownManager(item);
        item = below ? below->current : nullptr;
    }
}

void FocusManager::clearFocus() {
    FocusManagerItem* old = current;
    if (old) {
        unfocusChain(old);
        current = nullptr;
    }
    layerAcquisitions.release(confirmLayer);
    if (hasFocusTimeout()) {
        disableConfirm();
        layerAcquisitions.release(1);
    }
    if (!old || !notifyAndRestart(true)) restartFocusTimeout();
}

bool FocusManager::notifyAndRestart(bool notify) {
    restartedByNotify_ = false;
    notifyFocusChanged(notify);
    return restartedByNotify_;
}

void FocusManager::notifyFocusChanged(bool notify) {
    if (isQuitRequested()) return;
    if (!destroying_) {
        if (DisplayObject* pane = scrollContainer.get(); pane && notify) scrollToFocused(pane, notify);
        dispatchEvent(FOCUS_CHANGED, this);
    }
    restartFocusTimeout();
    restartedByNotify_ = true;
}

void FocusManager::restartFocusTimeout() {
    if (!hasFocusTimeout()) return;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &FocusManager::onFocusTimeout));
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &FocusManager::endFocusTimeout));
    if (!current) return;
    if (itemCount_ == 1) {
        onFocusTimeout();
        endFocusTimeout();
    } else {
        delayCall(SpecificFunctor(this, &FocusManager::onFocusTimeout), nullptr, focusTimeout);
    }
}

bool FocusManager::isFocusTimeoutPending() const {
    return globalDelayObject().hasDelayedCall(SpecificFunctor(const_cast<FocusManager*>(this), &FocusManager::onFocusTimeout));
}

bool FocusManager::focusCell(int32_t column, int32_t row, bool fallback) {
    if (globalNavigation()) return focusFirst();
    FocusManagerItem* live = nullptr;
    for (FocusManagerItem* item = itemAtCell(column, row); item; item = item->next) {
        if (item->column == column && item->row == row && !item->isDead()) {
            live = item;
            break;
        }
    }
    if (live) {
        if (isItemFocusable(live)) {
            focusItem(live, false);
            return true;
        }
        if (fallback) resetFocusKeepCell();
        return false;
    }
    if (!fallback) return false;
    resetFocusKeepCell();
    if (!current) rememberedCell = Cell{float(column), float(row)};
    return false;
}

bool FocusManager::focusFirst() {
    if (globalNavigation()) {
        for (FocusManagerItem* item = itemsFirst_; item; item = item->next) {
            if (isItemFocusable(item) && shownOnScreen(item)) {
                setFocusItem(item, false, true);
                return current != nullptr;
            }
        }
        return false;
    }
    if (focusCell(0, 0, false)) return true;
    resetFocus();
    return current != nullptr;
}

void FocusManager::focusLast() {
    for (FocusManagerItem* item = itemsLast_; item; item = item->prev) {
        if (isItemFocusable(item) && shownOnScreen(item)) {
            setFocusItem(item, false, true);
            return;
        }
    }
}

void FocusManager::resetFocus() {
    clearFocus();
    moveFocus(0.0f, 0.0f);
}

void FocusManager::resetFocusKeepCell() {
    const Cell kept = rememberedCell;
    resetFocus();
    rememberedCell = kept;
}

void FocusManager::ensureFocus() {
    if (current && isItemFocusable(current)) return;
    resetFocusKeepCell();
}

void FocusManager::focusObject(const Object* target, bool notify) { setFocusItem(findItem(target), notify, true); }

void FocusManager::focusItem(FocusManagerItem* item, bool notify) { setFocusItem(item, notify, true); }

void FocusManager::yieldFocusToPointer() {
    if (current && !current->isDead() && active && !hasFocusTimeout() && showsHighlight()) clearFocus();
}

void FocusManager::scrollToFocused(DisplayObject* scrollPane, bool notify) {
    auto* pane = dynamic_cast<FocusScrollContainer*>(scrollPane);
    DisplayObject* object = current ? current->object.get() : nullptr;
    DisplayObject* content = pane ? pane->getContent() : nullptr;
    if (!object || !content) return;
    const Vector3 p = object->localToGlobal(content, false, 0.0f, 0.0f, 0.0f);
    // Centres the object vertically in the content's bottom-up coordinates.
    const float y = content->height - p.y - object->height - (scrollPane->height - object->height) * 0.5f;
    pane->scrollTo(-1, p.x, y, 0.6f, 0.0f);
}

DisplayObject* FocusManager::focusedObject(bool deep) const {
    const FocusManagerItem* item = current;
    if (!item) return nullptr;
    if (!deep) {
        if (DisplayObject* object = item->object.get()) return object;
        const FocusManager* nested = item->subManager.get();
        return nested ? nested->root() : nullptr;
    }
    for (int depth = 0; item && depth < kMaxFocusNesting; ++depth) {
        if (DisplayObject* object = item->object.get()) return object;
        const FocusManager* nested = item->subManager.get();
        if (!nested) return nullptr;
        if (!nested->current) return nested->root();
        item = nested->current;
    }
    return nullptr;
}

DisplayObject* FocusManager::focusedLeafObject(bool deep) const {
    if (!current) return nullptr;
    const FocusManager* deepest = deep ? deepestManager(current) : nullptr;
    if (!deepest) return current->object.get();
    const FocusManagerItem* focused = deepest->current;
    if (focused && focused->object && !ownManager(focused)) return focused->object.get();
    return deepest->root();
}

FocusManager* FocusManager::focusedLeafManager() const { return deepestManager(current); }

void FocusManager::collectNestedManagers(std::vector<FocusManager*>& out) const {
    out.clear();
    FocusManager* nested = ownManager(current);
    for (int depth = 0; nested && depth < kMaxFocusNesting; ++depth) {
        out.push_back(nested);
        nested = ownManager(nested->current);
    }
}

void FocusManager::onItemActivated(Event* event) {
    auto* item = event ? dynamic_cast<FocusManagerItem*>(event->target) : nullptr;
    if (item && isItemFocusable(item)) setFocusItem(item, false, false);
    if (clearFocusAfterConfirm) clearFocus();
}

void FocusManager::onItemMoveRequest(Event* event) {
    const auto* values = dynamic_cast<const DataEvent*>(event);
    if (values) moveFocusSpatial(true, values->getFloat("x"), values->getFloat("y"));
}

// --- The input device --------------------------------------------------------------------------

void FocusManager::onInputDeviceChanged() {
    if (!active) return;
    if (Device::inputMode() == 0) {
        // The focus stays; only its look goes.
        unfocusChain(current);
        return;
    }
    if (!current) return;
    if (DisplayObject* object = current->object.get()) object->setFocusedWithTarget(true, this);
    FocusManager* nested = ownManager(current);
    if (!globalNavigation()) {
        if (nested) nested->attachToParent(this, false);
        return;
    }
    for (int depth = 0; nested && depth < kMaxFocusNesting; ++depth) {
        FocusManagerItem* below = nested->current;
        if (!below) {
            nested->refreshFocus();
            return;
        }
        if (DisplayObject* object = below->object.get()) object->setFocusedWithTarget(true, nested);
        nested = ownManager(below);
    }
}

// --- Activation ----------------------------------------------------------------------------------

bool FocusManager::isBeforeFirstModal() const {
    for (const FocusManager* manager : focusGlobals().active) {
        if (manager == this) return true;
        if (manager->isModal()) return false;
    }
    return false;
}

void FocusManager::moveInActiveList(bool toBack) {
    std::vector<FocusManager*>& list = focusGlobals().active;
    std::erase(list, this);
    if (toBack) {
        list.push_back(this);
    } else {
        list.insert(list.begin(), this);
    }
}

void FocusManager::activate(bool modal, bool toBack) {
    if (globalNavigation()) return;
    std::vector<FocusManager*>& list = focusGlobals().active;
    if (active) {
        if (toBack) {
            if (!list.empty() && list.back() == this) return;
            moveInActiveList(true);
        } else {
            if (!list.empty() && list.front() == this) return;
            moveInActiveList(false);
            // Brings the layers back on top of the controller's stack.
            layerAcquisitions.reacquireAll();
        }
        return;
    }
    if (!root()) {
        for (const FocusManagerItem* item = itemsFirst_; item; item = item->next) {
            if (item->isDead()) continue;
            if (DisplayObject* found = container(item)) {
                setOwner(found);
                break;
            }
        }
    }
    setActive(true);
    repeatCount = 0;
    blocking = uint8_t(modal);
    moveInActiveList(toBack);
    refreshFocus();
    if (current && (hasFocusTimeout() || (Device::inputMode() == 2 && showsHighlight()))) setPointerInputMode(0);
    dispatchEvent(ACTIVATED);
    if (current) {
        if (confirmEnabled) layerAcquisitions.acquire(confirmLayer, false, -1);
        if (hasFocusTimeout()) layerAcquisitions.acquire(1, false, -1);
    }
    for (int32_t layer : layers) layerAcquisitions.acquire(layer, false, -1);
}

void FocusManager::refreshFocus() {
    if (globalNavigation()) {
        refreshGlobalFocus();
        return;
    }
    if (refreshDepth_ > kMaxFocusNesting) return;
    ++refreshDepth_;
    refreshFocusChain();
    --refreshDepth_;
    onFocusRefreshed();
}

void FocusManager::refreshFocusChain() {
    if (hasParentManager()) {
        const bool hadCurrent = current != nullptr;
        ensureFocus();
        if (!hadCurrent) return;
    }
    if (!current) {
        if (autoFocus) focusFirst();
        return;
    }
    FocusManagerItem* item = current;
    FocusManager* nested = ownManager(item);
    if (nested) nested->refreshFocus();
    if (current != item) return;  // the nested refresh changed this manager
    if (DisplayObject* object = item->object.get()) object->setFocusedWithTarget(true, this);
    if (nested) nested->attachToParent(this, false);
}

void FocusManager::refreshGlobalFocus() {
    if (refreshDepth_ > kMaxFocusNesting) return;
    ++refreshDepth_;
    const bool live = current && !current->isDead();
    if (!(live && isItemFocusable(current) && shownOnScreen(current))) {
        FocusManagerItem* found = nullptr;
        const DisplayObject* start = live ? current->object.get() : nullptr;
        for (const DisplayObject* up = start ? start->parent : nullptr; up && !found; up = up->parent) {
            FocusManagerItem* item = findItem(up);
            if (item && isItemFocusable(item) && shownOnScreen(item)) found = item;
        }
        if (found) {
            setFocusItem(found, isNavigationInput(), true);
        } else if (!live) {
            FocusManagerItem* preferred = preferredItem.get();
            if (preferred && findItem(preferred->object ? static_cast<const Object*>(preferred->object.get())
                                                        : preferred->subManager.get()) == preferred &&
                isItemFocusable(preferred)) {
                setFocusItem(preferred, false, true);
            } else {
                focusFirst();
            }
        }
    }
    if (current) {
        if (DisplayObject* object = current->object.get()) object->setFocusedWithTarget(true, this);
        FocusManager* nested = ownManager(current);
        for (int depth = 0; nested && depth < kMaxFocusNesting; ++depth) {
            if (!nested->current) {
                nested->refreshFocus();
                break;
            }
            nested = ownManager(nested->current);
        }
    }
    --refreshDepth_;
    onFocusRefreshed();
}

void FocusManager::deactivate() {
    if (globalNavigation() || !active || isQuitRequested()) return;
    setActive(false);
    repeatCount = 0;
    std::erase(focusGlobals().active, this);
    clearFocus();
    // A copy: each child leaves this list as it deactivates.
    const std::vector<TypedReference<FocusManager>> attached = children_;
    for (const TypedReference<FocusManager>& child : attached) {
        if (FocusManager* manager = child.get()) manager->deactivate();
    }
    if (FocusManager* up = parent()) {
        std::erase_if(up->children_, [this](const TypedReference<FocusManager>& c) { return !c || c.get() == this; });
        setParentManager(nullptr);
    }
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &FocusManager::onFocusTimeout));
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &FocusManager::endFocusTimeout));
    dispatchEvent(DEACTIVATED);
    layerAcquisitions.releaseAll();
}

void FocusManager::attachToParent(FocusManager* up, bool closesOnCancelFlag) {
    if (globalNavigation() || up == this) return;
    if (!active) setParentManager(up);
    if (FocusManager* attachedTo = parent()) {
        closeOnCancel = uint8_t(closesOnCancelFlag);
        attachedTo->copyInputActionsTo(this);
        // Once only: a child listed twice would take each event twice.
        const bool listed = std::any_of(attachedTo->children_.begin(), attachedTo->children_.end(),
                                        [this](const TypedReference<FocusManager>& c) { return c.get() == this; });
        if (!listed) attachedTo->children_.emplace_back(this);
        layerAcquisitions.acquire(1, false, -1);
    }
    activate(false, false);
    if (parent()) blockInput(0.1f);
}

void FocusManager::registerGlobal() {
    FocusGlobals& g = focusGlobals();
    const bool linked = globalPrev || globalNext || g.globalFirst == this;
    if (active || linked) return;
    globalPrev = g.globalLast;
    globalNext = nullptr;
    if (g.globalLast) g.globalLast->globalNext = this;
    else g.globalFirst = this;
    g.globalLast = this;
    ++g.globalCount;
    setActive(true);
    repeatCount = 0;
    if (hasFocusTimeout() && current) setPointerInputMode(0);
    dispatchEvent(ACTIVATED);
    if (current) {
        if (confirmEnabled) layerAcquisitions.acquire(confirmLayer, false, -1);
        if (hasFocusTimeout()) layerAcquisitions.acquire(1, false, -1);
    }
    for (int32_t layer : layers) layerAcquisitions.acquire(layer, false, -1);
}

void FocusManager::unregisterGlobal() {
    FocusGlobals& g = focusGlobals();
    const bool linked = globalPrev || globalNext || g.globalFirst == this;
    if (!linked) return;
    if (globalPrev) globalPrev->globalNext = globalNext;
    else g.globalFirst = globalNext;
    if (globalNext) globalNext->globalPrev = globalPrev;
    else g.globalLast = globalPrev;
    globalPrev = globalNext = nullptr;
    --g.globalCount;
    setActive(false);
    dispatchEvent(DEACTIVATED);
    layerAcquisitions.releaseAll();
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &FocusManager::onFocusTimeout));
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &FocusManager::endFocusTimeout));
}

}  // namespace keld
