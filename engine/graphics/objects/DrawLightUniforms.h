#pragma once
// The forward lights of a draw as the shaders read them, one entry per light
// of the program's key:
//   lightColors[i] (vec4): the light's colour times its ambient plus diffuse
//     term in rgb, and the ambient share of that sum in a, so that a surface
//     receives rgb * mix(max(N.L, 0), 1, a);
//   lightParams[i] (mat4), column by column: the light's vector (direction
//     the light travels, w 0; or position, w 1), then (attenuation scale,
//     attenuation offset, cut-off, 0), the spot values and the fade axis.
// Everything is in the space of the drawable's vertices. Entries past the
// draw's lights are zero and light nothing.

#include "engine/graphics/renderer/DrawValues.h"

namespace keld {

struct DrawLightUniforms {
    // The most lights a program key can name (its four-bit light count).
    static constexpr int kMaxLights = 15;
    float colors[kMaxLights][4];
    float params[kMaxLights][16];
};

// The light's attenuation in a space `scale` times smaller than the world
// (the drawable's uniform scale; 1 for world-space vertices).
void fillDrawLightAttenuation(DrawLight& light, float scale);

// The drawable's uniform scale from its column-major world matrix (the
// length of its x axis), 1 when there is none or it is degenerate.
float drawableScale(const float* worldMatrix);

// Fills the first `count` entries (at most kMaxLights) from the draw's
// lights, completing each light's attenuation first.
void computeDrawLightUniforms(DrawValues& values, float scale, int count, DrawLightUniforms& out);

}  // namespace keld
