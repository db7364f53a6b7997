// The forward shader of everything the renderer draws: transforms (with
// per-instance transforms and key-frame position blending), skinning (four
// bone influences per vertex), the diffuse texture (also as an alpha-only
// mask) with up to three mixes, global, vertex and instance colours,
// discrete alpha, a colour overlay, black and white, a flat colour, light
// maps, and lighting: the key's lights per vertex (per pixel when
// PER_PIXEL_LIGHTS is defined first), the pixel light per pixel with
// specular highlights, normal, specular and gloss maps, 2D or cube
// reflections, shadows (from the shadow map, or from the volumetric
// shadows' screen mask), and fog. The fallback key (skip-transform and local-to-world
// only) must always build.
//
// Lights are in the space of the vertices (before the transform), laid out
// as Lighting describes: lightColors / lightParams for the key's lights, and
// the pixel light in pixelLightColors (0: colour, 1: specular colour) and
// pixelLightParams (0-3: its four columns).
//
// Entry parameters are the program's interface: block parameters become
// uniform blocks, texture parameters samplers, others plain uniforms. Under
// OpenGL the locals "interpolated" and "fout" do not exist: their members
// are the varyings and outputs themselves, so they are declared for Metal
// only. No identifier may end in a rewritten prefix ("vin.", "half(" ...).
// Helper functions would land after the fragment entry: the fragment code
// uses macros (Lighting) instead.
#include "UniformBlocks"
#include "Lighting"

// Deferred lighting's G-buffer: the surface is written, not lit; the lights,
// shadows and fog are drawn over it afterwards. Colour 0 albedo and
// specular share (integers with the packed layout), colour 1 the linear
// depth (16 or 24 bits), colour 2 the world normal and gloss, colour 3 (with
// framebuffer fetch) the lit image, which starts black.
#ifdef DOING_DEFERRED_GBUFFER
#define GBUFFER_WRITER 1
#ifdef LIGHTING_ENABLED
#undef LIGHTING_ENABLED
#endif
#ifdef FOG_ENABLED
#undef FOG_ENABLED
#endif
#ifndef NEEDS_NORMAL
#define NEEDS_NORMAL 1
#endif
#endif

// Lighting needs lights: without any a lit surface shows the ambient only.
#ifdef LIGHTING_ENABLED
#ifdef NUM_LIGHTS
#ifdef PER_PIXEL_LIGHTS
#define KEY_LIGHTS_PER_PIXEL 1
#define SURFACE_VALUES 1
#else
#define VERTEX_LIGHTS 1
#endif
#endif
#ifdef PIXEL_LIGHT_ENABLED
#define SURFACE_VALUES 1
#endif
#ifdef REFLECTION_MAP_ENABLED
#define SURFACE_VALUES 1
#endif
#endif

#ifdef VERTEX_LIGHTS
#define NEEDS_NORMAL 1
#endif
// Shadow receiving. A caster drawn into the shadow map never samples the
// map it writes. The shadowed light is the key's first light when the key
// says so, else the pixel light; only its diffuse share (and highlight) is
// taken away.
#if defined(LIGHTING_ENABLED) && !defined(RENDERING_TO_CASCADED_SHADOW_MAP)
#ifdef SHADOW_MAP_ENABLED
#define SHADOW_MAP_RECEIVER 1
#endif
#ifdef SHADOW_VOLUMETRIC_ENABLED
#define SHADOW_MASK_RECEIVER 1
#endif
#endif
#if defined(SHADOW_MAP_RECEIVER) || defined(SHADOW_MASK_RECEIVER)
#define SHADOW_RECEIVER 1
#if defined(SHADOW_VOLUMETRIC_VLIGHT_ENABLED) && defined(NUM_LIGHTS)
#define SHADOWS_KEY_LIGHT 1
#ifdef VERTEX_LIGHTS
#define SHADOWED_VERTEX_LIGHT 1
#endif
#endif
#endif
// Map depths are 0-1 across the light's view: the offset keeps a lit surface
// from shadowing itself.
#define SHADOW_DEPTH_BIAS 0.002
// The filter's tap distance in atlas coordinates (about a texel of a
// 2048-texel map).
#define SHADOW_BLUR_STEP 0.0005
#ifdef SHADOW_MAP_SAMPLER_ENABLED
#define SHADOW_TAP(uv, depth) TEXTURE2DSHADOWGET(textureShadowMap, float3((uv), (depth)))
#else
#define SHADOW_TAP(uv, depth) step((depth), TEXTUREDEPTHGET(textureShadowMap, (uv)))
#endif
#ifdef SURFACE_VALUES
#define NEEDS_NORMAL 1
#ifdef NORMAL_MAP_ENABLED
#define TANGENT_FRAME 1
#endif
#endif
#ifdef VARYING_COLOR_ENABLED
#define COLOR_VALUES 1
#endif
#ifdef INSTANCED_COLORS_ENABLED
#define COLOR_VALUES 1
#endif
// The maps share the diffuse texture coordinates; a cube-map diffuse texture
// is sampled along a per-vertex direction instead (a sky's view rays).
#if defined(TEXTURE_ENABLED) && defined(TEXTURE_CUBE_MAP_ENABLED)
#define CUBE_DIFFUSE 1
#endif
#if defined(TEXTURE_ENABLED) && !defined(CUBE_DIFFUSE)
#define TEXTURE_COORDS 1
#ifdef NUM_DIFFUSE_MIXES
#define MIX_MASK 1
#endif
#endif
#ifdef SURFACE_VALUES
#define MAP_COORDS 1
#endif
#ifdef TANGENT_FRAME
#define TEXTURE_COORDS 1
#ifdef NUM_NORMAL_MAP_MIXES
#define MIX_MASK 1
#endif
#endif
#ifdef MAP_COORDS
#ifdef SPECULAR_MAP_ENABLED
#define TEXTURE_COORDS 1
#endif
#ifdef GLOSS_MAP_ENABLED
#define TEXTURE_COORDS 1
#endif
#endif

