// The sprite's render hooks (culling, preparation, submission) and its
// queries (hit tests, ray intersection, the screen rectangle).

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/display/Layer.h"
#include "engine/display/LayerFrameStore.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/scene/Camera.h"

namespace keld {


namespace {

// Column-major matrix times (x, y, z, 1).
Vector3 transformPoint(const float* m, float x, float y, float z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Halves away from zero.
int32_t roundHalfAway(float v) { return int32_t(v < 0.0f ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f)); }

}  // namespace

// --- Culling ------------------------------------------------------------------------------------

bool Sprite::isCulled() {
    if (!layer || !layer->camera) return false;
    const bool culled = cullTest();
    // The answer holds while the camera's volume, the matrix and the size
    // stay: the layer's walk then keeps the visit (Sprite and Fill only: a
    // subclass may draw its own way).
    const std::type_info* type = &typeid(*this);
    if (maskId == 0 && (type == &typeid(Sprite) || type == &typeid(Fill))) {
        layer->frameStore().noteCameraVisit(this, culled, &Sprite::keepVisit);
    }
    return culled;
}

bool Sprite::keepVisit(DisplayObject* object, bool drawn) {
    if (!drawn) return true;
    // renderVisit's steps after the cull test passed, with the class's own
    // steps (it is Sprite or Fill).
    auto* sprite = static_cast<Sprite*>(object);
    sprite->cullFrame = renderFrameNumber();
    sprite->culledThisFrame = 0;
    sprite->noteRendered();
    if (sprite->Sprite::prepareRenderRecord(sprite->primaryRecord)) sprite->Sprite::submitRenderRecord(sprite->primaryRecord);
    return true;
}

bool Sprite::cullTest() const {
    const CameraFrustum& frustum = layer->camera->worldSpaceVolume();
    const float* m = worldMatrix();
    const Vector3 corners[4] = {transformPoint(m, 0.0f, height, 0.0f), transformPoint(m, 0.0f, 0.0f, 0.0f),
                                transformPoint(m, width, height, 0.0f), transformPoint(m, width, 0.0f, 0.0f)};
    for (int face = 0; face < 6; ++face) {
        const Vector3& point = frustum.box.corners[BoundingBox3D::referenceCorner(face)];
        const Vector3& normal = frustum.box.normals[face];
        bool allOutside = true;
        for (const Vector3& c : corners) {
            if (dot(sub(c, point), normal) < 0.0f) {
                allOutside = false;
                break;
            }
        }
        if (allOutside) return true;
    }
    // The frustum wholly on one side of the sprite's plane.
    const Vector3 origin{m[12], m[13], m[14]};
    const Vector3 facing{m[8], m[9], m[10]};
    int above = 0, below = 0;
    for (const Vector3& c : frustum.box.corners) {
        const float side = dot(sub(c, origin), facing);
        if (side > 0.0f) ++above;
        else if (side < 0.0f) ++below;
        // Corners on both sides: the plane crosses the frustum.
        if (above && below) return false;
    }
    return above == 8 || below == 8;
}

// --- Preparation and submission ------------------------------------------------------------------------

bool Sprite::prepareRenderRecord(RenderRecord* record) {
    if (!record || !primaryRecord) return false;
    // No shared index buffer yet (or any more): nothing can be drawn.
    if (!sharedIndexBuffer()) return false;
    const uint32_t word = uint32_t(color[2]) << 24 | uint32_t(color[1]) << 16 | uint32_t(color[0]) << 8 | alphaByte;
    primaryRecord->material.setColor(word);
    if (primaryRecord->material.colorOverlayMode != 0) return true;
    if (primaryRecord->material.has(kMatLighting) && layer) {
        const Vector3 centre = transformPoint(worldMatrix(), width * 0.5f, height * 0.5f, 0.0f);
        const float point[3] = {centre.x, centre.y, centre.z};
        const float radius = cumulativeScale * std::sqrt(width * width / 4.0f + height * height / 4.0f);
        const bool maps = !channelName(kChannelNormal).empty() || !channelName(kChannelSpecular).empty();
        selectLights(layer->selectableLights(), point, maps, true, record, radius);
    }
    return true;
}

void Sprite::submitRenderRecord(RenderRecord* record) {
    if (!record) return;
    updateGeometry();
    if ((flags & kFlagIn3DLayer) && (record->material.queueWord & kQueueBlended)) {
        setDepthSortPoint(width * 0.5f, height * 0.5f, 0.0f, 1.0f);
        record->sortDepth = sortDepth;
    }
    RenderQueue* queue = record->submit(drawOrder, layer);
    SpriteQuad quad;
    if (queue && RenderQueue::spriteQuadRuns() && packedQuad(*record, quad)) queue->addSpriteQuad(*record, quad);
}

bool Sprite::packedQuad(const RenderRecord& record, SpriteQuad& quad) const {
    if (&record != primaryRecord || nineSlice || vertexColors || (flags & kFlagIn3DLayer)) return false;
    if (maskId != 0 || maskOwner || hasSkeletalAnimation()) return false;
    // Subclasses may write their batch their own way: only these two are
    // known to write exactly the quad. The type's address is compared (a
    // name compare costs a string compare a sprite); a copy of the type
    // elsewhere only sends the sprite down its own writer.
    const std::type_info* type = &typeid(*this);
    if (type != &typeid(Sprite) && type != &typeid(Fill)) return false;
    if (record.customFill || record.keyframeSource || record.vertexCount != 4 ||
        record.material.has(kMatCullSideGiven))
        return false;
    const DrawRange* range = record.drawRange.get();
    if (!range || range->firstIndex != kQuadRangeOffset || range->elementCount != kQuadTriangles) return false;
    // The arrays the old writer would read: the quad updateGeometry wrote,
    // and texture coordinates that form a rectangle.
    if (!positions || positions->count != 4 || !texCoords || texCoords->count != 4) return false;
    const float* p = reinterpret_cast<const float*>(positions->data);
    const float* t = reinterpret_cast<const float*>(texCoords->data);
    if (p[0] != 0.0f || p[1] != height || p[2] != 0.0f || p[3] != 0.0f || p[4] != 0.0f || p[5] != 0.0f ||
        p[6] != width || p[7] != height || p[8] != 0.0f || p[9] != width || p[10] != 0.0f || p[11] != 0.0f)
        return false;
    if (t[0] != t[2] || t[4] != t[6] || t[1] != t[5] || t[3] != t[7]) return false;
    const float* m = const_cast<Sprite*>(this)->worldMatrix();
    for (int k = 0; k < 3; ++k) {
        quad.axisX[k] = m[k];
        quad.axisY[k] = m[4 + k];
        quad.origin[k] = m[12 + k];
    }
    quad.width = width;
    quad.height = height;
    quad.left = t[0];
    quad.top = t[1];
    quad.right = t[4];
    quad.bottom = t[3];
    quad.color = record.material.color;
    return true;
}

// --- Hit tests -------------------------------------------------------------------------------------

bool Sprite::hitTestPoint(const InputEvent* event, bool recursive, float px, float py) {
    if (!layer) return false;
    ScreenRay ray;
    if (!getScreenRay(event, px, py, ray)) return false;
    return intersectRay(ray.start, ray.direction, nullptr, recursive) > 0.0f;
}

float Sprite::rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                             float py) {
    (void)firstHit;
    if (!layer) return -1.0f;
    if (!getScreenRay(event, px, py, ray)) return -1.0f;
    return intersectRay(ray.start, ray.direction, &ray.hit, recursive);
}

