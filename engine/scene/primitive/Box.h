#pragma once
// A box mesh from (0, 0, 0) to (width, height, depth) (one corner at the
// local origin, not centred): six faces of four vertices each, with three
// ways of laying the texture on them. Size changes move the vertices on the
// far faces; the mesh is never regenerated.

#include <cstdint>
#include <string>

#include "engine/scene/primitive/Primitive.h"

namespace keld {

class Box : public Primitive {
public:
    // Texture layouts: the high-y face on the left half and every other face
    // on the right half; repeats along x, y and z; quarters of the texture.
    enum UvMode : uint8_t { kUvSplit = 0, kUvTiled = 1, kUvQuarters = 2 };

    Box(const std::string& textureName, uint8_t uvMode, bool inverted, float width, float height, float depth,
        float uvScaleX = 1.0f, float uvScaleY = 1.0f, float uvScaleZ = 1.0f);

    // The display object's width, height and depthSize are the box's sizes.
    void setSize(float newWidth, float newHeight, float newDepth);

    void buildMesh() override;
    void updateMesh() override;
    void computeBounds() override;
    void computeBoundingSphere() override;

    float builtWidth = 0.0f, builtHeight = 0.0f, builtDepth = 0.0f;
    uint8_t uvMode = kUvSplit;
    float uvScaleX = 1.0f, uvScaleY = 1.0f, uvScaleZ = 1.0f;
    // Every face normal negated.
    uint8_t inverted = 0;

private:
    // Moves every vertex above 0 on the axis to the new size.
    void moveFarFace(int axis, float size);
};

}  // namespace keld
