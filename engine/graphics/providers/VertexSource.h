#pragma once
// The geometry a drawable hands to IGraphics::appendVertices: its vertex
// count, its attribute arrays by stream id, and its positions at an animation
// time (skinned positions are computed there; key-framed ones come as two
// frames and a blend).

#include <cstdint>

namespace keld {

// Stream ids are attribute source indices: 0 position, 1 normal, 2 tangent,
// 3 binormal, 4 colour (RGBA bytes), 5 diffuse uv, and so on.
inline constexpr int kStreamPosition = 0;
inline constexpr int kStreamNormal = 1;
inline constexpr int kStreamTangent = 2;
inline constexpr int kStreamBinormal = 3;
inline constexpr int kStreamColor = 4;
inline constexpr int kStreamDiffuseUv = 5;

struct VertexArrayView {
    const uint8_t* data = nullptr;
    // Bytes from one vertex to the next, and bytes of one vertex's element.
    uint32_t stride = 0;
    uint32_t elementBytes = 0;
    // Float components (positions 2 or 3; normals 3); 0 for packed or byte
    // data, which is copied as it is (normals: four signed bytes).
    uint8_t floatComponents = 0;
};

struct PositionFrames {
    VertexArrayView first;
    // A second key frame blended in by `blend` (0 = first only), or no data.
    VertexArrayView second;
    float blend = 0.0f;
};

class VertexSource {
public:
    virtual ~VertexSource() = default;
    virtual uint32_t vertexCount() const = 0;
    // The attribute array of a stream id; false when the geometry has none.
    virtual bool findArray(int streamId, VertexArrayView& out) const = 0;
    // The positions at an animation time: skinned, key-framed or as stored.
    // False when the geometry has no positions.
    virtual bool positionsAt(float time, PositionFrames& out) = 0;
};

}  // namespace keld
