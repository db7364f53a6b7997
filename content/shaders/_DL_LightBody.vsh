// One deferred light over the G-buffer (the light shaders include it after
// their lighting file, which gives DL_SURFACE_LIGHT and DL_SURFACE_HIGHLIGHT).
// Drawn as the screen grid (clip-space positions at the far plane; with
// DL_WITH_FULL_TRANSFORM world positions) where the depth test leaves
// surfaces. The light's record is the Light block: its vector, colour,
// strengths (ambient, diffuse, specular), cone and distance fade-out, in
// world space.
//
// The G-buffer (FL_PBR writes it): colour 0 albedo and specular share
// (integers in the packed layout), colour 1 the linear depth in bytes,
// colour 2 the world normal (times 0.5 plus 0.5) and gloss. With framebuffer
// fetch all four attachments are read in place and the light adds itself to
// colour 3 (the first light replaces it); without, colour 0 and colour 2
// are textures (slots 0 and 2) with the depth texture (slot 5), and the
// light's colour is written with alpha 1 for additive blending.
//
// The surface's position is rebuilt from its depth: the view distance d
// from the depth texture value z is P(3,2) / (2z - (1 - P(2,2))), the
// cameraDepthProjParams pair; a linear depth l from colour 1 is
// l * (far - near) + near (depthNormalizedLinearToActualParams). The point
// at that depth under the pixel goes back through the inverse of the
// camera's view-projection.

// The packed layout goes with framebuffer fetch and ambient occlusion or
// 24-bit depth (shadow-map mode).
#ifdef DL_USE_FBO_FETCH
#ifdef DL_AMBIENT_OCCLUSION_ENABLED
#define DL_PACKED_ALBEDO 1
#endif
#ifdef DL_24_BIT_DEPTH
#ifndef DL_PACKED_ALBEDO
#define DL_PACKED_ALBEDO 1
#endif
#endif
#endif
// Map depths are 0-1 across the light's view.
#define DL_SHADOW_DEPTH_BIAS 0.002
// Channels at or below this do not glow.
#define DL_BLOOM_THRESHOLD 0.7

struct VertexIn {
    float3 position;
};

struct Interpolated {
    float4 fragPosition;
    float4 screenPosition;
    float4x4 inverseViewProjection;
};

struct FragmentOut {
#ifdef DL_USE_FBO_FETCH
#ifdef DL_PACKED_ALBEDO
    uint4 gbuffer0 [[color0]];
#else
    float4 gbuffer0 [[color0]];
#endif
    float4 gbuffer1 [[color1]];
    float4 gbuffer2 [[color2]];
    float4 colorData [[color3]];
#else
    float4 colorData [[color0]];
#endif
};

Interpolated vertexFunction(VertexIn vin, Global uniGlobal) {
#ifdef DL_WITH_FULL_TRANSFORM
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix * float4(vin.position, 1.0);
#else
    interpolated.fragPosition = float4(vin.position, 1.0);
#endif
    interpolated.screenPosition = interpolated.fragPosition;
    interpolated.inverseViewProjection = MATRIX_INVERSE(uniGlobal.cameraProjectionAndTransformMatrix);
}

