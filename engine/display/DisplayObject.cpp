#include "engine/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

DisplayObject::AllList DisplayObject::allDisplayObjects;
DisplayObject::BillboardList DisplayObject::billboardList;
DisplayObject::DimensionsList DisplayObject::dimensionsInvalidatedList;

DisplayObject::DisplayObject() {
    className_ = "DisplayObject";
    allDisplayObjects.append(this);
    flags |= kFlagPivotAppliesToChildren;
    invalidationTarget = this;
    dimensionsTarget = this;
    visibleLast = this;
}

DisplayObject::~DisplayObject() {
    inputLayers.releaseAll();
    DisplayObject::destroyFocusManager();
    releaseRenderSide();
    DisplayObject::removeFrameListener();
    DisplayObject::releaseTexture();
    allDisplayObjects.remove(this);
    billboardList.remove(this);
    customMatrix.reset();
    ownedHelper.reset();
    // Deleted while still in a tree: leave it first, so no thread keeps a
    // dangling node.
    if (parent) parent->removeChild(this);
    if (destroyChildrenOnDestruction) {
        DisplayObject::destroyAllChildren();
    } else {
        DisplayObject::removeAllChildren();
    }
    generations_.reset();
    if (matrixBuffer) {
        if (IGraphics* graphics = graphicsInstance()) {
            graphics->releaseUniformBuffer(matrixBuffer);
        } else {
            delete matrixBuffer;
        }
        matrixBuffer = nullptr;
    }
    rotationInvalidatedObjects.remove(this);
    cumulativeInvalidatedList.remove(this);
    dimensionsInvalidatedList.remove(this);
}

void DisplayObject::destroy(bool deferred) {
    if (isReleased()) return;
    if (parent) parent->removeChild(this);
    // A running input dispatch may still hold the object in a pinned list.
    Object3D::destroy(deferred || isDispatchingInput());
}

float* DisplayObject::animatedScale(int axis) {
    switch (axis) {
        case 0: return &scaleX;
        case 1: return &scaleY;
        case 2: return &scaleZ;
        default: return nullptr;
    }
}

void DisplayObject::invalidateAnimated(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Alpha: queueCumulative(); break;
        case AnimatedProperty::Scale:
            flags |= kFlagLocalTransform;
            queueCumulative();
            markWorldMoved();
            break;
        case AnimatedProperty::Rotation:
            flags |= kFlagsRotationChanged;
            queueRotation();
            markWorldMoved();
            break;
        case AnimatedProperty::Position:
            flags |= kFlagLocalTransform;
            markWorldMoved();
            break;
        case AnimatedProperty::Registration: setPivot(pivotX, pivotY, pivotZ); break;
        case AnimatedProperty::Dimension:
            if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
            break;
        case AnimatedProperty::Plain:
        case AnimatedProperty::Byte: break;
    }
}

void DisplayObject::setPivotAppliesToChildren(bool on) {
    if (on) {
        flags |= kFlagPivotAppliesToChildren;
        pivotWeightSelf = 1.0f;
        pivotWeightChildren = 0.0f;
    } else {
        flags &= ~uint32_t(kFlagPivotAppliesToChildren);
        pivotWeightSelf = 0.0f;
        pivotWeightChildren = 1.0f;
    }
    markWorldMoved();
}

