// Primitive drawing (culling, preparation, submission, direct draws),
// texture hooks and ray queries.

#include <cmath>

#include "engine/core/math/Intersection.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/primitive/Primitive.h"

namespace keld {

namespace {

Vector3 transformPoint(const float* m, float x, float y, float z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

bool textureLoaded(const DisplayObject& o) { return o.texture && o.textureAlive.get() && o.texture->isReady(); }

}  // namespace

// --- Drawing ------------------------------------------------------------------------------------

void Primitive::updateDrawRange() {
    if (!primaryRecord || !(flags & kFlagDrawable)) return;
    if (uvsDirty) applyUvTransform();
    DrawRange& range = *primaryRecord->drawRange.get();
    if (KdIndexBuffer* buffer = currentIndexBuffer()) {
        range.initTriangles(buffer, 0, uint32_t(triangleCount));
    } else {
        // Without an index buffer nothing is drawn (never the vertices in order).
        range.initArrays(kPrimitiveTriangles, 0);
    }
    primaryRecord->vertexCount = positions.count;
}

bool Primitive::isCulled() {
    refreshBounds();
    const Camera* camera = layer ? layer->camera : nullptr;
    if (!camera) return false;
    return camera->isSphereOutside(worldMatrix(), boundingCenter[0], boundingCenter[1], boundingCenter[2],
                                   boundingRadius * cumulativeScale, farDistance);
}

bool Primitive::prepareRenderRecord(RenderRecord* record) {
    refreshBounds();
    if (!primaryRecord) return true;
    MaterialState& m = primaryRecord->material;
    m.setColor(uint32_t(color[2]) << 24 | uint32_t(color[1]) << 16 | uint32_t(color[0]) << 8 | alphaByte);
    if (m.has(kMatLighting) && layer && record) {
        const Vector3 centre = transformPoint(worldMatrix(), boundingCenter[0], boundingCenter[1], boundingCenter[2]);
        const float point[3] = {centre.x, centre.y, centre.z};
        const bool shiny = m.has(kMatSpecular) || m.has(kMatReflectionMap);
        selectLights(layer->selectableLights(), point, shiny, true, record, boundingRadius * cumulativeScale);
    }
    return true;
}

void Primitive::render() {
    if (!(flags & kFlagIn3DLayer) && notifiesLayerQueue && layer) layer->markOrderedQueueChanged();
    lastRenderFrame = renderFrameNumber();
    prepareRenderRecord(primaryRecord);
    submitRenderRecord(primaryRecord);
    submitShadowMapCaster();
    submitShadowVolumeRecords();
}

void Primitive::submitRenderRecord(RenderRecord* record) {
    updateMesh();
    if (!(flags & kFlagDrawable) || !record || !primaryRecord) return;
    updateDrawRange();
    if (primaryRecord->drawRange->count == 0) return;
    if (record->material.queueWord & kQueueBlended) {
        setDepthSortPoint(boundingCenter[0], boundingCenter[1], boundingCenter[2], 1.0f);
        record->sortDepth = sortDepth;
    }
    record->submit(drawOrder, layer);
}

void Primitive::drawDirect(const ShaderStateKey& target) {
    updateMesh();
    updateDrawRange();
    DisplayObject::drawDirect(target);
}

void Primitive::destroyRenderRecords() {
    DisplayObject::destroyRenderRecords();
    for (RenderRecord* record : shadowRecords) {
        if (record) record->releaseGpuObjects();
    }
    if (shadowBindings) shadowBindings->releaseSlots();
    // The CPU copy stays and is uploaded again at the next draw.
    if (indexBuffer_ && KdIndexBuffer::find(indexBufferId_) == indexBuffer_) indexBuffer_->release();
}

void Primitive::updateLighting() {
    DisplayObject::updateLighting();
    updateFog();
    updateShadowSettings();
    IGraphics* graphics = graphicsInstance();
    applySpecular(graphics ? graphics->globalSpecularIntensity : 1.0f);
}

// --- Textures -------------------------------------------------------------------------------------

void Primitive::setTexture(const std::string& name, float requestedW, float requestedH) {
    DisplayObject::setTexture(name, requestedW, requestedH);
    uvsDirty = 1;
}

void Primitive::setTextureRegion(float x, float y, float regionWidth, float regionHeight) {
    DisplayObject::setTextureRegion(x, y, regionWidth, regionHeight);
    uvsDirty = 1;
}

void Primitive::updateTextureDimensions() {
    DisplayObject::updateTextureDimensions();
    if (!textureLoaded(*this) || !primaryRecord) return;
    primaryRecord->material.setTexture(MaterialState::kSlotDiffuse, texture->texture());
    primaryRecord->material.setTextureEnabled(true);
    uvsDirty = 1;
}

void Primitive::onTextureReleased() {
    if (primaryRecord) primaryRecord->material.setTexture(MaterialState::kSlotDiffuse, nullptr);
}

// --- Ray queries -----------------------------------------------------------------------------------

float Primitive::intersectRayWithMode(const Vector3& start, const Vector3& direction, Vector3* hitOut, uint32_t mode,
                                      bool recursive) {
    const Vector3 localStart = globalToLocal(true, 0, start.x, start.y, start.z);
    Vector3 d = globalToLocalPoint(direction.x, direction.y, direction.z);
    float length = std::sqrt(d.lengthSquared());
    if (!(length > 0.0f)) length = 1.0f;
    d = d * (1.0f / length);
    const float o[3] = {localStart.x, localStart.y, localStart.z};
    const float dir[3] = {d.x, d.y, d.z};

    float result = -1.0f;
    Vector3 hit;
    float t = -1.0f;
    if (mode & kRayTriangles) {
        float local[3];
        const float* p = positionData();
        // Indices are stored as given; one past the vertices would read past the positions.
        if (p && triangleCount > 0 && indicesWithinVertices()) {
            t = rayIntersectTriangles(0, triangleCount * 3, indices.data(), p, hitOut ? local : nullptr, nullptr, o,
                                      dir);
        }
        if (!hitOut) result = t;
    } else {
        float distance = -1.0f;
        float local[3];
        const bool met = rayIntersectsBox(hitOut ? &distance : nullptr, hitOut ? local : nullptr, boundsMin[0],
                                          boundsMin[1], boundsMin[2], boundsMax[0], boundsMax[1], boundsMax[2], o[0],
                                          o[1], o[2], dir[0], dir[1], dir[2]);
        if (!hitOut) result = met ? 1.0f : -1.0f;
        t = met ? distance : -1.0f;
    }
    if (hitOut && t > 0.0001f) {
        const Vector3 local{o[0] + dir[0] * t, o[1] + dir[1] * t, o[2] + dir[2] * t};
        hit = localToScreen(local.x, local.y, local.z, false);
        const float squared = (hit - start).lengthSquared();
        result = squared <= 0.0001f ? 0.0001f : std::sqrt(squared);
        *hitOut = hit;
    }
    if (!recursive) return result;
    if (!hitOut) {
        if (result > 0.0f) return result;
        return DisplayObject::intersectRay(start, direction, nullptr, true);
    }
    Vector3 childHit;
    const float child = DisplayObject::intersectRay(start, direction, &childHit, true);
    if (child > 0.0f && (result <= 0.0f || child < result)) {
        result = child;
        *hitOut = childHit;
    }
    return result;
}

float Primitive::intersectRay(const Vector3& start, const Vector3& direction, Vector3* hitOut, bool recursive) {
    return intersectRayWithMode(start, direction, hitOut, 0, recursive);
}

bool Primitive::hitTestPoint(const InputEvent* event, bool recursive, float px, float py) {
    if (!layer) return false;
    ScreenRay ray;
    if (!getScreenRay(event, px, py, ray)) return false;
    return intersectRayWithMode(ray.start, ray.direction, nullptr, 0, recursive) > 0.0f;
}

float Primitive::rayHitDistance(ScreenRay& ray, const InputEvent* event, bool recursive, bool firstHit, float px,
                                float py) {
    if (!layer) return -1.0f;
    if (!getScreenRay(event, px, py, ray)) return -1.0f;
    return intersectRayWithMode(ray.start, ray.direction, firstHit ? nullptr : &ray.hit, 0, recursive);
}

}  // namespace keld
