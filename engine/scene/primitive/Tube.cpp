#include "engine/scene/primitive/Tube.h"

#include <algorithm>
#include <cmath>

#include "engine/core/os/Log.h"

namespace keld {

namespace {

constexpr float kDegree = 0.01745329f;
constexpr float kTubeMinSize = 0.01f;

bool isFullTurn(float arc) { return arc >= 359.999f; }

}  // namespace

Tube::Tube(int32_t segmentsIn, bool deferred, float top, float bottom, float h, float uRepeatIn, float vScaleIn,
           float vTopInsetIn, float vBottomInsetIn) {
    className_ = "Tube";
    topRadius = builtTopRadius = std::max(top, kTubeMinSize);
    bottomRadius = builtBottomRadius = std::max(bottom, kTubeMinSize);
    height = builtHeight = std::max(h, kTubeMinSize);
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
    segments = clampSegments(segmentsIn, kMaxTubeSegments);
    uRepeat = uRepeatIn;
    vScale = vScaleIn;
    vTopInset = vTopInsetIn;
    vBottomInset = vBottomInsetIn;
    arcDegrees = kFullTurn;
    if (deferred) {
        builtSegments = -1;
    } else {
        buildMesh();
    }
}

int32_t Tube::clampSegments(int32_t wanted, int32_t limit) const {
    if (wanted > limit) {
        logMessage("%s: %d segments are past %d vertices; %d used", className_.c_str(), wanted, kMaxVertices, limit);
        return limit;
    }
    return std::max(wanted, 3);
}

void Tube::setHeight(float newHeight) {
    height = newHeight;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

void Tube::buildMesh() {
    markArraysChanged();
    generateTube(false);
    finishGeneratedMesh();
}

void Tube::generateTube(bool keepContent) {
    builtSegments = segments;
    builtTopRadius = topRadius;
    builtBottomRadius = bottomRadius;
    builtHeight = height;
    adjacencyDirty = faceNormalsDirty = 1;
    tubeVertexCount = 0;
    float arc = arcDegrees;
    if (isFullTurn(arc)) arc = kFullTurn;
    const bool full = arc == kFullTurn;
    const int32_t pairs = full ? segments : int32_t(float(segments) * arc / 360.0f + 1.0f);
    if (arc <= 0.0f || pairs < 1) {
        if (!keepContent) reserve(0, 0, true);
        return;
    }
    if (!keepContent) reserve(2 * pairs, 2 * pairs + 2, true);
    const int32_t first = positions.count;
    const float vTop = vScale - vTopInset;
    for (int32_t i = 0; i < pairs; ++i) {
        const float f = std::min(arc, 360.0f * float(i) / float(segments));
        const float c = std::cos(f * kDegree), s = std::sin(f * kDegree);
        const float n[3] = {c, 0.0f, s};
        const float u = f / 360.0f * uRepeat;
        const float uvTop[2] = {u, vTop}, uvBottom[2] = {u, vBottomInset};
        addVertex(topRadius * c, height, topRadius * s, n, nullptr, nullptr, uvTop);
        addVertex(bottomRadius * c, 0.0f, bottomRadius * s, n, nullptr, nullptr, uvBottom);
        const int32_t a = first + 2 * i;
        addQuad(a, a + 2, a + 3, a + 1);
    }
    // The closing pair: the arc's end, or angle 0 again at u = uRepeat.
    const float f = full ? 0.0f : arc;
    const float c = full ? 1.0f : std::cos(f * kDegree), s = full ? 0.0f : std::sin(f * kDegree);
    const float n[3] = {c, 0.0f, s};
    const float u = full ? uRepeat : arc / 360.0f * uRepeat;
    const float uvTop[2] = {u, vTop}, uvBottom[2] = {u, vBottomInset};
    addVertex(topRadius * c, height, topRadius * s, n, nullptr, nullptr, uvTop);
    addVertex(bottomRadius * c, 0.0f, bottomRadius * s, n, nullptr, nullptr, uvBottom);
    tubeVertexCount = positions.count - first;
}

void Tube::updateMesh() {
    if (segments != builtSegments || positions.count == 0) {
        segments = clampSegments(segments, kMaxTubeSegments);
        buildMesh();
        return;
    }
    auto* p = reinterpret_cast<float*>(positions.data);
    // Only the pairs move; anything after them (a cylinder's caps) is not a pair.
    const int32_t n = std::min(tubeVertexCount, positions.count);
    auto scaleRim = [&](int32_t parity, float factor) {
        for (int32_t i = parity; p && i < n; i += 2) {
            p[i * 3] *= factor;
            p[i * 3 + 2] *= factor;
        }
        boundsDirty = 1;
        ++positions.changeCount;
    };
    if (topRadius != builtTopRadius) {
        if (topRadius <= 0.0f) topRadius = kTubeMinSize;
        scaleRim(0, topRadius / builtTopRadius);
        builtTopRadius = topRadius;
    }
    if (bottomRadius != builtBottomRadius) {
        if (bottomRadius <= 0.0f) bottomRadius = kTubeMinSize;
        scaleRim(1, bottomRadius / builtBottomRadius);
        builtBottomRadius = bottomRadius;
    }
    if (height != builtHeight) {
        if (height <= 0.0f) {
            height = kTubeMinSize;
            if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
        }
        for (int32_t i = 0; p && i < n; i += 2) p[i * 3 + 1] = height;
        boundsDirty = 1;
        ++positions.changeCount;
        builtHeight = height;
    }
}

void Tube::computeBounds() {
    const float r = std::max(topRadius, bottomRadius);
    boundsMin[0] = -r;
    boundsMin[1] = 0.0f;
    boundsMin[2] = -r;
    boundsMax[0] = r;
    boundsMax[1] = height;
    boundsMax[2] = r;
    width = depthSize = 0.5f * r;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

void Tube::computeBoundingSphere() {
    const float r = std::max(topRadius, bottomRadius);
    const float half = height * 0.5f;
    boundingCenter[0] = 0.0f;
    boundingCenter[1] = half;
    boundingCenter[2] = 0.0f;
    boundingRadius = std::sqrt(half * half + r * r);
}

}  // namespace keld
