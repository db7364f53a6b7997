#pragma once
// The forward lights of a draw as the shaders read them, taken from each
// light's uniform values in the space of the drawable's vertices
// (`DrawLight::uniforms`), one entry per light of the program's key:
//   lightColors[i] (vec4): the light's colour times its ambient plus diffuse
//     term (both carry the renderer's light intensity scale) in rgb, and the
//     ambient share of that sum in a, so that a surface receives
//     rgb * mix(max(N.L, 0), 1, a);
//   lightParams[i] (mat4), column by column: the light's vector (direction
//     the light travels, w 0; or position, w 1), then (attenuation scale,
//     attenuation offset, cut-off, 1 for a reverse-diffuse light), the spot
//     values (the box position of a directional field) and (fade axis, 0).
// Entries past the draw's lights are zero and light nothing.
//
// The pixel light uses the same values in renderer storage
// (UniformValues::pixelLightColors / pixelLightParams): colours 0 as
// lightColors and 1 the specular colour (colour times specular term), params
// 0-3 the four columns; everything else zero.
//
// vLightShadowColor (vec4): the diffuse colour of the first light slot (the
// shadow light): what a full shadow takes from a surface facing it; a is 1
// when that light casts shadows.

#include "engine/graphics/frame/DrawValues.h"

namespace keld {

struct UniformValues;

struct DrawLightUniforms {
    // The most lights a program key can name (its four-bit light count).
    static constexpr int kMaxLights = 15;
    float colors[kMaxLights][4];
    float params[kMaxLights][16];
};

// Fills the first `count` entries (at most kMaxLights) from the draw's
// lights.
void computeDrawLightUniforms(const DrawValues& values, int count, DrawLightUniforms& out);

// The pixel light arrays for a light (null: all zero).
void computePixelLightUniforms(const DrawLight* light, UniformValues& out);

// The shadow light's colour (zero without a first light).
void computeShadowLightColor(const DrawValues& values, float out[4]);

}  // namespace keld
