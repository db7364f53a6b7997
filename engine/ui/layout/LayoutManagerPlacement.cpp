// Placement: a component's position from its entry (the anchor table),
// placing one entry, layoutAll with its anchor chains, and the change watch.
#include <cmath>
#include <limits>

#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"

namespace keld {

namespace {

// One anchor kind: x = X + parentX × PW + selfX × W, y likewise; mirrored
// kinds move a component of negative x scale by W once more.
struct LayoutAnchor {
    double parentX, selfX, parentY, selfY;
    bool mirrored;
};

constexpr LayoutAnchor kLayoutAnchors[LayoutManager::kLastAnchorKind + 1] = {
    {0.0, 0.0, 1.0, -1.0, false},    // 0 inside, top left
    {0.5, -0.5, 1.0, -1.0, false},   // 1 inside, top centre
    {1.0, -1.0, 1.0, -1.0, true},    // 2 inside, top right
    {0.0, 0.0, 0.5, -0.5, false},    // 3 inside, middle left
    {0.5, -0.5, 0.5, -0.5, false},   // 4 centred
    {1.0, -1.0, 0.5, -0.5, true},    // 5 inside, middle right
    {0.0, 0.0, 0.0, 0.0, false},     // 6 inside, bottom left
    {0.5, -0.5, 0.0, 0.0, false},    // 7 inside, bottom centre
    {1.0, -1.0, 0.0, 0.0, true},     // 8 inside, bottom right
    {0.0, 0.0, 0.0, 0.0, false},     // 9 stretched (less the safe area's corner)
    {1.0, 0.0, 1.0, 0.0, false},     // 10 beyond the top-right corner
    {0.0, -1.0, 1.0, 0.0, false},    // 11 beyond the top-left corner
    {0.5, -0.5, 1.0, 0.0, false},    // 12 above, centred
    {1.0, 0.0, 1.0, 0.0, false},     // 13 as 10
    {0.0, -1.0, 0.5, -0.5, false},   // 14 left, middle
    {1.0, 0.0, 0.5, -0.5, false},    // 15 right, middle
    {0.0, -1.0, 0.0, -1.0, false},   // 16 beyond the bottom-left corner
    {0.5, -0.5, 0.0, -1.0, false},   // 17 below, centred
    {0.0, 0.0, 0.0, 0.0, false},     // 18 the anchor point itself
    {0.0, 0.0, 1.0, -1.0, false},    // 19 as 0
    {1.0, -1.0, 1.0, 0.0, true},     // 20 above, right edges aligned
    {0.0, 0.0, 0.0, -1.0, false},    // 21 below, left edges aligned
    {1.0, -1.0, 0.0, -1.0, true},    // 22 below, right edges aligned
    {0.0, -1.0, 1.0, -1.0, false},   // 23 left, top edges aligned
    {0.0, -1.0, 0.0, 0.0, false},    // 24 left, bottom edges aligned
    {1.0, 0.0, 1.0, -1.0, true},     // 25 right, top edges aligned
    {1.0, 0.0, 0.0, 0.0, true},      // 26 right, bottom edges aligned
};

// The kinds whose text field is measured by its box, not its text, when
// the text is aligned to that side: left, right, centred.
bool layoutAnchorUsesBoxWidth(int32_t kind, int alignX) {
    switch (alignX) {
        case 2:
            return kind == 0 || kind == 3 || kind == 6 || kind == 11 || kind == 14 || kind == 16 || kind == 19 ||
                   kind == 21 || kind == 23 || kind == 24;
        case 3:
            return kind == 2 || kind == 5 || kind == 8 || kind == 13 || kind == 15 || kind == 18 || kind == 20 ||
                   kind == 22 || kind == 25 || kind == 26;
        case 6:
            return kind == 1 || kind == 4 || kind == 7 || kind == 12 || kind == 17;
        default:
            return false;
    }
}

// Rounded to float; sums of huge document sizes stay within the float range
// instead of becoming infinite.
float layoutPlacementFloat(double value) {
    constexpr double kLimit = std::numeric_limits<float>::max();
    if (!(value == value)) return 0.0f;
    return float(value < -kLimit ? -kLimit : value > kLimit ? kLimit : value);
}


// A stretch that would overflow (a vanishing size) leaves the scale alone.
void layoutPlacementStretch(DisplayObject* component, float scaleX, float scaleY) {
    if (std::isfinite(scaleX) && std::isfinite(scaleY)) component->setScale(scaleX, scaleY, component->scaleZ);
}

}  // namespace

bool LayoutManager::isScreenLayer(const DisplayObject* object) const {
    // A layer is its own layer: anything else is no layer at all.
    if (!object || static_cast<const DisplayObject*>(object->layer) != object) return false;
    KeldApplication* app = KeldApplication::current();
    if (!app) return false;
    // An upcast, not a cross-cast: placement asks this for every entry.
    const LayerSlot* slot = object->layer;
    return slot == app->sceneLayer2D() || slot == app->topLayer();
}

LayoutEntry* LayoutManager::parentEntryOf(const LayoutEntry& entry) {
    if (entry.parentEntryGeneration != entriesGeneration_) {
        entry.parentEntryGeneration = entriesGeneration_;
        entry.parentEntry = nullptr;
        DisplayObject* parent = entry.parent.get();
        if (parent && parent != target_.get()) {
            auto found = entries_.find(parent->getName());
            if (found != entries_.end()) entry.parentEntry = found->second.get();
        }
    }
    return entry.parentEntry;
}

bool LayoutManager::isOriginParent(const DisplayObject* parent) const {
    return parent && (parent == container_.get() || isScreenLayer(parent));
}

Vector2 LayoutManager::getComponentPosition(const LayoutEntry& entry) {
    if (entry.hasStoredPosition()) return {entry.storedX, entry.storedY};
    return computeComponentPosition(entry);
}

Vector2 LayoutManager::computeComponentPosition(const LayoutEntry& entry) {
    DisplayObject* component = entry.component.get();
    if (!component) return {entry.offsetX, entry.offsetY};
    // 1. The target stands for the container that holds the component.
    DisplayObject* p = entry.parent.get();
    DisplayObject* container = container_.get();
    if (p && p == target_.get() && container && component->parent == container) p = container;

    // 2-4. The anchor point and the parent's size.
    double anchorX = entry.offsetX, anchorY = entry.offsetY;
    double parentW = 0.0, parentH = 0.0;
    if (p) {
        if (!isOriginParent(p)) {
            anchorX += p->x;
            anchorY += p->y;
        }
        anchorX -= p->pivotX;
        anchorY -= p->pivotY;
        const bool unscaled = p == container || p == component->parent;
        parentW = unscaled ? p->width : p->width * p->scaleX;
        parentH = unscaled ? p->height : p->height * p->scaleY;
    }
    if (entry.uiScaled) {
        anchorX *= scale;
        anchorY *= scale;
    }

    // 5-6. The component's size: a text field by its text.
    const int32_t kind = entry.anchorKind;
    double w = component->width, h = component->height;
    if (component->isTextField()) {
        auto* field = static_cast<TextField*>(component);
        w = layoutAnchorUsesBoxWidth(kind, field->alignX) ? field->width : field->getTextWidth(false);
        h = field->getTextHeight(false);
    }
    const bool scaled = entry.scaled || entry.uiScaled;
    if (scaled) {
        w *= component->scaleX;
        h *= component->scaleY;
    }

    // 7. A text field parent by its text.
    if (p && p->isTextField()) {
        auto* field = static_cast<TextField*>(p);
        parentW = field->alignX == 6 ? double(field->width) * double(field->scaleX) : double(field->getTextWidth(false));
        parentH = field->getTextHeight(false);
    }

    // 8. The table, in double precision (the halves above all).
    double x = anchorX, y = anchorY;
    if (kind == kAnchorStretch) {
        const SafeAreaBounds& bounds = safeAreaBounds();
        x -= double(bounds.getXInLayoutUnits());
        y -= double(bounds.getYInLayoutUnits());
    } else if (kind >= 0 && kind <= kLastAnchorKind) {
        const LayoutAnchor& anchor = kLayoutAnchors[kind];
        x += anchor.parentX * parentW + anchor.selfX * w;
        y += anchor.parentY * parentH + anchor.selfY * h;
        if (anchor.mirrored && component->scaleX < 0.0f) x += w;
    }

    // 9. The pivot.
    if (entry.pivot) {
        x += scaled ? double(component->pivotX) * double(component->scaleX) : double(component->pivotX);
        y += scaled ? double(component->pivotY) * double(component->scaleY) : double(component->pivotY);
    }
    return {layoutPlacementFloat(x), layoutPlacementFloat(y)};
}

Vector2 LayoutManager::computeDefaultPositionOf(const std::string& name) {
    LayoutEntry* entry = getEntry(name);
    return entry ? computeComponentPosition(*entry) : Vector2{0.0f, 0.0f};
}

void LayoutManager::placeEntry(LayoutEntry& entry, bool inLayoutAll) {
    DisplayObject* component = entry.component.get();
    if (!component) return;
    if (entry.uiScaled) component->setScale(entry.baseScaleX * scale, entry.baseScaleY * scale, component->scaleZ);
    if (entry.anchorKind == kAnchorStretch && component->width != 0.0f && component->height != 0.0f) {
        DisplayObject* parent = entry.parent.get();
        if (isScreenLayer(parent)) {
            const SafeAreaBounds& bounds = safeAreaBounds();
            const float factor = inLayoutAll ? scale : 1.0f;
            layoutPlacementStretch(component, bounds.getScreenWidthInLayoutUnits() / component->width * factor,
                                   bounds.getScreenHeightInLayoutUnits() / component->height * factor);
        } else if (parent) {
            layoutPlacementStretch(component, parent->width / component->width, parent->height / component->height);
        }
    }
    const Vector2 at = getComponentPosition(entry);
    if (entry.moveTime <= 0.0f) {
        component->setPosition(at.x, at.y, 0.0f);
        return;
    }
    if (!inLayoutAll) {
        AnimatorObject& animator = globalAnimator();
        animator.stopPropertyAnimationsOf(component, &component->x);
        animator.stopPropertyAnimationsOf(component, &component->y);
        component->setPosition(at.x, at.y, component->z);
        return;
    }
    // Pooled: a screen of gliding components asks for many at once.
    for (int axis = 0; axis < 2; ++axis) {
        float* coordinate = axis == 0 ? &component->x : &component->y;
        auto* glide = AnimationTemplated<FloatPositionTransform>::allocate();
        glide->setAnimationTarget(component);
        glide->setValueAddress(coordinate);
        globalAnimator().addAnimation(glide, 2, 0, entry.moveTime, axis == 0 ? at.x : at.y, 0.0f);
    }
}

void LayoutManager::layoutAll() {
    DisplayObject* target = target_.get();
    if (!target) return;
    if (DisplayObject* container = container_.get(); container && sizeContainer) {
        container->width = target->width / scale;
        container->height = target->height / scale;
        container->setScale(scale, scale, scale);
    }
    const uint32_t pass = ++passStamp_;
    for (auto& [name, owned] : entries_) {
        LayoutEntry* entry = owned.get();
        if (entry->placedPass == pass) continue;
        // The chain from the outermost anchor in: each entry once.
        const uint32_t chainMark = ++chainStamp_;
        passChain_.clear();
        passChain_.push_back(entry);
        entry->chainPass = chainMark;
        for (LayoutEntry* current = parentEntryOf(*entry); current && current->chainPass != chainMark;
             current = parentEntryOf(*current)) {
            current->chainPass = chainMark;
            passChain_.push_back(current);
        }
        for (size_t i = passChain_.size(); i-- > 0;) {
            LayoutEntry& link = *passChain_[i];
            placeEntry(link, true);
            link.placedPass = pass;
        }
    }
    for (auto& [name, handle] : editHandles_) {
        Button* button = handle.get();
        LayoutEntry* entry = getEntry(name);
        DisplayObject* component = entry ? entry->component.get() : nullptr;
        if (button && component) button->setPosition(component->x, component->y, button->z);
    }
}

void LayoutManager::relayoutComponent(const std::string& name) {
    if (LayoutEntry* entry = getEntry(name)) placeEntry(*entry, false);
}

void LayoutManager::onScreenResized() { layoutAll(); }

void LayoutManager::copyStoredPosition(const std::string& name, const std::string& fromName) {
    LayoutEntry* entry = getEntry(name);
    LayoutEntry* from = getEntry(fromName);
    if (!entry || !from) return;
    entry->storedX = from->storedX;
    entry->storedY = from->storedY;
    relayoutComponent(name);
}

void LayoutManager::scaleAllWithUI() {
    uiScaleByDefault = 1;
    for (auto& [name, entry] : entries_) entry->uiScaled = 1;
}

// --- The change watch ---------------------------------------------------------------------------------

bool LayoutManager::hasEntryChanged(const LayoutEntry& entry) {
    // The anchors first, each once, however the parents point.
    const LayoutEntry* current = &entry;
    const uint32_t chainMark = ++chainStamp_;
    for (;;) {
        DisplayObject* component = current->component.get();
        if (component) {
            const float* seen = current->remembered;
            const float px = current->pivot ? component->x - component->pivotX : component->x;
            const float py = current->pivot ? component->y - component->pivotY : component->y;
            if (px != seen[0] || py != seen[1] || component->width != seen[2] || component->height != seen[3] ||
                current->offsetX != seen[4] || current->offsetY != seen[5]) {
                return true;
            }
            if (current->scaled && (component->scaleX != seen[6] || component->scaleY != seen[7])) return true;
        }
        LayoutEntry* next = parentEntryOf(*current);
        if (!next || next->chainPass == chainMark) return false;
        next->chainPass = chainMark;
        current = next;
    }
}

void LayoutManager::rememberEntryState(LayoutEntry& entry) {
    DisplayObject* component = entry.component.get();
    if (!component) return;
    float* seen = entry.remembered;
    seen[0] = entry.pivot ? component->x - component->pivotX : component->x;
    seen[1] = entry.pivot ? component->y - component->pivotY : component->y;
    seen[2] = component->width;
    seen[3] = component->height;
    seen[4] = entry.offsetX;
    seen[5] = entry.offsetY;
    seen[6] = component->scaleX;
    seen[7] = component->scaleY;
}

void LayoutManager::onPostUpdate() {
    // Arranging and dragging move components by hand.
    if (editMode() == kEditArranging) followEditHandles();
    if (editMode() != kEditNone || !watchChanges) return;
    bool changed = false;
    for (auto& [name, entry] : entries_) {
        if (!changed) changed = hasEntryChanged(*entry);
        rememberEntryState(*entry);
    }
    if (changed) layoutAll();
}

}  // namespace keld