struct VertexIn {
    float3 position;
#ifdef POSITION_INTERPOLATE_ENABLED
    float3 positionNext;
#endif
#ifdef NEEDS_NORMAL
#ifndef UNIFORM_NORMAL_ENABLED
    float3 normal;
#endif
#endif
#ifdef TANGENT_FRAME
    float3 tangent;
    float3 binormal;
#endif
#ifdef BONES_ENABLED
    float4 boneWeights;
    // Unnormalised bytes: integers where the back end has integer inputs.
    uchar4 boneIndices;
#endif
#ifdef TEXTURE_COORDS
    float2 textureCoordDiffuse;
#endif
#ifdef CUBE_DIFFUSE
    float3 textureCoordCubeMap;
#endif
#ifdef LIGHT_MAP_ENABLED
    float2 textureCoordLightMap;
#endif
#ifdef VARYING_COLOR_ENABLED
    float4 color;
#endif
#ifdef INSTANCED_TRANSFORMS_ENABLED
    float4x4 instanceTransform;
#endif
#ifdef INSTANCED_COLORS_ENABLED
    float4 instanceColor;
#endif
};

struct Interpolated {
    float4 fragPosition;
#ifdef CUBE_DIFFUSE
    float3 cubeDirection;
#endif
#ifdef TEXTURE_COORDS
    float2 uv;
#endif
#ifdef LIGHT_MAP_ENABLED
    float2 uvLightMap;
#endif
#ifdef COLOR_VALUES
    half4 vertexColor;
#endif
#ifdef LIGHTING_ENABLED
    half3 vertexLight;
#endif
#ifdef SHADOWED_VERTEX_LIGHT
    half3 shadowedLight;
#endif
#ifdef SHADOW_MAP_RECEIVER
#ifdef ONE_SHADOW_CASCADE_ENABLED
    float4 shadowCoord;
#else
    float3 shadowWorld;
    float shadowViewDepth;
#endif
#endif
#ifdef SURFACE_VALUES
    // Not named like the stages' locals: under OpenGL these are the
    // varyings themselves, and a local of the same name would hide them.
    float3 localSurfacePosition;
    float3 localSurfaceNormal;
    float3 toCamera;
#endif
#ifdef TANGENT_FRAME
    float3 surfaceTangent;
    float3 surfaceBinormal;
#endif
#ifdef FOG_ENABLED
    float fogDepth;
#endif
#ifdef GBUFFER_WRITER
    float3 surfaceWorldNormal;
    float surfaceClipDepth;
#endif
};

struct FragmentOut {
#ifdef GBUFFER_WRITER
#ifdef GBUFFER_DL_FBO_FETCH_PACKED
    uint4 gbuffer0 [[color0]];
#else
    float4 gbuffer0 [[color0]];
#endif
    float4 gbuffer1 [[color1]];
    float4 gbuffer2 [[color2]];
#ifdef GBUFFER_DL_FBO_FETCH
    float4 gbuffer3 [[color3]];
#endif
#elif defined(GBUFFER_DL_FBO_FETCH)
    // A quad over the fetch layout's G-buffer (fog): the lit image.
    float4 colorData [[color3]];
#else
    float4 colorData [[color0]];
#endif
};

