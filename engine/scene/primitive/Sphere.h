#pragma once
// A UV sphere centred on the local origin: a pole vertex at each end and
// rings of segments + 1 vertices between them (the last repeats the first
// with u = 1). A radius change scales the vertices; a count change
// regenerates the mesh.

#include <cstdint>

#include "engine/scene/primitive/Primitive.h"

namespace keld {

class Sphere : public Primitive {
public:
    // The counts are kept as given; the mesh is generated with at least 3
    // segments and 2 rings, and within the vertex limit.
    Sphere(int32_t segments, int32_t rings, float radius);

    void buildMesh() override;
    void updateMesh() override;
    void computeBounds() override;
    void computeBoundingSphere() override;

    // The counts a mesh of these wanted counts is generated with: at least 3
    // and 2, and at most kMaxVertices vertices (segments kept first).
    static void generatedCounts(int32_t segments, int32_t rings, int32_t& segmentsOut, int32_t& ringsOut);

    float builtRadius = 0.0f;
    int32_t builtSegments = 0, builtRings = 0;
    // While set, updateMesh does nothing.
    uint8_t locked = 0;
    float radius = 1.0f;
    int32_t segments = 0, rings = 0;

private:
    // Mesh generations (counted for tests and benchmarks).
    int32_t generations_ = 0;

public:
    int32_t generationCount() const { return generations_; }
};

}  // namespace keld