float* DisplayObject::ensureCustomMatrix() {
    if (!customMatrix) {
        customMatrix = std::make_unique<float[]>(16);
        for (int i = 0; i < 16; ++i) customMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    return customMatrix.get();
}

// --- Threads ---------------------------------------------------------------

bool DisplayObject::isAncestorOf(const DisplayObject* object) const {
    for (const DisplayObject* a = object; a; a = a->parent) {
        if (a == this) return true;
    }
    return false;
}

// Links this object's subtree (itself to subtreeLast) after `after` in the
// pre-order thread; with updateAncestors, `after` was the parent's last node
// and every ancestor that ended there now ends with this subtree.
void DisplayObject::linkPreorderAfter(DisplayObject* after, bool updateAncestors) {
    DisplayObject* last = subtreeLast;
    DisplayObject* following = after->preorderNext;
    preorderPrevious = after;
    after->preorderNext = this;
    last->preorderNext = following;
    if (following) following->preorderPrevious = last;
    if (updateAncestors) {
        for (DisplayObject* a = parent; a && a->subtreeLast == after; a = a->parent) a->subtreeLast = last;
    }
}

void DisplayObject::unlinkPreorder(DisplayObject* child) {
    DisplayObject* last = child->subtreeLast;
    DisplayObject* previous = child->preorderPrevious;
    if (previous) {
        DisplayObject* following = last->preorderNext;
        for (DisplayObject* a = this; a && a->subtreeLast == last; a = a->parent) a->subtreeLast = previous;
        previous->preorderNext = following;
        if (following) following->preorderPrevious = previous;
        if (subtreeLast == this) {
            flags &= ~uint32_t(kFlagHasChildren);
            markWorldMoved();
        }
    }
    child->preorderPrevious = nullptr;
    last->preorderNext = nullptr;
}

// Takes this object's visible range out of the visible thread; the range
// keeps its inner links so it can go back in one piece.
void DisplayObject::unlinkVisible() {
    DisplayObject* previous = visiblePrevious;
    if (!previous) return;
    // Out of the packed threads: the range's blocks back in its objects.
    LayerFrameStore::releaseWorldBlocks(this);
    DisplayObject* last = visibleLast;
    DisplayObject* following = last->visibleNext;
    for (DisplayObject* a = parent; a && a->visibleLast == last; a = a->parent) a->visibleLast = previous;
    previous->visibleNext = following;
    if (following) following->visiblePrevious = previous;
    LayerFrameStore::noteThreadChanged(parent ? parent : previous);
    visiblePrevious = nullptr;
    last->visibleNext = nullptr;
}

// Links this object's visible range after the nearest node before it in
// pre-order that is in the parent's visible range.
void DisplayObject::insertVisible() {
    DisplayObject* const p = parent;
    if (!p) return;
    // Shown again: the world pass skipped the subtree while it was hidden.
    worldMarks |= kWorldMoved;
    markAncestorsMoved();
    DisplayObject* predecessor = p;
    for (DisplayObject* q = preorderPrevious; q && q != p;) {
        // The highest node of q's chain toward p that, with everything below
        // it, carries the flag: p itself when the whole chain does.
        DisplayObject* top = nullptr;
        if (q->flags & kFlagVisibleThread) {
            for (DisplayObject* n = q;;) {
                DisplayObject* up = n->parent;
                if (!up) break;
                if (up == p) {
                    top = (p->flags & kFlagVisibleThread) ? p : n;
                    break;
                }
                if (!(up->flags & kFlagVisibleThread)) {
                    top = n;
                    break;
                }
                n = up;
            }
        }
        if (top && (top == p || top->parent == p)) {
            predecessor = q;
            break;
        }
        // A hidden chain: its whole subtree precedes this object unthreaded.
        q = top ? top->preorderPrevious : q->preorderPrevious;
    }
    DisplayObject* const oldLast = p->visibleLast;
    DisplayObject* last = visibleLast;
    DisplayObject* following = predecessor->visibleNext;
    visiblePrevious = predecessor;
    predecessor->visibleNext = this;
    last->visibleNext = following;
    if (following) following->visiblePrevious = last;
    LayerFrameStore::noteThreadChanged(p);
    if (predecessor != oldLast) return;  // inside the parent's range
    for (DisplayObject* a = p; a && a->visibleLast == oldLast; a = a->parent) {
        a->visibleLast = last;
        if (!(a->flags & kFlagVisibleThread)) break;
    }
}

// --- Child list ----------------------------------------------------------------

void DisplayObject::removeFromChildList(DisplayObject* child) {
    std::vector<DisplayObject*>& list = generations_.forChange();
    // A child is listed once: erase moves the tail down in one block, where
    // remove would have moved it an element at a time.
    const auto at = std::find(list.begin(), list.end(), child);
    if (at != list.end()) list.erase(at);
}

// Inserts into the list and the pre-order thread: index < 1 first, index
// below the count before the child now there, otherwise last.
void DisplayObject::insertIntoChildList(DisplayObject* child, int32_t index) {
    std::vector<DisplayObject*>& list = generations_.forChange();
    const int32_t count = int32_t(list.size());
    if (index < 1 || count == 0) {
        child->linkPreorderAfter(this, subtreeLast == this);
        list.insert(list.begin(), child);
    } else if (index < count) {
        child->linkPreorderAfter(list[size_t(index - 1)]->subtreeLast, false);
        list.insert(list.begin() + index, child);
    } else {
        child->linkPreorderAfter(subtreeLast, true);
        list.push_back(child);
    }
    if (!(flags & kFlagHasChildren)) markWorldMoved();
    flags |= kFlagHasChildren;
}

// After a child was added, inserted or removed (its parent already set).
void DisplayObject::attachUpdate(DisplayObject* child) {
    DisplayObject* const p = child->parent;
    bool alwaysCulled = false;
    for (DisplayObject* a = p; a && a->cullFrame == -1 && a->culledThisFrame; a = a->parent) {
        if (a->cullSubtree & 1) {
            alwaysCulled = true;
            break;
        }
    }
    if (!alwaysCulled) child->remarkSubtreeFromOwnModes();
    Layer* newLayer = p ? p->layer : nullptr;
    DisplayObject* const last = child->subtreeLast;
    for (DisplayObject* n = child;; n = n->preorderNext) {
        const DisplayObject* np = n->parent;
        n->onTopInherited = uint8_t((np && np->onTopInherited) || n->onTop);
        n->onBottomInherited = uint8_t((np && np->onBottomInherited) || n->onBottom);
        if (alwaysCulled) {
            n->cullFrame = -1;
            n->culledThisFrame = 1;
        }
        n->setLayer(newLayer);
        n->updateClipRect();
        if (n == last) break;
    }
    // A new parent (or none): the subtree's matrices are made again, and the
    // new ancestors lead the world pass to it (even when it was marked
    // before).
    child->worldMarks |= kWorldMoved;
    child->markAncestorsMoved();
    if (p) {
        child->queueCumulative();
    } else {
        cumulativeInvalidatedList.remove(child);
    }
}

// --- Tree operations ---------------------------------------------------------------

DisplayObject* DisplayObject::addChild(DisplayObject* child) {
    if (!child || child == this || child->isReleased() || child->parent == this) return child;
    // An ancestor cannot become a descendant: both threads would close into a loop.
    if (child->isAncestorOf(this)) return child;
    if (child->parent) child->parent->removeChild(child);
    child->setParent(this);
    std::vector<DisplayObject*>& list = generations_.forChange();
    child->linkPreorderAfter(subtreeLast, true);
    list.push_back(child);
    if (!(flags & kFlagHasChildren)) markWorldMoved();
    flags |= kFlagHasChildren;
    if (child->flags & kFlagVisibleThread) child->insertVisible();
    attachUpdate(child);
    return child;
}

DisplayObject* DisplayObject::addChildAt(DisplayObject* child, int32_t index) {
    if (!child || child == this || child->isReleased()) return child;
    if (index < 0) return addChild(child);
    if (child->parent == this) {
        setChildIndex(child, index);
        return child;
    }
    if (child->isAncestorOf(this)) return child;
    if (index >= getNumChildren()) return addChild(child);
    if (child->parent) child->parent->removeChild(child);
    // The removal above may have changed the count.
    if (index >= getNumChildren()) return addChild(child);
    child->setParent(this);
    insertIntoChildList(child, index);
    if (child->flags & kFlagVisibleThread) child->insertVisible();
    attachUpdate(child);
    return child;
}

DisplayObject* DisplayObject::addChildBefore(DisplayObject* child, DisplayObject* sibling) {
    const int32_t index = sibling ? getChildIndex(sibling) : -1;
    if (index < 0) return addChild(child);
    return addChildAt(child, index);
}

DisplayObject* DisplayObject::addChildAfter(DisplayObject* child, DisplayObject* sibling) {
    const int32_t index = sibling ? getChildIndex(sibling) : -1;
    if (index < 0 || index == getNumChildren() - 1) return addChild(child);
    return addChildAt(child, index + 1);
}

void DisplayObject::removeFromParent() {
    if (parent) parent->removeChild(this);
}

DisplayObject* DisplayObject::removeChild(DisplayObject* child) {
    // Only a child of this object: unlinking anything else would cut a
    // foreign subtree out of both threads.
    if (!child || child->parent != this || !containsChild(child)) return nullptr;
    generations_.forChange();
    child->unlinkVisible();
    unlinkPreorder(child);
    removeFromChildList(child);
    child->setParent(nullptr);
    attachUpdate(child);
    return child;
}

DisplayObject* DisplayObject::removeChildAt(int32_t index) {
    DisplayObject* child = getChildAt(index);
    return child ? removeChild(child) : nullptr;
}

void DisplayObject::destroyChild(DisplayObject* child) {
    if (removeChild(child)) releaseLater(child);
}

void DisplayObject::removeChildByName(const std::string& name, bool all) {
    for (;;) {
        DisplayObject* child = getChildByName(name);
        if (!child) return;
        child->setName(std::string());
        destroyChild(child);
        if (!all) return;
    }
}

void DisplayObject::removeChildById(int32_t id, bool all) {
    for (;;) {
        // By serial id, also where a subclass looks children up otherwise.
        DisplayObject* child = DisplayObject::getChildById(id);
        if (!child) return;
        child->setName(std::string());
        destroyChild(child);
        if (!all) return;
    }
}

void DisplayObject::cutChildren(bool destroyThem) {
    std::vector<DisplayObject*>& list = generations_.forChange();
    // Without children the threads keep their shape (and a layer's store is
    // gone by the time its base cuts nothing).
    if (!list.empty()) LayerFrameStore::noteThreadChanged(this);
    // Each child's range leaves the threads whole.
    for (DisplayObject* child : list) LayerFrameStore::releaseWorldBlocks(child);
    if (flags & kFlagVisibleThread) {
        DisplayObject* oldLast = visibleLast;
        DisplayObject* following = oldLast->visibleNext;
        visibleNext = following;
        if (following) following->visiblePrevious = this;
        for (DisplayObject* a = this; a && a->visibleLast == oldLast; a = a->parent) a->visibleLast = this;
    } else {
        visibleLast = this;
        visibleNext = nullptr;
    }
    if (flags & kFlagHasChildren) markWorldMoved();
    flags &= ~uint32_t(kFlagHasChildren);
    {
        DisplayObject* oldLast = subtreeLast;
        DisplayObject* following = oldLast->preorderNext;
        preorderNext = following;
        if (following) following->preorderPrevious = this;
        for (DisplayObject* a = this; a && a->subtreeLast == oldLast; a = a->parent) a->subtreeLast = this;
    }
    std::vector<DisplayObject*> removed;
    removed.swap(list);
    for (DisplayObject* child : removed) {
        child->visiblePrevious = nullptr;
        child->visibleLast->visibleNext = nullptr;
        child->preorderPrevious = nullptr;
        child->subtreeLast->preorderNext = nullptr;
        child->setParent(nullptr);
        attachUpdate(child);
        if (destroyThem) releaseLater(child);
    }
}

void DisplayObject::removeAllChildren() { cutChildren(false); }

void DisplayObject::destroyAllChildren() { cutChildren(true); }

void DisplayObject::applyChildOrder(const std::map<int32_t, std::vector<DisplayObject*>>& order) {
    if (getNumChildren() <= 1 || order.empty()) return;
    int64_t running = std::max<int64_t>(0, order.begin()->first);
    int64_t previousKey = order.begin()->first;
    bool first = true;
    for (const auto& [key, objects] : order) {
        if (!first) running += int64_t(key) - previousKey - 1;
        first = false;
        previousKey = key;
        for (DisplayObject* object : objects) {
            if (!object || !object->parent) continue;
            const int64_t clamped = std::clamp<int64_t>(running, INT32_MIN, INT32_MAX);
            object->parent->setChildIndex(object, int32_t(clamped));
            ++running;
        }
    }
}

DisplayObject* DisplayObject::getChildAt(int32_t index) const {
    const std::vector<DisplayObject*>& list = generations_.children();
    const int64_t count = int64_t(list.size());
    int64_t i = index;
    if (i < 0) i += count;
    return i >= 0 && i < count ? list[size_t(i)] : nullptr;
}

DisplayObject* DisplayObject::getChildByName(const std::string& name) const {
    for (DisplayObject* child : generations_.children()) {
        if (child->getName() == name) return child;
    }
    return nullptr;
}

DisplayObject* DisplayObject::getChildById(int32_t id) const {
    for (DisplayObject* child : generations_.children()) {
        if (child->getId() == id) return child;
    }
    return nullptr;
}

DisplayObject* DisplayObject::getLastChild() const {
    const std::vector<DisplayObject*>& list = generations_.children();
    return list.empty() ? nullptr : list.back();
}

DisplayObject* DisplayObject::getFirstChild() const {
    const std::vector<DisplayObject*>& list = generations_.children();
    return list.empty() ? nullptr : list.front();
}

int32_t DisplayObject::getChildIndex(const DisplayObject* child) const {
    const std::vector<DisplayObject*>& list = generations_.children();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == child) return int32_t(i);
    }
    return -1;
}

