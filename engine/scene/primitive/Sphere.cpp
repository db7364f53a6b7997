#include "engine/scene/primitive/Sphere.h"

#include <algorithm>
#include <cmath>

#include "engine/core/os/Log.h"

namespace keld {

namespace {

constexpr float kSpherePi = 3.1415927f;
constexpr float kMinRadius = 0.01f;

}  // namespace

Sphere::Sphere(int32_t segmentsIn, int32_t ringsIn, float radiusIn) {
    className_ = "Sphere";
    radius = builtRadius = radiusIn;
    segments = builtSegments = segmentsIn;
    rings = builtRings = ringsIn;
    buildMesh();
}

void Sphere::generatedCounts(int32_t wantedSegments, int32_t wantedRings, int32_t& segmentsOut, int32_t& ringsOut) {
    // Fewer than 3 segments or 2 rings would name vertices that are not there.
    int32_t s = std::max(wantedSegments, 3);
    int32_t r = std::max(wantedRings, 2);
    // (r - 1)(s + 1) + 2 vertices must fit 16-bit indices.
    s = std::min(s, kMaxVertices - 3);
    const int32_t maxRings = (kMaxVertices - 2) / (s + 1) + 1;
    r = std::min(r, maxRings);
    segmentsOut = s;
    ringsOut = r;
}

void Sphere::buildMesh() {
    ++generations_;
    int32_t s = 0, r = 0;
    generatedCounts(segments, rings, s, r);
    if (s < std::max(segments, 3) || r < std::max(rings, 2)) {
        logMessage("Sphere: %d x %d is past %d vertices; generated as %d x %d", segments, rings, kMaxVertices, s, r);
    }
    markArraysChanged();
    reserve(2 * s + 2 * s * std::max(0, r - 2), std::max(0, r - 1) * (s + 1) + 2, true);
    const float fs = float(s), fr = float(r);
    auto ringVertex = [&](int32_t i, int32_t j) {
        const float t = float(i) / fr;
        const float cosT = std::cos(t * kSpherePi), sinT = std::sin(t * kSpherePi);
        const float a = 2.0f * float(j) / fs;
        const float sinA = std::sin(a * kSpherePi), cosA = std::cos(a * kSpherePi);
        // The unit direction is the normal (the position over the radius,
        // without dividing by a radius that may be 0).
        const float n[3] = {sinT * sinA, -cosT, sinT * cosA};
        const float y = -radius * cosT, rho = radius * sinT;
        const float uv[2] = {float(j) / fs, t};
        addVertex(rho * sinA, y, rho * cosA, n, nullptr, nullptr, uv);
    };
    ringVertex(0, 0);
    for (int32_t i = 1; i < r; ++i) {
        for (int32_t j = 0; j <= s; ++j) ringVertex(i, j);
    }
    ringVertex(r, 0);
    for (int32_t k = 1; k <= s; ++k) addTriangle(0, k, k + 1);
    for (int32_t b = 0; b + 3 <= r; ++b) {
        const int32_t base = b * (s + 1);
        for (int32_t j = 0; j < s; ++j) addQuad(base + j + 1, base + j + 2, base + s + j + 3, base + s + j + 2);
    }
    const int32_t v = positions.count;
    for (int32_t j = 0; j < s; ++j) addTriangle(v - s + j - 1, v - s + j - 2, v - 1);
    finishGeneratedMesh();
    adjacencyDirty = faceNormalsDirty = 1;
}

void Sphere::updateMesh() {
    if (locked) return;
    if (segments != builtSegments || rings != builtRings) {
        int32_t s = 0, r = 0;
        generatedCounts(segments, rings, s, r);
        segments = builtSegments = s;
        rings = builtRings = r;
        if (radius <= 0.0f) radius = kMinRadius;
        builtRadius = radius;
        buildMesh();
        return;
    }
    if (radius == builtRadius) return;
    if (radius <= 0.0f) radius = kMinRadius;
    if (builtRadius == 0.0f) {
        // Nothing to scale from: a point cannot grow into a sphere.
        builtRadius = radius;
        buildMesh();
        return;
    }
    const float factor = radius / builtRadius;
    auto* p = reinterpret_cast<float*>(positions.data);
    const int32_t n = positions.count * 3;
    for (int32_t i = 0; p && i < n; ++i) p[i] *= factor;
    boundsDirty = 1;
    ++positions.changeCount;
    builtRadius = radius;
}

void Sphere::computeBounds() {
    for (int axis = 0; axis < 3; ++axis) {
        boundsMin[axis] = -radius;
        boundsMax[axis] = radius;
    }
    width = height = depthSize = 2.0f * radius;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

void Sphere::computeBoundingSphere() {
    boundingCenter[0] = boundingCenter[1] = boundingCenter[2] = 0.0f;
    boundingRadius = radius;
}

}  // namespace keld