float Sprite::intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive) {
    const Vector3 localStart = globalToLocal(true, 0, start.x, start.y, start.z);
    Vector3 d = globalToLocalPoint(direction.x, direction.y, direction.z);
    float length = std::sqrt(dot(d, d));
    if (!(length > 0.0f)) length = 1.0f;
    d = {d.x / length, d.y / length, d.z / length};

    // The parallelogram from the origin along (width, 0, 0) and (0, height, 0).
    float result = -1.0f;
    Vector3 hit;
    const Vector3 edge1{width, 0.0f, 0.0f}, edge2{0.0f, height, 0.0f};
    const Vector3 p = cross(d, edge2);
    const float det = dot(edge1, p);
    if (det > 0.00001f || det < -0.00001f) {
        const float inverse = 1.0f / det;
        const Vector3 t = localStart;
        const float u = dot(t, p) * inverse;
        if (u >= 0.0f && u <= 1.0f) {
            const Vector3 q = cross(t, edge1);
            const float v = dot(d, q) * inverse;
            const float distance = dot(edge2, q) * inverse;
            if (v >= 0.0f && v <= 1.0f && distance > 0.00001f) {
                if (!hitOut) {
                    result = 1.0f;
                } else {
                    const Vector3 local{localStart.x + d.x * distance, localStart.y + d.y * distance,
                                        localStart.z + d.z * distance};
                    hit = localToScreen(local.x, local.y, local.z, false);
                    const Vector3 delta = sub(hit, start);
                    const float squared = dot(delta, delta);
                    result = squared <= 0.0001f ? 0.0001f : std::sqrt(squared);
                }
            }
        }
    }
    if (result > 0.0f && hitOut) *hitOut = hit;
    if (recursive && !(result > 0.0f && !hitOut)) {
        Vector3 childHit;
        const float child = DisplayObject::intersectRay(start, direction, hitOut ? &childHit : nullptr, true);
        if (child > 0.0f && (result <= 0.0f || child < result)) {
            result = child;
            if (hitOut) *hitOut = childHit;
        }
    }
    return result;
}

