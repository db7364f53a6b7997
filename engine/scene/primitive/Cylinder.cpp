#include "engine/scene/primitive/Cylinder.h"

namespace keld {

Cylinder::Cylinder(int32_t segmentsIn, bool top, bool bottom, float topRadiusIn, float bottomRadiusIn, float h,
                   float vTopInsetIn, float vBottomInsetIn)
    : Tube(segmentsIn, true, topRadiusIn, bottomRadiusIn, h, 1.0f, 1.0f, vTopInsetIn, vBottomInsetIn) {
    className_ = "Cylinder";
    segments = clampSegments(segmentsIn, kMaxCylinderSegments);
    capTop = top ? 1 : 0;
    capBottom = bottom ? 1 : 0;
    buildMesh();
}

void Cylinder::buildMesh() {
    markArraysChanged();
    const int32_t s = segments;
    reserve(4 * s, 4 * s + 4, true);
    generateTube(true);
    const auto* p = reinterpret_cast<const float*>(positions.data);
    // The rims take the x and z of the tube's top and bottom vertices of
    // the first `s` pairs (a full turn always has them).
    const int32_t pairs = tubeVertexCount / 2;
    if (p && pairs >= s) {
        if (capTop) {
            const int32_t centre = positions.count;
            const float n[3] = {0.0f, 1.0f, 0.0f};
            const float uv[2] = {0.0f, 1.0f - vTopInset};
            addVertex(0.0f, height, 0.0f, n, nullptr, nullptr, uv);
            for (int32_t i = 0; i < s; ++i) {
                p = reinterpret_cast<const float*>(positions.data);
                addVertex(p[i * 6], height, p[i * 6 + 2], n, nullptr, nullptr, uv);
            }
            for (int32_t i = 0; i < s; ++i) addTriangle(centre, centre + 1 + (i + 1) % s, centre + 1 + i);
        }
        if (capBottom) {
            const int32_t centre = positions.count;
            const float n[3] = {0.0f, -1.0f, 0.0f};
            const float uv[2] = {0.0f, vBottomInset};
            addVertex(0.0f, 0.0f, 0.0f, n, nullptr, nullptr, uv);
            for (int32_t i = 0; i < s; ++i) {
                p = reinterpret_cast<const float*>(positions.data);
                addVertex(p[i * 6 + 3], 0.0f, p[i * 6 + 5], n, nullptr, nullptr, uv);
            }
            for (int32_t i = 0; i < s; ++i) addTriangle(centre + 1 + (i + 1) % s, centre, centre + 1 + i);
        }
    }
    finishGeneratedMesh();
}

void Cylinder::updateMesh() {
    const bool resized = topRadius != builtTopRadius || bottomRadius != builtBottomRadius || height != builtHeight;
    if (segments == builtSegments && positions.count > 0 && resized) {
        if (topRadius <= 0.0f) topRadius = 0.01f;
        if (bottomRadius <= 0.0f) bottomRadius = 0.01f;
        if (height <= 0.0f) height = 0.01f;
        buildMesh();
        return;
    }
    if (segments != builtSegments) segments = clampSegments(segments, kMaxCylinderSegments);
    Tube::updateMesh();
}

}  // namespace keld
