#pragma once
// Welding of a mesh's quantised positions for its shadow geometry: vertices
// with equal (x, y, z) become one, numbered in order of first occurrence.
// The hash-map weld is what meshes use; the linear search gives the same
// result and stays as the reference.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keld {

struct WeldedVertices {
    // Per source vertex: its welded vertex.
    std::vector<uint32_t> weldedOf;
    // Per welded vertex: the first source vertex that made it.
    std::vector<int32_t> firstSource;
};

// `positions` holds 3 x int16 per vertex.
void weldPositions(const int16_t* positions, int32_t vertexCount, WeldedVertices& out);
void weldPositionsLinear(const int16_t* positions, int32_t vertexCount, WeldedVertices& out);

}  // namespace keld