#define LUMINANCE(c) dot(c, half3(0.299, 0.587, 0.114))

Interpolated vertexFunction(VertexIn vin, Global uniGlobal, Transform uniTransform
#ifdef BONES_ENABLED
    , Bones uniBones
#endif
#ifdef VERTEX_LIGHTS
    , float4 lightColors[NUM_LIGHTS], float4x4 lightParams[NUM_LIGHTS]
#endif
#ifdef SURFACE_VALUES
    , float3 cameraLocalPosition
#endif
#ifdef NEEDS_NORMAL
#ifdef UNIFORM_NORMAL_ENABLED
    , float3 uniformLocalNormal
#endif
#endif
#ifdef POSITION_INTERPOLATE_ENABLED
    , float positionInterpolation
#endif
#ifdef SHADOW_MAP_RECEIVER
#ifdef ONE_SHADOW_CASCADE_ENABLED
    , float4x4 shadowMapSingleFromWorldMatrix
#endif
#endif
    ) {
#ifdef POSITION_INTERPOLATE_ENABLED
    float4 localPosition = float4(mix(vin.position, vin.positionNext, positionInterpolation), 1.0);
#else
    float4 localPosition = float4(vin.position, 1.0);
#endif
#ifdef NEEDS_NORMAL
#ifdef UNIFORM_NORMAL_ENABLED
    float3 surfaceNormal = uniformLocalNormal;
#else
    float3 surfaceNormal = vin.normal;
#endif
#endif
#ifdef BONES_ENABLED
    float4x4 skinning = uniBones.bones[int(vin.boneIndices.x)] * vin.boneWeights.x +
                        uniBones.bones[int(vin.boneIndices.y)] * vin.boneWeights.y +
                        uniBones.bones[int(vin.boneIndices.z)] * vin.boneWeights.z +
                        uniBones.bones[int(vin.boneIndices.w)] * vin.boneWeights.w;
    localPosition = skinning * localPosition;
#ifdef NEEDS_NORMAL
    surfaceNormal = (skinning * float4(surfaceNormal, 0.0)).xyz;
#endif
#endif
#ifdef INSTANCED_TRANSFORMS_ENABLED
    localPosition = vin.instanceTransform * localPosition;
#ifdef NEEDS_NORMAL
    surfaceNormal = (vin.instanceTransform * float4(surfaceNormal, 0.0)).xyz;
#endif
#endif
#if defined(SKIP_TRANSFORM_ENABLED)
    interpolated.fragPosition = localPosition;
#elif defined(LOCAL_TO_WORLD_TRANSFORM_ENABLED)
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix *
                                (uniTransform.transformMatrix * localPosition);
#else
    // Positions already in the space of the bound camera entry (view space
    // for world-space draws, which bind the view-space entry).
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix * localPosition;
#endif
#ifdef SHADOW_MAP_RECEIVER
#if defined(LOCAL_TO_WORLD_TRANSFORM_ENABLED) && !defined(SKIP_TRANSFORM_ENABLED)
    float4 worldForShadow = uniTransform.transformMatrix * localPosition;
#else
    float4 worldForShadow = localPosition;
#endif
#ifdef ONE_SHADOW_CASCADE_ENABLED
    interpolated.shadowCoord = shadowMapSingleFromWorldMatrix * worldForShadow;
#else
    interpolated.shadowWorld = worldForShadow.xyz;
    interpolated.shadowViewDepth = interpolated.fragPosition.w;
#endif
#endif
#ifdef NEEDS_NORMAL
    // A vertex without a normal takes the ambient shares only.
    surfaceNormal = surfaceNormal / max(length(surfaceNormal), 0.000001);
#endif
#ifdef LIGHTING_ENABLED
    float3 lighting = uniGlobal.globalAmbient.rgb;
#ifdef SHADOWED_VERTEX_LIGHT
    float3 shadowed = float3(0.0);
#endif
#ifdef VERTEX_LIGHTS
    for (int light = 0; light < NUM_LIGHTS; light += 1) {
        float3 toLight = LIGHT_TO(lightParams[light][0], localPosition.xyz);
        float reach = length(toLight);
        float3 toLightUnit = toLight / max(reach, 0.000001);
        float fade = LIGHT_DISTANCE_FADE(lightParams[light], reach);
#ifdef SPOT_LIGHTS_ENABLED
        fade *= LIGHT_SPOT_FADE(lightParams[light], toLightUnit);
#endif
#ifdef DIRECTIONAL_FIELD_LIGHTS_ENABLED
        fade *= LIGHT_FIELD_FADE(lightParams[light], localPosition.xyz);
#endif
#ifdef VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED
        float reverse = lightParams[light][1].w;
#else
        float reverse = 0.0;
#endif
        float facing = LIGHT_FACING(surfaceNormal, toLightUnit, reverse);
        float3 received = LIGHT_RECEIVED(lightColors[light], facing, fade);
#ifdef SHADOWED_VERTEX_LIGHT
        // The fragment adds the shadowed light's diffuse share as far as
        // it is lit.
        if (light == 0) {
            shadowed = LIGHT_DIFFUSE_SHARE(lightColors[light], facing, fade);
            received -= shadowed;
        }
#endif
        lighting += received;
    }
#endif
    interpolated.vertexLight = half3(lighting);
#ifdef SHADOWED_VERTEX_LIGHT
    interpolated.shadowedLight = half3(shadowed);
#endif
#endif
#ifdef GBUFFER_WRITER
#if defined(LOCAL_TO_WORLD_TRANSFORM_ENABLED) && !defined(SKIP_TRANSFORM_ENABLED)
    interpolated.surfaceWorldNormal = uniTransform.localToWorldNormalMatrix * surfaceNormal;
#else
    interpolated.surfaceWorldNormal = surfaceNormal;
#endif
    interpolated.surfaceClipDepth = interpolated.fragPosition.z;
#endif
#ifdef SURFACE_VALUES
    interpolated.localSurfacePosition = localPosition.xyz;
    interpolated.localSurfaceNormal = surfaceNormal;
    interpolated.toCamera = cameraLocalPosition - localPosition.xyz;
#endif
#ifdef TANGENT_FRAME
    interpolated.surfaceTangent = vin.tangent;
    interpolated.surfaceBinormal = vin.binormal;
#endif
#ifdef TEXTURE_COORDS
    interpolated.uv = vin.textureCoordDiffuse;
#endif
#ifdef CUBE_DIFFUSE
    interpolated.cubeDirection = vin.textureCoordCubeMap;
#endif
#ifdef LIGHT_MAP_ENABLED
    interpolated.uvLightMap = vin.textureCoordLightMap;
#endif
#ifdef COLOR_VALUES
    float4 tint = float4(1.0);
#ifdef VARYING_COLOR_ENABLED
    tint *= vin.color;
#endif
#ifdef INSTANCED_COLORS_ENABLED
    tint *= vin.instanceColor;
#endif
    interpolated.vertexColor = half4(tint);
#endif
#ifdef FOG_ENABLED
    // The depth in view: w of a perspective projection.
    interpolated.fogDepth = interpolated.fragPosition.w;
#endif
}

