#pragma once
// Meshes the navigation tests share, built through the authoring library.

#include <memory>
#include <string>
#include <vector>

#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld::test {

using navtools::NavPolygon;

inline NavPolygon square(float x0, float z0, float x1, float z1, uint32_t mask = 0x1) {
    return {mask, {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}};
}

// [0,10]² mask 0x1 and [10,20]×[0,10] mask 0x2.
inline std::vector<NavPolygon> twoSquares() { return {square(0, 0, 10, 10, 0x1), square(10, 0, 20, 10, 0x2)}; }

// Three squares of 10 along x, mask 0x1.
inline std::vector<NavPolygon> corridor() { return {square(0, 0, 10, 10), square(10, 0, 20, 10), square(20, 0, 30, 10)}; }

// The options a test sets before the mesh reads its data.
struct MeshOptions {
    bool samplePortals = false;
    float sampleSpacing = 100.0f;
};

inline std::unique_ptr<NavMesh> meshOfBytes(const std::string& bytes, const MeshOptions& options = {}) {
    auto mesh = std::make_unique<NavMesh>();
    mesh->setSamplePortals(options.samplePortals, options.sampleSpacing);
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh->read(stream);
    return mesh;
}

inline std::unique_ptr<NavMesh> meshOf(const std::vector<NavPolygon>& polygons, bool header = true,
                                       const MeshOptions& options = {}) {
    return meshOfBytes(navtools::writeNavMeshBytes(polygons, header, 1), options);
}

}  // namespace keld::test
