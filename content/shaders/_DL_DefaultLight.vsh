// The default deferred lighting: the forward shaders' equations (Lighting),
// so a surface lit the deferred way matches its forward picture.
//   DL_SURFACE_LIGHT: what the surface receives of the light, its diffuse
//     share scaled by `lit` (1 unshadowed);
//   DL_SURFACE_HIGHLIGHT: the highlight's strength, times the light's
//     specular colour and the surface's specular share by the caller.
#define DL_SURFACE_LIGHT(colour, facing, fade, lit) (LIGHT_RECEIVED((colour), (facing), (fade)) - LIGHT_DIFFUSE_SHARE((colour), (facing), (fade)) * (1.0 - (lit)))
#define DL_SURFACE_HIGHLIGHT(normal, toLightUnit, toEyeUnit, gloss) LIGHT_SPECULAR((normal), (toLightUnit), (toEyeUnit), LIGHT_SPECULAR_POWER(gloss))
