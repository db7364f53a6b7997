#pragma once
// The GL pipeline adds nothing to the base: the renderables read its
// attribute table, so there is nothing to build.

#include "engine/graphics/objects/KdShaderPipeline.h"

namespace keld {

class KdShaderPipeline_Gl final : public KdShaderPipeline {
public:
    void build() override {}
};

}  // namespace keld
