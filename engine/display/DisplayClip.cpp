// Scissor clipping: an object's own clip rectangle (kept in stage units and
// in pixels), intersected down the tree into each node's effective
// rectangle. Width 0 means no clipping, width 0xFFFF nothing visible; a
// rectangle that meets no pixel stays 0xFFFF all the way, never 0.

#include <algorithm>

#include "engine/display/DisplayObject.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld {

namespace {

ClipRect toPixels(const float units[4]) {
    PixelRect16 pixels;
    layoutRectToPixels(units[0], units[1], units[2], units[3], pixels);
    ClipRect r;
    r.x = int16_t(pixels.x);
    r.y = int16_t(pixels.y);
    r.width = pixels.width;
    r.height = pixels.height;
    return r;
}

bool sameRect(const ClipRect& a, const ClipRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void updateSubtree(DisplayObject* object) {
    DisplayObject* const last = object->subtreeLast;
    for (DisplayObject* n = object; n; n = n->preorderNext) {
        n->updateClipRect();
        if (n == last) break;
    }
}

}  // namespace

void DisplayObject::setClipRect(float x, float y, float width, float height) {
    clipRectUnits[0] = x;
    clipRectUnits[1] = y;
    clipRectUnits[2] = width;
    clipRectUnits[3] = height;
    const ClipRect converted = toPixels(clipRectUnits);
    if (sameRect(converted, clipRect)) return;
    clipRect = converted;
    updateSubtree(this);
}

void DisplayObject::setClipEnabled(bool on) {
    if (on && clipRect.width == 0) {
        clipRect = toPixels(clipRectUnits);
    } else if (!on && clipRect.width != 0) {
        clipRect = ClipRect();
    }
    updateSubtree(this);
}

void DisplayObject::updateClipRect() {
    const ClipRect* p = parent ? &parent->effectiveClipRect : nullptr;
    if (!p || p->width == 0) {
        effectiveClipRect = clipRect;
    } else if (p->width == kInvisibleWidth) {
        effectiveClipRect.width = kInvisibleWidth;
    } else if (clipRect.width == 0) {
        effectiveClipRect = *p;
    } else if (clipRect.width == kInvisibleWidth) {
        // Nothing of the own rectangle is on screen: nothing of the
        // intersection is either.
        effectiveClipRect = clipRect;
    } else {
        const int32_t left = std::max<int32_t>(p->x, clipRect.x);
        const int32_t right = std::min<int32_t>(clipRect.x + clipRect.width, p->x + p->width);
        const int32_t top = std::max<int32_t>(p->y, clipRect.y);
        const int32_t bottom = std::min<int32_t>(clipRect.y + clipRect.height, p->y + p->height);
        if (left < right && top < bottom) {
            effectiveClipRect.x = int16_t(left);
            effectiveClipRect.y = int16_t(top);
            effectiveClipRect.width = uint16_t(right - left);
            effectiveClipRect.height = uint16_t(bottom - top);
        } else {
            effectiveClipRect.width = kInvisibleWidth;
            effectiveClipRect.height = kInvisibleWidth;
        }
    }
    applyClipRect();
    refreshVisibility();
}

void DisplayObject::applyClipRect() {
    const ClipRect& r = effectiveClipRect;
    const bool clips = r.width != 0 && r.height != 0;
    if (clips) {
        flags |= kFlagClip;
    } else {
        flags &= ~uint32_t(kFlagClip);
    }
    for (RenderRecord* record : renderRecords) {
        MaterialState& m = record->material;
        m.setScissorRect(r.x, r.y, r.width, r.height);
        if (!clips) m.setRenderState(m.renderState & ~kStateScissor);
    }
}

}  // namespace keld
