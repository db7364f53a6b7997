#pragma once
// A ring of quads between a top circle at the display height and a bottom
// circle at 0, optionally only an arc of it. Vertices come in pairs (top,
// bottom) per angle, plus a closing pair. Radius and height changes move the
// pairs; a segment change regenerates the mesh.

#include <cstdint>

#include "engine/scene/primitive/Primitive.h"

namespace keld {

class Tube : public Primitive {
public:
    // arcDegrees of a full turn.
    static constexpr float kFullTurn = 999999.0f;
    // 2 x segments + 2 vertices must fit 16-bit indices.
    static constexpr int32_t kMaxTubeSegments = (kMaxVertices - 2) / 2;

    // With `deferred` nothing is generated until the first updateMesh.
    Tube(int32_t segments, bool deferred, float topRadius, float bottomRadius, float height, float uRepeat = 1.0f,
         float vScale = 1.0f, float vTopInset = 0.0f, float vBottomInset = 0.0f);

    void buildMesh() override;
    void updateMesh() override;
    void computeBounds() override;
    void computeBoundingSphere() override;

    // The display height is the tube's height.
    void setHeight(float newHeight);

    float builtTopRadius = 0.0f, builtBottomRadius = 0.0f, builtHeight = 0.0f;
    // -1 forces a rebuild.
    int32_t builtSegments = -1;
    float uRepeat = 1.0f;
    float vScale = 1.0f;
    float topRadius = 1.0f, bottomRadius = 1.0f;
    int32_t segments = 3;
    float arcDegrees = kFullTurn;
    float vTopInset = 0.0f, vBottomInset = 0.0f;

protected:
    // The pairs and the closing pair; with keepContent no reservation is
    // made (the caller made one for more). Sets the built values.
    void generateTube(bool keepContent);
    // Segments held within [3, limit], logged when above it.
    int32_t clampSegments(int32_t wanted, int32_t limit) const;
    // Vertices of the pairs (the caps of a cylinder follow them).
    int32_t tubeVertexCount = 0;
};

}  // namespace keld