// --- Screen rectangle ---------------------------------------------------------------------------------

bool Sprite::getBoundsRect(float rect[4]) {
    if (!layer || !layer->camera) return false;
    const float* vp = layer->camera->viewProjection;
    const float* w = worldMatrix();
    const ViewportRect viewport = renderViewport();
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, height}, {width, 0.0f}, {width, height}};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        const Vector3 world = transformPoint(w, corners[i][0], corners[i][1], 0.0f);
        float clip[4];
        for (int r = 0; r < 4; ++r) clip[r] = vp[r] * world.x + vp[4 + r] * world.y + vp[8 + r] * world.z + vp[12 + r];
        if (clip[3] == 0.0f) return false;
        const float nx = clip[0] / clip[3], ny = clip[1] / clip[3];
        xs[i] = float(viewport.x) + (nx * 0.5f + 0.5f) * float(viewport.width);
        ys[i] = float(viewport.y) + (ny * 0.5f + 0.5f) * float(viewport.height);
    }
    // Axis-aligned: the values fall into two pairs that agree within 0.01.
    auto pairsUp = [](const float v[4]) {
        for (int other = 1; other < 4; ++other) {
            if (std::fabs(v[0] - v[other]) > 0.01f) continue;
            int a = -1, b = -1;
            for (int i = 1; i < 4; ++i) {
                if (i == other) continue;
                if (a < 0) a = i;
                else b = i;
            }
            if (std::fabs(v[a] - v[b]) <= 0.01f) return true;
        }
        return false;
    };
    if (!pairsUp(xs) || !pairsUp(ys)) return false;
    const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    int32_t x = roundHalfAway(minX), y = roundHalfAway(minY);
    int32_t rw = roundHalfAway(maxX - minX), rh = roundHalfAway(maxY - minY);
    if (x < 0) {
        rw += x;
        x = 0;
    }
    if (y < 0) {
        rh += y;
        y = 0;
    }
    if (rw < 0 || rh < 0) {
        rect[0] = float(x);
        rect[1] = float(y);
        rect[2] = float(0xFFFF);
        rect[3] = float(std::max(rh, 0));
        return true;
    }
    // Cut to the screen, then to the object's own clip rectangle.
    const ViewportRect screen = screenViewport();
    int32_t right = std::min(x + rw, screen.width), top = std::min(y + rh, screen.height);
    if (clipRect.width != 0) {
        if (clipRect.width == 0xFFFF) {
            right = x;
            top = y;
        } else {
            x = std::max(x, int32_t(clipRect.x));
            y = std::max(y, int32_t(clipRect.y));
            right = std::min(right, int32_t(clipRect.x) + int32_t(clipRect.width));
            top = std::min(top, int32_t(clipRect.y) + int32_t(clipRect.height));
        }
    }
    rect[0] = float(x);
    rect[1] = float(y);
    if (right <= x || top <= y) {
        rect[2] = rect[3] = float(0xFFFF);
    } else {
        rect[2] = float(right - x);
        rect[3] = float(top - y);
    }
    return true;
}

}  // namespace keld
