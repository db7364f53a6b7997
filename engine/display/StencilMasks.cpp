// Stencil masks: the table of mask ids, turning an object into a mask, and
// the objects a mask clips, kept in the mask's clipped list (newest first).

#include "engine/display/StencilMasks.h"

#include "engine/display/DisplayObject.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld {

uint16_t StencilMaskTable::assign(DisplayObject* object) {
    if (entries_.size() < 2) entries_.resize(entries_.size() + kGrowth, nullptr);
    for (size_t id = 1; id < entries_.size(); ++id) {
        if (!entries_[id]) {
            entries_[id] = object;
            return uint16_t(id);
        }
    }
    if (entries_.size() >= kMaxEntries) return 0;
    const size_t first = entries_.size();
    entries_.resize(first + kGrowth, nullptr);
    entries_[first] = object;
    return uint16_t(first);
}

void StencilMaskTable::clear(uint16_t id) {
    if (id != 0 && id < entries_.size()) entries_[id] = nullptr;
}

StencilMaskTable& stencilMaskTable() {
    static StencilMaskTable* table = new StencilMaskTable();
    return *table;
}

namespace {

void setStencilOnRecords(DisplayObject* object, uint16_t maskId, bool inverted, bool depthSorted) {
    for (RenderRecord* record : object->renderRecords) record->material.setStencilMask(maskId, inverted, depthSorted);
}

// Takes the object out of its mask's clipped list; maskOwner stays.
void leaveClippedList(DisplayObject* object) {
    DisplayObject* mask = object->maskOwner;
    if (!mask) return;
    DisplayObject* previous = object->previousClipped;
    DisplayObject* next = object->nextClipped;
    if (previous) previous->nextClipped = next;
    else if (mask->firstClipped == object) mask->firstClipped = next;
    else return;  // not in the list
    if (next) next->previousClipped = previous;
    else mask->lastClipped = previous;
    object->previousClipped = object->nextClipped = nullptr;
    --mask->clippedCount;
}

void joinMask(DisplayObject* object, DisplayObject* mask, uint32_t modes) {
    if (object->maskOwner != mask) {
        leaveClippedList(object);
        object->nextClipped = mask->firstClipped;
        object->previousClipped = nullptr;
        if (mask->firstClipped) mask->firstClipped->previousClipped = object;
        else mask->lastClipped = object;
        mask->firstClipped = object;
        ++mask->clippedCount;
    }
    object->maskOwner = mask;
    object->maskInverted = uint8_t(modes & 1);
    setStencilOnRecords(object, mask->maskId, (modes & 1) != 0, (modes & 0x100) != 0);
}

// Every clipped object leaves the mask, and its id goes back to the table.
void releaseMaskId(DisplayObject* mask) {
    while (DisplayObject* clipped = mask->firstClipped) {
        leaveClippedList(clipped);
        clipped->maskOwner = nullptr;
        clipped->maskInverted = 0;
        setStencilOnRecords(clipped, 0, false, false);
    }
    stencilMaskTable().clear(mask->maskId);
    mask->maskId = 0;
}

}  // namespace

DisplayObject* DisplayObject::getMaskById(uint16_t id) { return stencilMaskTable().find(id); }

void DisplayObject::setMaskMode(bool on, bool stencilOnly, bool skipsSubtree, bool contentsFlag) {
    if (!graphicsCapabilities.hasStencilBuffer) {
        // Nothing can clip: a mask that only writes the stencil shows nothing.
        if (stencilOnly) hide();
        return;
    }
    if (on && maskId == 0) {
        leaveClippedList(this);
        maskOwner = nullptr;
        maskInverted = 0;
        setStencilOnRecords(this, 0, false, false);
        maskId = stencilMaskTable().assign(this);
        if (maskId != 0) onMaskIdAssigned();
    } else if (!on && maskId != 0) {
        releaseMaskId(this);
    }
    maskStencilOnly = uint8_t(stencilOnly);
    maskSkipsSubtree = uint8_t(skipsSubtree);
    maskContentsFlag = uint8_t(contentsFlag);
    refreshVisibility();
}

void DisplayObject::setMask(DisplayObject* mask, uint32_t options, uint32_t modes) {
    if (isMaskLocked()) return;
    const bool stencil = graphicsCapabilities.hasStencilBuffer;
    if (mask) {
        if (flags & kFlagObscured) return;
        if (!stencil) {
            if (options & 1) mask->hide();
            return;
        }
        if (mask->maskId == 0) mask->setMaskMode(true, options & 1, (options & 0x10000) != 0, (options & 0x100) != 0);
        mask->maskContentsFlag = uint8_t((options & 0x100) != 0);
        // The table may be full: without an id nothing can be clipped by it.
        if (mask->maskId == 0) return;
        joinMask(this, mask, modes);
        return;
    }
    if (!stencil) return;
    leaveClippedList(this);
    maskOwner = nullptr;
    maskInverted = uint8_t(modes & 1);
    setStencilOnRecords(this, 0, (modes & 1) != 0, (modes & 0x100) != 0);
}

void DisplayObject::setMaskRecursive(DisplayObject* mask, uint32_t options, uint32_t modes, DisplayObject* stop) {
    DisplayObject* const last = subtreeLast;
    for (DisplayObject* n = this; n; n = n->preorderNext) {
        n->setMask(mask, options, modes);
        if (n == stop || n == last) break;
    }
}

void DisplayObject::removeMask() {
    DisplayObject* old = maskOwner;
    leaveClippedList(this);
    maskOwner = nullptr;
    maskInverted = 0;
    setStencilOnRecords(this, 0, false, false);
    if (old && old->maskAutoRelease && old->clippedCount == 0) old->setMaskMode(false, false, false, false);
}

void DisplayObject::removeMaskRecursive() {
    DisplayObject* const last = subtreeLast;
    for (DisplayObject* n = this; n; n = n->preorderNext) {
        n->removeMask();
        if (n == last) break;
    }
}

void DisplayObject::lockMask(bool on) {
    if (!on) {
        maskLocked = 0;
        return;
    }
    if (maskLocked) return;
    removeMask();
    maskLocked = 1;
}

void DisplayObject::lockMaskRecursive(bool on) {
    DisplayObject* const last = subtreeLast;
    for (DisplayObject* n = this; n; n = n->preorderNext) {
        n->lockMask(on);
        if (n == last) break;
    }
}

// The destructor's mask steps: whatever the stencil buffer says now, the
// table and every clipped list forget the object.
void DisplayObject::leaveAllMasks() {
    if (maskId != 0) releaseMaskId(this);
    removeMask();
}

}  // namespace keld
