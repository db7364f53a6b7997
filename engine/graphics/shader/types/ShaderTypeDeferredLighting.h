#pragma once
// The shader type of materials drawn into the deferred-lighting geometry
// buffer (type index 1, built-in shader 1 "DL_FirstPass"): the mega rules,
// its own rebuild order with DOING_DEFERRED_GBUFFER, and no per-drawable
// lights (the deferred pass lights the whole buffer).

#include "engine/graphics/shader/types/ShaderTypeMega.h"

namespace keld {

class ShaderTypeDeferredLighting : public ShaderTypeMega {
public:
    ShaderTypeDeferredLighting() : ShaderTypeMega(1) {}

    void rebuildKey(MaterialState& m) override;
    void clearLights(MaterialState&) override {}
    void applyLights(MaterialState&) override {}
};

}  // namespace keld