bool DisplayObject::containsChild(const DisplayObject* object) const { return getChildIndex(object) >= 0; }

void DisplayObject::setChildIndex(DisplayObject* child, int32_t index) {
    if (getNumChildren() <= 1 || !child || child->parent != this || !containsChild(child)) return;
    generations_.forChange();
    child->unlinkVisible();
    unlinkPreorder(child);
    removeFromChildList(child);
    insertIntoChildList(child, index);
    if (child->flags & kFlagVisibleThread) child->insertVisible();
}

void DisplayObject::setIndexFromTop(int32_t index) {
    if (!parent) return;
    const int64_t position = int64_t(parent->getNumChildren()) - 1 - index;
    parent->setChildIndex(this, int32_t(std::clamp<int64_t>(position, 0, INT32_MAX)));
}

void DisplayObject::setIndexInParent(int32_t index) {
    if (!parent) return;
    parent->setChildIndex(this, std::min(index, parent->getNumChildren() - 1));
}

void DisplayObject::setLayer(Layer* newLayer) {
    const int32_t newDepth = parent ? parent->depth + 1 : 0;
    if (newLayer == layer) {
        depth = newDepth;
        return;
    }
    depth = newDepth;
    layer = newLayer;
    onLayerChanged();
    if (!newLayer) return;
    const uint32_t before = flags & kFlagIn3DLayer;
    flags = (flags & ~uint32_t(kFlagIn3DLayer)) | (newLayer->flags & kFlagIn3DLayer);
    if ((flags & kFlagIn3DLayer) != before) updateLighting();
    LayerCameraView view;
    if (!farDistanceByHand && newLayer->cameraView(view)) farDistance = view.viewDistance;
}

void DisplayObject::lookAt(float tx, float ty, float tz) {
    if (!parent) {
        Object3D::lookAt(tx, ty, tz);
        return;
    }
    const Vector3 from = parent->localToScreen(x, y, z, false);
    setDirectionFromTo(from.x, from.y, from.z, tx, ty, tz);
    for (const DisplayObject* a = parent; a; a = a->parent) {
        rotationX -= a->rotationX;
        rotationY -= a->rotationY;
        rotationZ -= a->rotationZ;
    }
    flags |= kFlagsRotationChanged;
    queueRotation();
}

}  // namespace keld
