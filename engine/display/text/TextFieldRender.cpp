// Text fields in the render walk: the draw range of the quads, submission
// with the lazy re-layout, culling of the text's rectangle and the quad
// indices of batched draws.
#include <algorithm>
#include <cstring>

#include "engine/display/Layer.h"
#include "engine/display/text/TextField.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/queues/VertexAppend.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

void releaseIndices(KdIndexBuffer*& buffer) {
    if (!buffer) return;
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->releaseIndexBuffer(buffer);
    } else {
        delete buffer;
    }
    buffer = nullptr;
}

// Whether two convex polygons (points in order) overlap: no edge of either
// separates them.
bool separatedByEdgeOf(const float (*a)[2], int countA, const float (*b)[2], int countB) {
    for (int i = 0; i < countA; ++i) {
        const float* p = a[i];
        const float* q = a[(i + 1) % countA];
        const float nx = q[1] - p[1], ny = p[0] - q[0];
        float minA = 0, maxA = 0, minB = 0, maxB = 0;
        for (int k = 0; k < countA; ++k) {
            const float d = a[k][0] * nx + a[k][1] * ny;
            if (k == 0 || d < minA) minA = d;
            if (k == 0 || d > maxA) maxA = d;
        }
        for (int k = 0; k < countB; ++k) {
            const float d = b[k][0] * nx + b[k][1] * ny;
            if (k == 0 || d < minB) minB = d;
            if (k == 0 || d > maxB) maxB = d;
        }
        if (maxA < minB || maxB < minA) return true;
    }
    return false;
}

}  // namespace

void TextField::fillQuadIndices(uint16_t* out, int32_t quads, int32_t firstVertex, bool flipped) {
    uint32_t v = uint32_t(firstVertex);
    for (int32_t q = 0; q < quads; ++q, v += 4, out += 6) {
        if (flipped) {
            out[0] = uint16_t(v + 2), out[1] = uint16_t(v), out[2] = uint16_t(v + 3);
            out[3] = uint16_t(v + 2), out[4] = uint16_t(v + 1), out[5] = uint16_t(v);
        } else {
            out[0] = uint16_t(v), out[1] = uint16_t(v + 1), out[2] = uint16_t(v + 2);
            out[3] = uint16_t(v + 3), out[4] = uint16_t(v), out[5] = uint16_t(v + 2);
        }
    }
}

KdIndexBuffer* TextField::ensureQuadIndices(int32_t quads) {
    if (!indexBuffer) {
        GraphicsFactory* factory = graphicsFactory();
        if (!factory) return nullptr;
        indexBuffer = factory->createIndexBuffer(0);
        indexBufferQuads = 0;
        if (!indexBuffer) return nullptr;
    }
    if (quads > indexBufferQuads) {
        // Grown in steps so that a growing text refills it rarely.
        const int32_t room = std::max(quads, indexBufferQuads * 2);
        auto* out = static_cast<uint16_t*>(indexBuffer->reserveData(uint32_t(room) * 6 * 2, false, false));
        if (!out) return nullptr;
        fillQuadIndices(out, room, 0, false);
        indexBuffer->dirty = true;
        indexBufferQuads = room;
    }
    return indexBuffer;
}

void TextField::useSharedQuadIndices(KdIndexBuffer* shared, int32_t sharedQuads, KdIndexBuffer* previous) {
    for (TextField* field = allFields().head(); field; field = AllFields::next(field)) {
        DrawRange* range = field->primaryRecord ? field->primaryRecord->drawRange.get() : nullptr;
        if (!range || !range->indexBuffer || range->firstIndex != 0) continue;
        const bool onPrevious = previous && range->indexBuffer == previous;
        if (range->indexBuffer != field->indexBuffer && !onPrevious && range->indexBuffer != shared) continue;
        if (shared && range->count <= uint32_t(std::max(sharedQuads, 0)) * 6) {
            range->indexBuffer = shared;
        } else if (onPrevious || range->indexBuffer == shared) {
            KdIndexBuffer* own = field->ensureQuadIndices(int32_t(range->count / 6));
            range->indexBuffer = own;
        }
    }
}

