#include "engine/display/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Layer.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

constexpr uint8_t kFloatType = 6;  // GL_FLOAT - 0x1400
constexpr uint8_t kByteType = 1;   // GL_UNSIGNED_BYTE - 0x1400

}  // namespace

Canvas::Canvas() {
    className_ = "Canvas";
    RenderRecord* record = addRenderRecord();
    record->setGeometry(1, nullptr, nullptr, nullptr, false, 0);
    record->material.setLineWidthEnabled(false);
    record->material.setLineWidth(1.0f);
    // Never batched: the canvas's geometry is its own.
    record->material.drawableFlags |= 1;
    record->drawRange->initArrays(kPrimitiveTriangles, 0);
    positions.init(VertexAttributeArray::kPositions, kFloatType, 3, 0, false);
    colors.init(kColorSemantic, kByteType, 4, 0, true);
    record->geometry->addAttributeArray(&positions);
    record->geometry->addAttributeArray(&colors);
    depthSize = 0.0f;
    width = 0.0f;
    height = 0.0f;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

Canvas::~Canvas() {
    // The geometry outlives the arrays by a moment: it must not list them.
    if (primaryRecord && primaryRecord->geometry) {
        primaryRecord->geometry->removeAttributeArray(&colors);
        primaryRecord->geometry->removeAttributeArray(&positions);
    }
}

void Canvas::appendVertex(float px, float py, float pz, uint32_t rgba) {
    positions.appendFloat3(px, py, pz);
    colors.appendBytes4(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba));
    // An append moves only the geometry's counter; the sphere watches the
    // array's own, so a grown canvas is never culled by its old bounds.
    ++positions.changeCount;
    primaryRecord->material.setVertexColorsEnabled(true);
    if ((rgba & 0xFFu) != 0xFFu) primaryRecord->material.setVertexAlphaEnabled(true);
}

void Canvas::setTriangleRange(KdIndexBuffer* buffer, uint64_t firstByte, uint32_t indexCount) {
    DrawRange& range = *primaryRecord->drawRange.get();
    const uint32_t triangles = indexCount / 3;
    if (buffer) {
        range.initTriangles(buffer, firstByte, triangles);
    } else {
        range.initArrays(kPrimitiveTriangles, triangles * 3);
        range.elementCount = triangles;
    }
}

void Canvas::setDrawable(bool on) {
    if (on && positions.count > 0) {
        flags |= kFlagDrawable;
    } else {
        flags &= ~uint32_t(kFlagDrawable);
    }
}

void Canvas::clear() {
    positions.clear();
    colors.clear();
    RenderRecord* record = primaryRecord;
    record->drawRange->initArrays(kPrimitiveTriangles, 0);
    record->material.setVertexAlphaEnabled(false);
    record->material.setVertexColorsEnabled(false);
    tint = kNoTint;
    ignoreTint = 0;
    setDrawable(positions.count > 0);
}

uint32_t Canvas::colorWord() const {
    const uint32_t r = color[2], g = color[1], b = color[0];
    const uint32_t a = alphaByte;
    uint32_t red = r, green = g, blue = b, outAlpha = a;
    if (!ignoreTint) {
        const uint32_t tR = tint >> 24, tG = (tint >> 16) & 0xFFu, tB = (tint >> 8) & 0xFFu, tA = tint & 0xFFu;
        outAlpha = (tA * a) >> 8;
        if (r == 255 && g == 255 && b == 255) {
            // White takes the tint as it is, not scaled by 255/256.
            red = tR;
            green = tG;
            blue = tB;
        } else {
            red = (r * tR) >> 8;
            green = (g * tG) >> 8;
            blue = (b * tB) >> 8;
        }
    }
    return red << 24 | green << 16 | blue << 8 | outAlpha;
}

void Canvas::updateBounds() {
    if (boundsChangeCount == positions.changeCount) return;
    boundsChangeCount = positions.changeCount;
    if (positions.count <= 0 || !positions.data) {
        boundsCenter[0] = boundsCenter[1] = boundsCenter[2] = 0.0f;
        boundsRadius = 0.0f;
        return;
    }
    float low[3] = {1e11f, 1e11f, 1e11f};
    float high[3] = {-1e11f, -1e11f, -1e11f};
    const auto* p = reinterpret_cast<const float*>(positions.data);
    for (int32_t i = 0; i < positions.count; ++i, p += 3) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        boundsCenter[axis] = (low[axis] + high[axis]) * 0.5f;
        const float half = high[axis] - boundsCenter[axis];
        squared += half * half;
    }
    boundsRadius = std::sqrt(squared);
}

bool Canvas::isCulled() {
    updateBounds();
    const Camera* camera = layer ? layer->camera : nullptr;
    if (!camera) return false;
    return camera->isSphereOutside(worldMatrix(), boundsCenter[0], boundsCenter[1], boundsCenter[2],
                                   boundsRadius * cumulativeScale, farDistance);
}

bool Canvas::prepareRenderRecord(RenderRecord* record) {
    record->material.setColor(colorWord());
    return true;
}

void Canvas::submitRenderRecord(RenderRecord* record) {
    record->vertexCount = positions.count;
    if (record->material.queueWord & kQueueBlended) {
        setDepthSortPoint(0.0f, 0.0f, 0.0f, 1.0f);
        record->sortDepth = sortDepth;
    }
    record->submit(drawOrder, layer);
}

}  // namespace keld
