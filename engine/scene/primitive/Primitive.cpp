// Primitive construction, mesh editing and the derived data (texture
// coordinates, bounds, bounding sphere, face normals, adjacency). Drawing and
// ray queries are in PrimitiveRender.cpp.

#include "engine/scene/primitive/Primitive.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/core/math/Intersection.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"

namespace keld {

namespace {

constexpr uint8_t kTypeByte = 0;   // GL_BYTE - 0x1400
constexpr uint8_t kTypeFloat = 6;  // GL_FLOAT - 0x1400
constexpr uint8_t kSemanticPosition = 0;
constexpr uint8_t kSemanticNormal = 1;
constexpr uint8_t kSemanticTangent = 2;
constexpr uint8_t kSemanticBinormal = 3;
constexpr uint8_t kSemanticUv = 5;
// The cull-subtree bit models and primitives set.
constexpr uint8_t kCullSubtreeMesh = 0x2;

int8_t faceNormalByte(double component) { return int8_t(std::trunc((255.0 * component - 1.0) / 2.0)); }

}  // namespace

uint8_t encodeNormalByte(float component) {
    const int32_t scaled = int32_t(255.0f * component);
    return uint8_t((scaled - 1) >> 1);
}

// --- Life ---------------------------------------------------------------------------------

Primitive::Primitive() {
    className_ = "Primitive";
    cullSubtree |= kCullSubtreeMesh;
    RenderRecord* record = addRenderRecord();
    record->setGeometry(1, nullptr, nullptr, nullptr, false, 0);
    record->owner = this;
    record->material.setLightingEnabled(true);

    positions.init(kSemanticPosition, kTypeFloat, 3, 0, false);
    normals.init(kSemanticNormal, kTypeByte, 3, 0, true);
    binormals.init(kSemanticBinormal, kTypeByte, 3, 0, true);
    tangents.init(kSemanticTangent, kTypeByte, 3, 0, true);
    uvs.init(kSemanticUv, kTypeFloat, 2, 0, false);
    sourceUvs.init(kSemanticUv, kTypeFloat, 2, 0, false);
    Geometry* geometry = record->geometry.get();
    geometry->addAttributeArray(&positions);
    geometry->addAttributeArray(&normals);
    geometry->addAttributeArray(&binormals);
    geometry->addAttributeArray(&tangents);
    geometry->addAttributeArray(&uvs);

    setDepthEnabled(true, false);
    IGraphics* graphics = graphicsInstance();
    applySpecular(graphics ? graphics->globalSpecularIntensity : 1.0f);
    applyGloss(graphics ? graphics->globalGlossMultiplier : 1.0f, graphics ? graphics->globalGlossAdd : 0.0f);
}

Primitive::~Primitive() {
    if (shadowVolumeCaster) shadowVolumeCaster->unlink();
    shadowVolumeCaster.reset();
    // The extra records before the ring they draw from.
    resizeShadowRecords(0);
    shadowBindings.reset();
    releaseIndexBuffer();
    // The record's geometry outlives the arrays by a moment: it must not list them.
    if (primaryRecord && primaryRecord->geometry) {
        Geometry* geometry = primaryRecord->geometry.get();
        geometry->removeAttributeArray(&positions);
        geometry->removeAttributeArray(&normals);
        geometry->removeAttributeArray(&binormals);
        geometry->removeAttributeArray(&tangents);
        geometry->removeAttributeArray(&uvs);
    }
}

// --- Index buffer ----------------------------------------------------------------------------

KdIndexBuffer* Primitive::currentIndexBuffer() {
    // Graphics can stop without telling us (the back end frees its objects):
    // the pointer is trusted only while the registry holds it under its id.
    if (indexBuffer_ && KdIndexBuffer::find(indexBufferId_) != indexBuffer_) {
        indexBuffer_ = nullptr;
        indexBufferId_ = 0;
    }
    if (!indexBuffer_) {
        GraphicsFactory* factory = graphicsFactory();
        if (!factory) return nullptr;
        indexBuffer_ = factory->createIndexBuffer(0);
        if (!indexBuffer_) return nullptr;
        indexBufferId_ = indexBuffer_->registryId;
        indicesChanged = 1;
    }
    if (indicesChanged) {
        const uint32_t bytes = uint32_t(triangleCount) * 6u;
        const uint32_t room = std::max<uint32_t>(uint32_t(triangleCapacity) * 6u, bytes);
        if (room > 0) {
            void* block = indexBuffer_->reserveData(room, false, false);
            if (!block) return indexBuffer_;
            if (bytes) std::memcpy(block, indices.data(), bytes);
        }
        indexBuffer_->dirty = true;
        indicesChanged = 0;
    }
    return indexBuffer_;
}

void Primitive::releaseIndexBuffer() {
    KdIndexBuffer* buffer =
        indexBuffer_ && KdIndexBuffer::find(indexBufferId_) == indexBuffer_ ? indexBuffer_ : nullptr;
    indexBuffer_ = nullptr;
    indexBufferId_ = 0;
    indicesChanged = 1;
    if (!buffer) return;
    if (IGraphics* graphics = graphicsInstance()) graphics->releaseIndexBuffer(buffer);
}

// --- Mesh editing ------------------------------------------------------------------------------

void Primitive::markDrawableWhenFilled() {
    if (triangleCount > 0 && positions.count > 0) flags |= kFlagDrawable;
}

void Primitive::finishGeneratedMesh() {
    computeBounds();
    computeBoundingSphere();
    if (triangleCount > 0 && positions.count > 0) {
        flags |= kFlagDrawable;
    } else {
        flags &= ~uint32_t(kFlagDrawable);
    }
}

void Primitive::growTriangles(int32_t wanted) {
    if (wanted <= triangleCapacity) return;
    indices.reserve(size_t(wanted) * 3);
    triangleCapacity = wanted;
}

void Primitive::reserve(int32_t triangles, int32_t vertices, bool reset) {
    if (triangleCapacity < triangles) growTriangles(triangles);
    if (vertices >= 1) {
        positions.reserve(vertices);
        if (normalsEnabled) {
            normals.reserve(vertices);
            binormals.reserve(vertices);
            tangents.reserve(vertices);
        }
        if (colorsEnabled && colors) colors->reserve(vertices);
        if (uvsEnabled) sourceUvs.reserve(vertices);
    }
    if (!reset) return;
    positions.resetCount();
    if (normalsEnabled) {
        normals.resetCount();
        binormals.resetCount();
        tangents.resetCount();
    }
    if (colorsEnabled && colors) colors->resetCount();
    if (uvsEnabled) {
        sourceUvs.resetCount();
        uvsDirty = 1;
    }
    triangleCount = 0;
    indices.clear();
    indicesChanged = 1;
    boundsDirty = 1;
}

bool Primitive::addVertex(float px, float py, float pz, const float* normal, const float* binormal,
                          const float* tangent, const float* uv, const float* rgba) {
    // A 16-bit index cannot name a vertex past this.
    if (positions.count >= kMaxVertices) return false;
    boundsDirty = 1;
    positions.appendFloat3(px, py, pz);
    if (normalsEnabled) {
        if (normal) {
            normals.appendBytes3(encodeNormalByte(normal[0]), encodeNormalByte(normal[1]), encodeNormalByte(normal[2]));
        } else {
            normals.appendBytes3(0, 0, 127);
        }
        if (binormal) {
            binormals.appendBytes3(encodeNormalByte(binormal[0]), encodeNormalByte(binormal[1]),
                                   encodeNormalByte(binormal[2]));
        } else {
            binormals.appendBytes3(0, 0, 0);
        }
        if (tangent) {
            tangents.appendBytes3(encodeNormalByte(tangent[0]), encodeNormalByte(tangent[1]),
                                  encodeNormalByte(tangent[2]));
        } else {
            tangents.appendBytes3(0, 0, 0);
        }
    }
    if (colorsEnabled && colors) {
        if (rgba) {
            colors->appendBytes4(uint8_t(rgba[0]), uint8_t(rgba[1]), uint8_t(rgba[2]), uint8_t(rgba[3] * 255.0f));
        } else {
            colors->appendBytes4(255, 255, 255, 255);
        }
    }
    if (uvsEnabled) {
        uvsDirty = 1;
        sourceUvs.appendFloat2(uv ? uv[0] : 0.0f, uv ? uv[1] : 0.0f);
    }
    markDrawableWhenFilled();
    return true;
}

void Primitive::removeVertices(int32_t first, int32_t count) {
    positions.erase(first, count);
    normals.erase(first, count);
    binormals.erase(first, count);
    tangents.erase(first, count);
    sourceUvs.erase(first, count);
    uvsDirty = 1;
    if (colors) colors->erase(first, count);
    boundsDirty = 1;
    markDrawableWhenFilled();
}

void Primitive::addTriangle(int32_t a, int32_t b, int32_t c) {
    if (triangleCount >= triangleCapacity) growTriangles(triangleCount + 1);
    indices.resize(size_t(triangleCount) * 3);
    indices.push_back(uint16_t(a));
    indices.push_back(uint16_t(c));
    indices.push_back(uint16_t(b));
    ++triangleCount;
    indicesChanged = 1;
    markDrawableWhenFilled();
}

void Primitive::addQuad(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (triangleCount + 2 > triangleCapacity) growTriangles(triangleCount + 2);
    indices.resize(size_t(triangleCount) * 3);
    const uint16_t stored[6] = {uint16_t(a), uint16_t(b), uint16_t(c), uint16_t(a), uint16_t(c), uint16_t(d)};
    indices.insert(indices.end(), stored, stored + 6);
    triangleCount += 2;
    indicesChanged = 1;
    markDrawableWhenFilled();
}

void Primitive::eraseTriangles(int32_t first, int32_t count) {
    indices.erase(indices.begin() + std::ptrdiff_t(first) * 3, indices.begin() + std::ptrdiff_t(first + count) * 3);
    triangleCount -= count;
    indicesChanged = 1;
}

void Primitive::removeTriangle(int32_t i) {
    if (i < 0 || i >= triangleCount) return;
    eraseTriangles(i, 1);
}

void Primitive::removeQuad(int32_t i) {
    // A negative index would reach in front of the list.
    if (i < 0 || triangleCount < 2 || i >= triangleCount - 1) return;
    eraseTriangles(i, 2);
}

void Primitive::clear() {
    releaseIndexBuffer();
    triangleCount = 0;
    triangleCapacity = 0;
    indices.clear();
    indices.shrink_to_fit();
    positions.clear();
    normals.clear();
    binormals.clear();
    tangents.clear();
    uvs.clear();
    sourceUvs.clear();
    if (colors) colors->clear();
    faceNormals.clear();
    adjacency.clear();
    faceNormalsDirty = adjacencyDirty = 1;
    boundsDirty = 1;
}

bool Primitive::indicesWithinVertices() const {
    const size_t n = size_t(triangleCount) * 3;
    for (size_t i = 0; i < n; ++i) {
        if (indices[i] >= positions.count) return false;
    }
    return true;
}

void Primitive::markArraysChanged() {
    ++positions.changeCount;
    if (normalsEnabled) {
        ++normals.changeCount;
        ++binormals.changeCount;
        ++tangents.changeCount;
    }
    if (uvsEnabled) ++uvs.changeCount;
    if (colorsEnabled && colors) ++colors->changeCount;
}

void Primitive::setBlendMode(int32_t mode) {
    blendMode = mode;
    if (primaryRecord) primaryRecord->material.setBlendMode(mode == 1 || mode == 2 ? mode : 0);
}

// --- Derived data --------------------------------------------------------------------------------

void Primitive::applyUvTransform() {
    if (uvs.count != sourceUvs.count || uvs.capacity < sourceUvs.count) uvs.allocate(sourceUvs.count);
    const auto* in = reinterpret_cast<const float*>(sourceUvs.data);
    auto* out = reinterpret_cast<float*>(uvs.data);
    if (in && out) {
        for (int32_t i = 0; i < sourceUvs.count; ++i) {
            out[2 * i] = in[2 * i] * uvScale.u + uvOffset.u;
            out[2 * i + 1] = in[2 * i + 1] * uvScale.v + uvOffset.v;
        }
    }
    ++uvs.changeCount;
    uvsDirty = 0;
}

void Primitive::computeBounds() {
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    const float* p = positionData();
    for (int32_t i = 0; p && i < positions.count; ++i, p += 3) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    if (positions.count <= 0) {
        // Nothing to bound: a point at the origin rather than an inverted box.
        for (int axis = 0; axis < 3; ++axis) low[axis] = high[axis] = 0.0f;
    }
    for (int axis = 0; axis < 3; ++axis) {
        boundsMin[axis] = low[axis];
        boundsMax[axis] = high[axis];
    }
    width = high[0] - low[0];
    height = high[1] - low[1];
    depthSize = high[2] - low[2];
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

void Primitive::computeBoundingSphere() {
    for (int axis = 0; axis < 3; ++axis) boundingCenter[axis] = (boundsMin[axis] + boundsMax[axis]) * 0.5f;
    float largest = 0.001f;
    const float* p = positionData();
    for (int32_t i = 0; p && i < positions.count; ++i, p += 3) {
        const float dx = p[0] - boundingCenter[0], dy = p[1] - boundingCenter[1], dz = p[2] - boundingCenter[2];
        largest = std::max(largest, dx * dx + dy * dy + dz * dz);
    }
    boundingRadius = std::sqrt(largest);
}

void Primitive::refreshBounds() {
    if (!boundsDirty) return;
    boundsDirty = 0;
    computeBounds();
    computeBoundingSphere();
}

void Primitive::updateFaceNormals() {
    if (!faceNormalsDirty) return;
    faceNormalsDirty = 0;
    faceNormals.assign(size_t(triangleCount) * 3, 0);
    const float* p = positionData();
    if (!p) return;
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint16_t* tri = &indices[size_t(t) * 3];
        // Indices past the vertices (the caller's to avoid) give no normal.
        if (tri[0] >= positions.count || tri[1] >= positions.count || tri[2] >= positions.count) continue;
        const float* p0 = p + tri[0] * 3;
        const float* p1 = p + tri[1] * 3;
        const float* p2 = p + tri[2] * 3;
        const double e1[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
        const double e2[3] = {double(p2[0]) - p0[0], double(p2[1]) - p0[1], double(p2[2]) - p0[2]};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length == 0.0) length = 1.0;
        for (int k = 0; k < 3; ++k) faceNormals[size_t(t) * 3 + size_t(k)] = faceNormalByte(n[k] / length);
    }
}

void Primitive::updateAdjacency() {
    if (!adjacencyDirty) return;
    adjacencyDirty = 0;
    adjacency.assign(size_t(triangleCount) * 3, -1);
    if (triangleCount > 0) buildTriangleAdjacency(indices.data(), triangleCount, adjacency.data());
}

}  // namespace keld
