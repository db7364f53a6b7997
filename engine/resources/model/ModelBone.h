#pragma once
// One bone of a model's skeleton. Matrices are 4 x 4, column-major.

#include <cstdint>
#include <string>

namespace keld {

struct ModelBone {
    int32_t index = 0;
    // -1 for a root.
    int32_t parent = -1;
    int32_t depth = 0;
    std::string name;
    std::string parentName;
    // Bind translation and Euler rotation (degrees) relative to the parent.
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float inverseBind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The bind pose in model space.
    float bindTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t skinUseCount = 0;
    int32_t childCount = 0;
};

}  // namespace keld