void TextField::destroyRenderRecords() {
    DisplayObject::destroyRenderRecords();
    releaseIndices(revealIndexBuffer);
    releaseIndices(indexBuffer);
    indexBufferQuads = 0;
    if (primaryRecord && primaryRecord->drawRange) primaryRecord->drawRange->indexBuffer = nullptr;
}

void TextField::submitRenderRecord(RenderRecord* record) {
    if (!record) return;
    if (layoutDirty || width != cachedWidth || height != cachedHeight || alignX != cachedAlignX ||
        alignY != cachedAlignY || letterSpacing != cachedLetterSpacing || lineSpacing != cachedLineSpacing) {
        layout(0);
        buildQuads();
        if (richText && !isSubField) {
            // Span sub-fields share the box and wrapping.
            for (int32_t i = 0; i < subFieldCount(); ++i) {
                TextField* sub = getSubField(i);
                if (!sub) continue;
                sub->wordWrap = wordWrap;
                sub->width = width;
                sub->height = height;
                sub->layout(0);
                sub->buildQuads();
            }
        }
        cachedWidth = width;
        cachedHeight = height;
        cachedAlignX = alignX;
        cachedAlignY = alignY;
        cachedLetterSpacing = letterSpacing;
        cachedLineSpacing = lineSpacing;
        layoutDirty = false;
        if (!(flags & kFlagDrawable)) return;
    }
    record->vertexCount = drawnGlyphCount * (richText || shadowOn ? 8 : 4);
    if (record->material.queueWord & kQueueBlended) {
        setDepthSortPoint(width * 0.5f, height * 0.5f, 0.0f, 1.0f);
        record->sortDepth = sortDepth;
    }
    record->submit(drawOrder, layer);
}

bool TextField::isCulled() {
    RenderCamera* camera = layer ? layer->renderCamera() : nullptr;
    if (!camera) return false;
    float left = 0.0f;
    if (alignX == 3) {
        left = width - textWidth;
    } else if (alignX == 6) {
        left = (width - textWidth) * 0.5f;
    }
    float bottom = 0.0f;
    if (alignY == 0) {
        bottom = height - textHeight;
    } else if (alignY == 6) {
        bottom = (height - textHeight) * 0.5f;
    }
    const float corners[4][2] = {
        {left, bottom}, {left, bottom + textHeight}, {left + textWidth, bottom + textHeight}, {left + textWidth, bottom}};
    const float* world = worldMatrix();
    const float* vp = camera->viewProjection;
    float projected[4][2];
    for (int i = 0; i < 4; ++i) {
        float p[4];
        for (int r = 0; r < 4; ++r) {
            p[r] = world[r] * corners[i][0] + world[4 + r] * corners[i][1] + world[12 + r];
        }
        float c[4];
        for (int r = 0; r < 4; ++r) c[r] = vp[r] * p[0] + vp[4 + r] * p[1] + vp[8 + r] * p[2] + vp[12 + r] * p[3];
        // A corner in the eye's plane has no place on the screen.
        if (c[3] == 0.0f) return true;
        if (c[2] / c[3] > 1.0f) return true;
        projected[i][0] = c[0] / c[3];
        projected[i][1] = c[1] / c[3];
    }
    static const float screen[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    return separatedByEdgeOf(projected, 4, screen, 4) || separatedByEdgeOf(screen, 4, projected, 4);
}

void TextField::onDimensionsChanged() {
    if (width == builtWidth && height == builtHeight) return;
    DisplayObject::onDimensionsChanged();
    layout(0);
    buildQuads();
}

void TextField::writeBatchIndices(RenderRecord& record, VertexBatch& batch, bool flipped) {
    const uint32_t count = record.drawRange ? record.drawRange->count : 0;
    const int32_t quads = int32_t(count / 6);
    uint16_t six[6];
    for (int32_t q = 0; q < quads; ++q) {
        fillQuadIndices(six, 1, int32_t(batch.vertexBase) + q * 4, flipped);
        std::memcpy(batch.indexCursor, six, sizeof six);
        batch.indexCursor += sizeof six;
    }
}

Vector2 TextField::getEndPosition() const {
    if (!text.empty()) return {endX, endY};
    Vector2 end;
    if (alignX == 3) {
        end.x = width;
    } else if (alignX == 6) {
        end.x = width * 0.5f;
    }
    if (alignY == 0) end.y = height - lineHeight;
    return end;
}

}  // namespace keld
