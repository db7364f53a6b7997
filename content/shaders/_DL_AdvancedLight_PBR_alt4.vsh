// The game's deferred lighting: the default diffuse, and an energy-keeping
// highlight (normalised Blinn-Phong with Schlick's Fresnel term, reflectance
// 0.04 head-on), brighter and tighter on glossy surfaces and at grazing
// angles.
#define DL_SURFACE_LIGHT(colour, facing, fade, lit) (LIGHT_RECEIVED((colour), (facing), (fade)) - LIGHT_DIFFUSE_SHARE((colour), (facing), (fade)) * (1.0 - (lit)))
#define DL_FRESNEL(toLightUnit, toEyeUnit) (0.04 + 0.96 * pow(1.0 - max(dot(normalize((toLightUnit) + (toEyeUnit)), (toEyeUnit)), 0.0), 5.0))
#define DL_SURFACE_HIGHLIGHT(normal, toLightUnit, toEyeUnit, gloss) (LIGHT_SPECULAR((normal), (toLightUnit), (toEyeUnit), LIGHT_SPECULAR_POWER(gloss)) * (LIGHT_SPECULAR_POWER(gloss) + 8.0) * 0.0397887 * DL_FRESNEL((toLightUnit), (toEyeUnit)) * max(dot((normal), (toLightUnit)), 0.0))
