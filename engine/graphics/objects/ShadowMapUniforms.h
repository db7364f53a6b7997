#pragma once
// The shadow-map uniforms a draw's program reads, from the renderer's copy of
// the main light's cascades: each cascade's view-projection followed by its
// place in the atlas, so that a world position lands on atlas texture
// coordinates (x, y) and the depth the map stores (z), all before the divide
// by w.

#include <cstdint>

namespace keld {

class FrameState;

// Column-major: out = place(scale, offset) x viewProjection.
void shadowAtlasMatrix(const float viewProjection[16], const float scale[3], const float offset[3], float out[16]);

// The cascade a draw samples: the override while it is not 0, else the
// key's 3-bit cascade field (1-4 name cascades 0-3; 0, where the shader
// picks per pixel, and 5-7 read as cascade 0).
int shadowCascadeOfDraw(uint64_t keyWord0, int32_t cascadeOverride);

// shadowMapSingleFromWorldMatrix for that cascade.
void shadowSingleFromWorld(const FrameState& graphics, int cascade, float out[16]);
// shadowMapCascadedMatrices: the four cascades in turn.
void shadowCascadedMatrices(const FrameState& graphics, float out[4][16]);
// shadowMapCascadeDepths: the view distance at which each cascade ends
// (zeros without a main light).
void shadowCascadeDepths(float out[4]);

}  // namespace keld