FragmentOut fragmentFunction(Interpolated interpolated
#ifdef DL_USE_FBO_FETCH
#ifdef DL_PACKED_ALBEDO
    , uint4 gbuffer0 [[color0]]
#else
    , float4 gbuffer0 [[color0]]
#endif
    , float4 gbuffer1 [[color1]], float4 gbuffer2 [[color2]], float4 colorData [[color3]]
#else
    , texture2d textureDiffuse, texture2d textureNormalMap, textureDepth textureDepthMap
#endif
    , Global uniGlobal, Light uniLight
#ifdef DL_SHADOW_MAP_ENABLED
#ifdef DL_SHADOW_MAP_SAMPLER_ENABLED
    // The map compares as it is read (its comparison mode is on).
    , textureShadow textureShadow
#elif defined(METAL)
    , textureDepth textureShadow
#else
    , texture2d textureShadow
#endif
#endif
#ifdef DL_VOL_SHADOWS_ENABLED
    , texture2d textureShadowMap
#endif
#ifdef DL_FOG_ENABLED
    , float4 fogColor, float3 fogParams
#endif
    ) {
    float2 screenPoint = interpolated.screenPosition.xy / interpolated.screenPosition.w;
    float2 screenUv = screenPoint * 0.5 + 0.5;
    float2 depthTerms = uniGlobal.cameraDepthProjParams.xy;
#ifdef DL_USE_FBO_FETCH
#ifdef DL_PACKED_ALBEDO
    float4 surface = float4(gbuffer0) / 255.0;
#else
    float4 surface = gbuffer0;
#endif
    float4 surfaceNormal = gbuffer2;
    float3 depthBytes = floor(gbuffer1.rgb * 255.0 + 0.5);
#ifdef DL_24_BIT_DEPTH
    float linearDepth = (depthBytes.r * 65536.0 + depthBytes.g * 256.0 + depthBytes.b) / 16777215.0;
#else
    float linearDepth = (depthBytes.r * 256.0 + depthBytes.g) / 65535.0;
#endif
    float2 toActual = uniGlobal.depthNormalizedLinearToActualParams;
    float viewDistance = linearDepth * toActual.x + toActual.y;
    float clipDepth = depthTerms.x / viewDistance + depthTerms.y - 1.0;
#else
    float4 surface = float4(TEXTURE2DGET(textureDiffuse, screenUv));
    float4 surfaceNormal = float4(TEXTURE2DGET(textureNormalMap, screenUv));
    float depthValue = TEXTUREDEPTHGET(textureDepthMap, screenUv);
    float viewDistance = depthTerms.x / (2.0 * depthValue - depthTerms.y);
    float clipDepth = depthValue * 2.0 - 1.0;
#endif
    float4 worldPoint = interpolated.inverseViewProjection * float4(screenPoint, clipDepth, 1.0);
    float3 surfacePosition = worldPoint.xyz / worldPoint.w;
    float3 normal = surfaceNormal.xyz * 2.0 - 1.0;
    normal = normal / max(length(normal), 0.000001);
    float gloss = surfaceNormal.a;
    float3 toEye = normalize(uniGlobal.cameraWorldPosition.xyz - surfacePosition);

    // The record as the forward shaders lay a light out (Lighting).
    float strength = uniLight.lightStrength.x + uniLight.lightStrength.y;
    float4 lightColour = float4(uniLight.lightColor.rgb * strength, uniLight.lightStrength.x / max(strength, 0.000001));
    float4x4 lightValues = float4x4(uniLight.dirToLight, float4(uniLight.lightFadeParams, 100.0, 0.0),
                                    uniLight.lightSpotParams, float4(0.0));
    float3 toLight = LIGHT_TO(lightValues[0], surfacePosition);
    float reach = length(toLight);
    float3 toLightUnit = toLight / max(reach, 0.000001);
    float fade = 1.0;
#ifdef DL_POSITIONAL_LIGHT
    fade = LIGHT_DISTANCE_FADE(lightValues, reach);
#endif
#ifdef DL_SPOT_LIGHT
    fade *= LIGHT_SPOT_FADE(lightValues, toLightUnit);
#endif
    float facing = LIGHT_FACING(normal, toLightUnit, 0.0);

    // How much of the light reaches the surface past the shadows (0-1).
    float lit = 1.0;
#ifdef DL_SHADOW_MAP_ENABLED
    float4 shadowClip = uniLight.shadowMapSingleMatrix * float4(surfacePosition, 1.0);
    float3 shadowPoint = shadowClip.xyz / shadowClip.w;
#ifdef DL_DEPTH_SCALED_SHADOW_MAP_BIAS
    float shadowDepth = shadowPoint.z - DL_SHADOW_DEPTH_BIAS * (1.0 + viewDistance * uniLight.shadowMapBias);
#else
    float shadowDepth = shadowPoint.z - DL_SHADOW_DEPTH_BIAS;
#endif
#ifdef DL_SHADOW_MAP_SAMPLER_ENABLED
    if (shadowDepth < 1.0) lit = TEXTURE2DSHADOWGET(textureShadow, float3(shadowPoint.xy, shadowDepth));
#else
    if (shadowDepth < 1.0) lit = step(shadowDepth, TEXTUREDEPTHGET(textureShadow, shadowPoint.xy));
#endif
#endif
#ifdef DL_VOL_SHADOWS_ENABLED
    lit *= TEXTURE2DGET(textureShadowMap, screenUv).r;
#endif

    float3 albedo = surface.rgb;
    float3 result = albedo * DL_SURFACE_LIGHT(lightColour, facing, fade, lit);
#ifdef DL_SPECULARITY_ENABLED
    result += uniLight.lightColor.rgb * (uniLight.lightStrength.z * surface.a * fade * lit) *
              DL_SURFACE_HIGHLIGHT(normal, toLightUnit, toEye, gloss);
#endif
#ifdef DL_INCLUDE_GLOBAL_AMBIENT
    result += albedo * uniGlobal.globalAmbient.rgb;
#endif
#ifdef DL_FOG_ENABLED
    // Fog mixes the sum of the lights with its colour: each light keeps
    // its share, the first one brings the fog's.
    float fogShare = FOG_SHARE(fogParams, viewDistance);
    result *= fogShare;
#ifdef DL_INCLUDE_GLOBAL_AMBIENT
    result += fogColor.rgb * (1.0 - fogShare);
#endif
#endif

#ifdef DL_USE_FBO_FETCH
    // The G-buffer goes on to the later lights and the post effects. Written
    // back as values decoded here: some drivers leave an in-out attachment
    // that a draw only reads (or copies unchanged) undefined afterwards.
#ifdef DL_PACKED_ALBEDO
    fout.gbuffer0 = uint4(floor(surface * 255.0 + 0.5));
#else
    fout.gbuffer0 = floor(surface * 255.0 + 0.5) / 255.0;
#endif
    fout.gbuffer1 = float4(depthBytes / 255.0, gbuffer1.a);
    fout.gbuffer2 = float4(normal * 0.5 + 0.5, gloss);
#ifdef DL_INCLUDE_GLOBAL_AMBIENT
    float4 before = float4(0.0);
#else
    float4 before = colorData;
#endif
    float3 sum = before.rgb + result;
#ifdef DL_BLOOM_TO_ALPHA
    // The bright part glows: its share rides in alpha for the bloom.
    float peak = max(sum.r, max(sum.g, sum.b));
    fout.colorData = float4(sum, clamp((peak - DL_BLOOM_THRESHOLD) / (1.0 - DL_BLOOM_THRESHOLD), 0.0, 1.0));
#else
    fout.colorData = float4(sum, 1.0);
#endif
#else
    fout.colorData = float4(result, 1.0);
#endif
}
