#pragma once
// Builds stencil shadow volumes from caster meshes into fixed output maps:
// vertices of four floats (w 1 for a caster vertex, 0 for a point at
// infinity) and 16-bit triangle-list indices.
//
// A triangle takes part when it faces away from the light (its normal points
// along the light's travel); its vertices are emitted once, and each of its
// edges whose neighbour is missing or does not take part is a silhouette edge
// and gets the volume's side: two triangles to the edge's ends extruded to
// infinity for a positional light, one triangle to the single point at
// infinity for a directional light. The volume is closed: a near cap of the
// taking-part triangles turned toward the light and, for a positional light,
// a far cap of them at infinity (a directional volume closes in its point).
// Every face is counter-clockwise seen from outside the volume, so counting
// depth-failing back faces up and front faces down leaves a point's count
// at the number of volumes holding it (depth-fail counting).
//
// Mesh data comes from model files: indices past the vertex count skip their
// triangle and adjacency entries past the triangle count are missing
// neighbours. A caster whose volume does not fit whole under the limits is
// left out; nothing is ever written past the maps.

#include <cstdint>
#include <vector>

namespace keld {

// One caster mesh as the builder reads it.
struct ShadowVolumeMesh {
    // x, y, z at the start of every `positionStride` floats.
    const float* positions = nullptr;
    int32_t positionStride = 3;
    int32_t vertexCount = 0;
    // Three per triangle.
    const uint16_t* indices = nullptr;
    int32_t triangleCount = 0;
    // Three neighbours per triangle (edge i runs from corner i to corner
    // i + 1); negative for an open edge. Null: every edge is open.
    const int32_t* adjacency = nullptr;
    // Column-major local-to-world matrix; null is the identity.
    const float* worldMatrix = nullptr;
};

// The light in world space: kind 0 is directional (`vector` is the direction
// its light travels), other kinds are positional (`vector` is the position).
struct ShadowVolumeLight {
    int32_t kind = 0;
    float vector[3] = {0.0f, 0.0f, -1.0f};
    bool directional() const { return kind == 0; }
};

struct ShadowVolumeLimits {
    static constexpr int32_t kMaxTriangles = 100000;
    static constexpr int32_t kMaxVertices = 65535;
    static constexpr uint32_t kIndexMapBytes = 600000;
    static constexpr uint32_t kVertexMapBytes = 1048560;
    static constexpr uint32_t kVertexBytes = 16;
    static constexpr uint32_t kTriangleBytes = 6;
};

class ShadowVolumeBuilder {
public:
    // Starts a build into the maps (bytes each); either may be null or short,
    // which shrinks what fits.
    void begin(void* vertexMap, uint32_t vertexMapBytes, void* indexMap, uint32_t indexMapBytes);
    // Adds one caster's volume. False when the caster was left out because
    // its volume did not fit (the build keeps what it had).
    bool addCaster(const ShadowVolumeMesh& mesh, const ShadowVolumeLight& light);
    // Casters left out in this build (the caller logs once per build).
    int32_t droppedCasters() const { return dropped_; }
    int32_t triangleCount() const { return triangles_; }
    int32_t vertexCount() const { return vertices_; }
    // Silhouette edges extruded in this build.
    int32_t sideEdgeCount() const { return sideEdges_; }

private:
    bool fits(int32_t vertices, int32_t triangles) const;

    float* vertexOut_ = nullptr;
    uint16_t* indexOut_ = nullptr;
    int32_t vertexRoom_ = 0;
    int32_t triangleRoom_ = 0;
    int32_t vertices_ = 0;
    int32_t triangles_ = 0;
    int32_t sideEdges_ = 0;
    int32_t dropped_ = 0;
    // Scratch kept between builds: per-vertex output index (-1 not yet
    // emitted) and world position, per-triangle light-facing stamp and
    // whether its corners are valid.
    std::vector<int32_t> outputIndex_;
    std::vector<float> world_;
    std::vector<uint32_t> stamp_;
    uint32_t currentStamp_ = 0;
};

}  // namespace keld
