// The light equations every lit shader shares, forward (per vertex and per
// pixel) and deferred, so that both paths light a surface alike. Fragment
// code cannot call helper functions, so they are macros.
//
// A light is a colour and four columns of values (a float4x4, or four
// float4 built into one), in the space of the surface positions given:
//   colour: rgb the light's colour times its ambient plus diffuse term, a the
//     ambient share of that sum (received whatever the facing);
//   [0] the vector: the direction the light travels (w 0) or its position
//     (w 1);
//   [1] attenuation scale and offset (the factor at distance d is
//     scale * d + offset, held to 0-1; positional lights only), the cut-off
//     (a directional field's offset along its axis), and 1 for a light that
//     also lights the faces turned away from it (reverse diffuse);
//   [2] the cone (direction * k, cos(outer half angle) * k; (0, 0, 0, -100)
//     without one), or a directional field's box position;
//   [3] a directional field's fade axis (zero for other lights).

// From the surface towards the light (not normalised; length 1 for
// directional lights).
#define LIGHT_TO(lightVector, position) mix(-(lightVector).xyz, (lightVector).xyz - (position), (lightVector).w)
// Distance fade-out of positional lights.
#define LIGHT_DISTANCE_FADE(values, reach) mix(1.0, clamp((values)[1].x * (reach) + (values)[1].y, 0.0, 1.0), (values)[0].w)
// The cone of a positional light: 0 outside the outer angle, 1 inside the inner one.
#define LIGHT_SPOT_FADE(values, toLightUnit) mix(1.0, clamp(dot((values)[2].xyz, (toLightUnit)) - (values)[2].w, 0.0, 1.0), (values)[0].w)
// A directional light inside a box fades along the box's axis.
#define LIGHT_FIELD_FADE(values, position) (dot((values)[3].xyz, (values)[3].xyz) > 0.0 ? clamp(dot((position) - (values)[2].xyz, (values)[3].xyz) + (values)[1].z, 0.0, 1.0) : 1.0)
// The diffuse facing; reverse (0 or 1) lights the back faces too.
#define LIGHT_FACING(normal, toLightUnit, reverse) mix(max(dot((normal), (toLightUnit)), 0.0), abs(dot((normal), (toLightUnit))), (reverse))
// What a surface receives: the ambient share whatever its facing.
#define LIGHT_RECEIVED(colour, facing, fade) ((colour).rgb * (mix((facing), 1.0, (colour).a) * (fade)))
// The part of LIGHT_RECEIVED that a shadow takes away (the ambient share
// stays).
#define LIGHT_DIFFUSE_SHARE(colour, facing, fade) ((colour).rgb * ((facing) * (1.0 - (colour).a) * (fade)))
// Blinn-Phong highlight of exponent `power`.
#define LIGHT_SPECULAR(normal, toLightUnit, toEyeUnit, power) pow(max(dot((normal), normalize((toLightUnit) + (toEyeUnit))), 0.0), (power))
// The highlight's exponent for a glossiness of 0-1.
#define LIGHT_SPECULAR_POWER(gloss) mix(8.0, 96.0, (gloss))
// A light map value bent by the modifier (1 / x - 1, x): x 1 keeps it, lower
// values darken all but the brightest texels.
#define LIGHT_MAP_BEND(value, modifier) ((value) / ((modifier).x * (1.0 - (value)) + 1.0))
// The share of the surface's own colour left by fog at a depth, for
// fogParams (start, end, 1 / (end - start)) of linear fog, or (2 or 3 for
// squared, density, 0) of exponential fog.
#define FOG_SHARE(params, depth) ((params).z != 0.0 ? clamp(((params).y - (depth)) * (params).z, 0.0, 1.0) : ((params).x > 2.5 ? exp(-((params).y * (depth)) * ((params).y * (depth))) : exp(-(params).y * (depth))))