FragmentOut fragmentFunction(Interpolated interpolated
#ifdef CUBE_DIFFUSE
    , textureCube textureDiffuse
#elif defined(TEXTURE_ENABLED)
    , texture2d textureDiffuse
#ifdef NUM_DIFFUSE_MIXES
    , texture2d textureMix2
#if NUM_DIFFUSE_MIXES > 1
    , texture2d textureMix3
#endif
#if NUM_DIFFUSE_MIXES > 2
    , texture2d textureMix4
#endif
#ifdef DIFFUSE_MIX_VARYING_TILING_ENABLED
    , float2 mix1Tiling, float2 mix2Tiling
#if NUM_DIFFUSE_MIXES > 1
    , float2 mix3Tiling
#endif
#if NUM_DIFFUSE_MIXES > 2
    , float2 mix4Tiling
#endif
#endif
#endif
#endif
#ifdef MIX_MASK
    , texture2d textureMixMask
#endif
#if defined(GLOBAL_COLOR) || defined(FLAT_COLOR_ENABLED)
    , float4 globalColor
#endif
#ifdef COLOR_OVERLAY_ENABLED
    , float4 colorOverlay
#endif
#ifdef LIGHT_MAP_ENABLED
    , texture2d textureLightMap, float2 lightMapModifier
#endif
#ifdef FOG_ENABLED
    , float4 fogColor, float3 fogParams
#endif
#ifdef SHADOW_MAP_RECEIVER
#ifdef SHADOW_MAP_SAMPLER_ENABLED
    , textureShadow textureShadowMap
#elif defined(METAL)
    , textureDepth textureShadowMap
#else
    // The GLSL writer has a high-precision depth sampler at version 300
    // only; the plain one reads depth textures at both.
    , texture2d textureShadowMap
#endif
#ifndef ONE_SHADOW_CASCADE_ENABLED
    , float4x4 shadowMapCascadedMatrices[4], float4 shadowMapCascadeDepths
#endif
#endif
#ifdef SHADOW_MASK_RECEIVER
    , texture2d textureShadow, float4 windowToNormalized
#endif
#ifdef GBUFFER_WRITER
    , Global uniGlobal, float glossiness
#endif
#ifdef SURFACE_VALUES
    , Global uniGlobal
#ifdef KEY_LIGHTS_PER_PIXEL
    , float4 lightColors[NUM_LIGHTS], float4x4 lightParams[NUM_LIGHTS]
#endif
#ifdef PIXEL_LIGHT_ENABLED
    , float4 pixelLightColors[8], float4 pixelLightParams[8]
#endif
#ifdef TANGENT_FRAME
    , texture2d textureNormalMap
#ifdef NUM_NORMAL_MAP_MIXES
    , texture2d textureNormalMapMix2
#if NUM_NORMAL_MAP_MIXES > 1
    , texture2d textureNormalMapMix3
#endif
#if NUM_NORMAL_MAP_MIXES > 2
    , texture2d textureNormalMapMix4
#endif
#endif
#endif
#ifdef SPECULARITY_ENABLED
#ifdef SPECULAR_MAP_ENABLED
#ifndef SPECULAR_MAP_AS_ALPHA_DIFFUSE
    , texture2d textureSpecularMap
#endif
#endif
#ifdef SPECULAR_INTENSITY_ENABLED
    , float specularIntensity
#endif
#endif
#ifdef GLOSS_MAP_ENABLED
#ifdef GLOSS_MAP_SEPARATE
    , texture2d textureGlossMap
#endif
#else
    , float glossiness
#endif
#ifdef REFLECTION_MAP_ENABLED
#ifdef REFLECTION_USES_CUBE_TEXTURE
    , textureCube textureReflectionMap, float3x3 localToWorldReflectionCubeNormalMatrix
#else
    , texture2d textureReflectionMap, float3x3 localToWorldReflectionNormalMatrix
#endif
#endif
#endif
    ) {
    half4 color = half4(1.0);
#ifdef CUBE_DIFFUSE
    color = half4(TEXTURECUBEGET(textureDiffuse, interpolated.cubeDirection));
#elif defined(TEXTURE_ENABLED)
#ifdef DIFFUSE_MIX_VARYING_TILING_ENABLED
    float2 baseUv = interpolated.uv * mix1Tiling;
#else
    float2 baseUv = interpolated.uv;
#endif
#ifdef DIFFUSE_TEXTURE_IS_ALPHA_ONLY
    color.a = half(TEXTURE2DGET(textureDiffuse, baseUv).ALPHA_TEXTURE_COMPONENT);
#else
    color = half4(TEXTURE2DGET(textureDiffuse, baseUv));
#endif
#ifdef NUM_DIFFUSE_MIXES
    // The mask's red, green and blue lay the mixes over the base in turn.
    float4 mixShares = float4(TEXTURE2DGET(textureMixMask, interpolated.uv));
#ifdef DIFFUSE_MIX_VARYING_TILING_ENABLED
    color = mix(color, half4(TEXTURE2DGET(textureMix2, interpolated.uv * mix2Tiling)), half(mixShares.r));
#if NUM_DIFFUSE_MIXES > 1
    color = mix(color, half4(TEXTURE2DGET(textureMix3, interpolated.uv * mix3Tiling)), half(mixShares.g));
#endif
#if NUM_DIFFUSE_MIXES > 2
    color = mix(color, half4(TEXTURE2DGET(textureMix4, interpolated.uv * mix4Tiling)), half(mixShares.b));
#endif
#else
    color = mix(color, half4(TEXTURE2DGET(textureMix2, interpolated.uv)), half(mixShares.r));
#if NUM_DIFFUSE_MIXES > 1
    color = mix(color, half4(TEXTURE2DGET(textureMix3, interpolated.uv)), half(mixShares.g));
#endif
#if NUM_DIFFUSE_MIXES > 2
    color = mix(color, half4(TEXTURE2DGET(textureMix4, interpolated.uv)), half(mixShares.b));
#endif
#endif
#endif
#endif
#ifdef COLOR_VALUES
    color *= interpolated.vertexColor;
#endif
#ifdef FLAT_COLOR_ENABLED
    color = half4(half3(globalColor.rgb), color.a * half(globalColor.a));
#elif defined(GLOBAL_COLOR)
    color *= half4(globalColor);
#endif
#ifdef LIGHTING_ENABLED
#ifdef SHADOW_RECEIVER
    // How much of the shadowed light reaches this pixel (0-1).
    float shadowLit = 1.0;
#ifdef SHADOW_MAP_RECEIVER
#ifdef ONE_SHADOW_CASCADE_ENABLED
    float4 shadowClip = interpolated.shadowCoord;
#else
    // The nearest cascade whose range holds the pixel's view depth.
    float4 shadowFrom = float4(interpolated.shadowWorld, 1.0);
    float4 shadowClip = shadowMapCascadedMatrices[3] * shadowFrom;
    if (interpolated.shadowViewDepth < shadowMapCascadeDepths.z) shadowClip = shadowMapCascadedMatrices[2] * shadowFrom;
    if (interpolated.shadowViewDepth < shadowMapCascadeDepths.y) shadowClip = shadowMapCascadedMatrices[1] * shadowFrom;
    if (interpolated.shadowViewDepth < shadowMapCascadeDepths.x) shadowClip = shadowMapCascadedMatrices[0] * shadowFrom;
#endif
    float3 shadowPoint = shadowClip.xyz / shadowClip.w;
    float shadowDepth = shadowPoint.z - SHADOW_DEPTH_BIAS;
    // Beyond the light's far plane nothing is known: lit.
    if (shadowDepth < 1.0) {
#ifdef SHADOW_MAP_BLUR_ENABLED
        shadowLit = (SHADOW_TAP(shadowPoint.xy, shadowDepth) * 2.0 +
                     SHADOW_TAP(shadowPoint.xy + float2(SHADOW_BLUR_STEP, 0.0), shadowDepth) +
                     SHADOW_TAP(shadowPoint.xy - float2(SHADOW_BLUR_STEP, 0.0), shadowDepth) +
                     SHADOW_TAP(shadowPoint.xy + float2(0.0, SHADOW_BLUR_STEP), shadowDepth) +
                     SHADOW_TAP(shadowPoint.xy - float2(0.0, SHADOW_BLUR_STEP), shadowDepth)) / 6.0;
#else
        shadowLit = SHADOW_TAP(shadowPoint.xy, shadowDepth);
#endif
    }
#endif
#ifdef SHADOW_MASK_RECEIVER
    // The mask covers the screen: 1 lit, less in shadow.
    shadowLit *= TEXTURE2DGET(textureShadow, interpolated.fragPosition.xy * windowToNormalized.xy + windowToNormalized.zw).r;
#endif
#endif
    float3 lighting = float3(interpolated.vertexLight);
#ifdef SHADOWED_VERTEX_LIGHT
    lighting += float3(interpolated.shadowedLight) * shadowLit;
#endif
#ifdef SURFACE_VALUES
    float3 surfacePosition = interpolated.localSurfacePosition;
    float3 normal = normalize(interpolated.localSurfaceNormal);
    float3 toEye = normalize(interpolated.toCamera);
#ifdef TANGENT_FRAME
    float4 bump = float4(TEXTURE2DGET(textureNormalMap, interpolated.uv));
#ifdef NUM_NORMAL_MAP_MIXES
    float4 bumpShares = float4(TEXTURE2DGET(textureMixMask, interpolated.uv));
    bump = mix(bump, float4(TEXTURE2DGET(textureNormalMapMix2, interpolated.uv)), bumpShares.r);
#if NUM_NORMAL_MAP_MIXES > 1
    bump = mix(bump, float4(TEXTURE2DGET(textureNormalMapMix3, interpolated.uv)), bumpShares.g);
#endif
#if NUM_NORMAL_MAP_MIXES > 2
    bump = mix(bump, float4(TEXTURE2DGET(textureNormalMapMix4, interpolated.uv)), bumpShares.b);
#endif
#endif
    float3 bent = bump.xyz * 2.0 - 1.0;
    normal = normalize(interpolated.surfaceTangent * bent.x + interpolated.surfaceBinormal * bent.y + normal * bent.z);
#endif
    // Glossiness 0-1: the gloss map (or the normal map's alpha), which the
    // renderer's global add and multiply adjust, else the draw's own.
#ifdef GLOSS_MAP_ENABLED
    float gloss = 0.5;
#else
    float gloss = clamp(glossiness, 0.0, 1.0);
#endif
#ifdef GLOSS_MAP_ENABLED
#ifdef GLOSS_MAP_SEPARATE
    gloss = TEXTURE2DGET(textureGlossMap, interpolated.uv).r;
#elif defined(TANGENT_FRAME)
    gloss = bump.a;
#endif
#ifdef GLOSS_MULTIPLY_ENABLED
    gloss *= uniGlobal.glossMultiply;
#endif
#ifdef GLOSS_ADD_ENABLED
    gloss += uniGlobal.glossAdd;
#endif
    gloss = clamp(gloss, 0.0, 1.0);
#endif
#ifdef KEY_LIGHTS_PER_PIXEL
    for (int light = 0; light < NUM_LIGHTS; light += 1) {
        float3 toKeyLight = LIGHT_TO(lightParams[light][0], surfacePosition);
        float keyReach = length(toKeyLight);
        float3 toKeyLightUnit = toKeyLight / max(keyReach, 0.000001);
        float keyFade = LIGHT_DISTANCE_FADE(lightParams[light], keyReach);
#ifdef SPOT_LIGHTS_ENABLED
        keyFade *= LIGHT_SPOT_FADE(lightParams[light], toKeyLightUnit);
#endif
#ifdef DIRECTIONAL_FIELD_LIGHTS_ENABLED
        keyFade *= LIGHT_FIELD_FADE(lightParams[light], surfacePosition);
#endif
#ifdef VERTEX_LIGHT_REVERSE_DIFFUSE_ENABLED
        float keyReverse = lightParams[light][1].w;
#else
        float keyReverse = 0.0;
#endif
        float keyFacing = LIGHT_FACING(normal, toKeyLightUnit, keyReverse);
        float3 keyReceived = LIGHT_RECEIVED(lightColors[light], keyFacing, keyFade);
#ifdef SHADOWS_KEY_LIGHT
        if (light == 0) keyReceived -= LIGHT_DIFFUSE_SHARE(lightColors[light], keyFacing, keyFade) * (1.0 - shadowLit);
#endif
        lighting += keyReceived;
    }
#endif
#ifdef PIXEL_LIGHT_ENABLED
    float4x4 pixelLight = float4x4(pixelLightParams[0], pixelLightParams[1], pixelLightParams[2], pixelLightParams[3]);
    float3 toLight = LIGHT_TO(pixelLight[0], surfacePosition);
    float reach = length(toLight);
    float3 toLightUnit = toLight / max(reach, 0.000001);
    float fade = LIGHT_DISTANCE_FADE(pixelLight, reach);
#ifdef PIXEL_SPOT_LIGHT_ENABLED
    fade *= LIGHT_SPOT_FADE(pixelLight, toLightUnit);
#endif
#ifdef PIXEL_LIGHT_DIR_FIELD_ENABLED
    fade *= LIGHT_FIELD_FADE(pixelLight, surfacePosition);
#endif
#ifdef REVERSE_DIFFUSE_ENABLED
    float pixelFacing = LIGHT_FACING(normal, toLightUnit, 1.0);
#else
    float pixelFacing = LIGHT_FACING(normal, toLightUnit, 0.0);
#endif
#if defined(SHADOW_RECEIVER) && !defined(SHADOWS_KEY_LIGHT)
    float pixelLit = shadowLit;
#else
    float pixelLit = 1.0;
#endif
    lighting += LIGHT_RECEIVED(pixelLightColors[0], pixelFacing, fade) -
                LIGHT_DIFFUSE_SHARE(pixelLightColors[0], pixelFacing, fade) * (1.0 - pixelLit);
#endif
#endif
#ifdef LIGHT_MAP_ENABLED
    float3 lightMap = float4(TEXTURE2DGET(textureLightMap, interpolated.uvLightMap)).rgb;
    lighting *= LIGHT_MAP_BEND(lightMap, lightMapModifier);
#endif
    color.rgb *= half3(lighting);
#ifdef SURFACE_VALUES
    // The share of the surface that reflects: the specular map (or the
    // diffuse alpha that stands for it), else all of it.
    float shine = 1.0;
#ifdef SPECULARITY_ENABLED
#ifdef SPECULAR_MAP_ENABLED
#ifdef SPECULAR_MAP_AS_ALPHA_DIFFUSE
    shine = float(color.a);
    color.a = half(1.0);
#else
    shine = TEXTURE2DGET(textureSpecularMap, interpolated.uv).r;
#endif
#endif
#ifdef SPECULAR_INTENSITY_ENABLED
    shine *= specularIntensity;
#endif
#ifdef PIXEL_LIGHT_ENABLED
    color.rgb += half3(pixelLightColors[1].rgb * (LIGHT_SPECULAR(normal, toLightUnit, toEye, LIGHT_SPECULAR_POWER(gloss)) * fade * shine * pixelLit));
#endif
#endif
#ifdef REFLECTION_MAP_ENABLED
    float3 mirrored = reflect(-toEye, normal);
#ifdef REFLECTION_USES_CUBE_TEXTURE
    float3 lookUp = localToWorldReflectionCubeNormalMatrix * mirrored;
#ifdef REFLECTION_USES_LOD
    float3 reflection = float4(TEXTURECUBEGETLOD(textureReflectionMap, lookUp, (1.0 - gloss) * 6.0)).rgb;
#else
    float3 reflection = float4(TEXTURECUBEGET(textureReflectionMap, lookUp)).rgb;
#endif
#else
    // The matrix's rows are halved: the direction lands in -0.5..0.5.
    float2 lookUp = (localToWorldReflectionNormalMatrix * mirrored).xy + 0.5;
#ifdef REFLECTION_USES_LOD
    float3 reflection = float4(TEXTURE2DGETLOD(textureReflectionMap, lookUp, (1.0 - gloss) * 6.0)).rgb;
#else
    float3 reflection = float4(TEXTURE2DGET(textureReflectionMap, lookUp)).rgb;
#endif
#endif
    float reflectivity = gloss * shine;
#ifdef FRESNEL_ENABLED
    float grazing = 1.0 - max(dot(normal, toEye), 0.0);
    reflectivity *= 0.25 + 0.75 * grazing * grazing;
#endif
    color.rgb = mix(color.rgb, half3(reflection), half(reflectivity));
#endif
#endif
#endif
#ifdef DISCRETE_ALPHA_ENABLED
    if (color.a < half(0.5)) {
#ifdef METAL
        discard_fragment();
#else
        discard;
#endif
    }
    color.a = half(1.0);
#endif
#ifdef COLOR_OVERLAY_ENABLED
    color.rgb = mix(color.rgb, half3(colorOverlay.rgb), half(colorOverlay.a));
#endif
#ifdef BLACK_AND_WHITE_ENABLED
    color.rgb = half3(LUMINANCE(color.rgb));
#endif
#ifdef FOG_ENABLED
    color.rgb = mix(half3(fogColor.rgb), color.rgb, half(FOG_SHARE(fogParams, interpolated.fogDepth)));
#endif
#ifdef GBUFFER_WRITER
    // Linear depth 0 (near) to 1 (far) from the clip-space depth, split
    // into bytes so that an 8-bit target keeps 16 (or 24) bits of it.
    float2 toLinear = uniGlobal.depthNonPerspectiveClipSpaceToNormalizedLinearParams;
    float linearDepth = clamp(interpolated.surfaceClipDepth * toLinear.x + toLinear.y, 0.0, 1.0);
#ifdef GBUFFER_DL_24_BIT_DEPTH
    float depthSteps = floor(linearDepth * 16777215.0 + 0.5);
    float depthHigh = floor(depthSteps / 65536.0);
    float depthMiddle = floor((depthSteps - depthHigh * 65536.0) / 256.0);
    float depthLow = depthSteps - depthHigh * 65536.0 - depthMiddle * 256.0;
    fout.gbuffer1 = float4(depthHigh, depthMiddle, depthLow, 255.0) / 255.0;
#else
    float depthSteps = floor(linearDepth * 65535.0 + 0.5);
    float depthHigh = floor(depthSteps / 256.0);
    fout.gbuffer1 = float4(depthHigh, depthSteps - depthHigh * 256.0, 0.0, 255.0) / 255.0;
#endif
    // Surfaces without specularity take no highlight.
#ifdef SPECULARITY_ENABLED
    float shine = 1.0;
#else
    float shine = 0.0;
#endif
#ifdef GBUFFER_DL_FBO_FETCH_PACKED
    fout.gbuffer0 = uint4(floor(clamp(float4(float3(color.rgb), shine), 0.0, 1.0) * 255.0 + 0.5));
#else
    fout.gbuffer0 = float4(float3(color.rgb), shine);
#endif
    float3 worldNormal = interpolated.surfaceWorldNormal / max(length(interpolated.surfaceWorldNormal), 0.000001);
    // The draw's glossiness, which the lights' highlights read back.
    fout.gbuffer2 = float4(worldNormal * 0.5 + 0.5, clamp(glossiness, 0.0, 1.0));
#ifdef GBUFFER_DL_FBO_FETCH
    fout.gbuffer3 = float4(0.0);
#endif
#else
    fout.colorData = float4(color);
#endif
}
