#pragma once
// A tube with optional flat caps at the top and the bottom.

#include <cstdint>

#include "engine/scene/primitive/Tube.h"

namespace keld {

class Cylinder : public Tube {
public:
    // 4 x segments + 4 vertices must fit 16-bit indices.
    static constexpr int32_t kMaxCylinderSegments = (kMaxVertices - 4) / 4;

    Cylinder(int32_t segments, bool capTop, bool capBottom, float topRadius, float bottomRadius, float height,
             float vTopInset = 0.0f, float vBottomInset = 0.0f);

    void buildMesh() override;
    // Size changes regenerate: the caps do not follow the tube's pairs.
    void updateMesh() override;

    uint8_t capTop = 1, capBottom = 1;
};

}  // namespace keld
