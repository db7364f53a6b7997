// The forward shader of everything the renderer draws: transforms, skinning
// (four bone influences per vertex), the diffuse texture (also as an
// alpha-only mask, or a cube map sampled along a per-vertex direction such
// as a sky's view rays), global and vertex colours, discrete alpha, a colour
// overlay, black and white, a flat colour, and per-vertex lighting by the
// key's directional and point lights. The fallback key (skip-transform and
// local-to-world only) must always build.
//
// Lights are in the space of the vertices (before the transform). Each has
// a colour (rgb, already scaled by its strength; a: the ambient share) and
// a 4x4 of values: column 0 the vector (direction the light travels, w 0;
// or position, w 1), column 1 the attenuation (scale, offset: the factor at
// distance d is scale * d + offset, held to 0-1).
//
// Entry parameters are the program's interface: block parameters become
// uniform blocks, texture parameters samplers, others plain uniforms. Under
// OpenGL the locals "interpolated" and "fout" do not exist: their members
// are the varyings and outputs themselves, so they are declared for Metal
// only. No identifier may end in a rewritten prefix ("vin.", "half(" ...).
#include "UniformBlocks"

// Lighting needs lights: without any a lit surface shows the ambient only.
#if defined(LIGHTING_ENABLED) && defined(NUM_LIGHTS)
#define VERTEX_LIGHTS 1
#endif

struct VertexIn {
    float3 position;
#ifdef VERTEX_LIGHTS
    float3 normal;
#endif
#ifdef BONES_ENABLED
    float4 boneWeights;
    // Unnormalised bytes: integers where the back end has integer inputs.
    uchar4 boneIndices;
#endif
#ifdef TEXTURE_CUBE_MAP_ENABLED
    float3 textureCoordCubeMap;
#elif defined(TEXTURE_ENABLED)
    float2 textureCoordDiffuse;
#endif
#ifdef VARYING_COLOR_ENABLED
    float4 color;
#endif
};

struct Interpolated {
    float4 fragPosition;
#ifdef TEXTURE_CUBE_MAP_ENABLED
    float3 cubeDirection;
#elif defined(TEXTURE_ENABLED)
    float2 uv;
#endif
#ifdef VARYING_COLOR_ENABLED
    half4 vertexColor;
#endif
#ifdef LIGHTING_ENABLED
    half3 vertexLight;
#endif
};

struct FragmentOut {
    float4 colorData [[color0]];
};

// Helpers are written in name order without prototypes, after
// "fragmentFunction": the fragment entry uses macros instead.
#define LUMINANCE(c) dot(c, half3(0.299, 0.587, 0.114))

Interpolated vertexFunction(VertexIn vin, Global uniGlobal, Transform uniTransform
#ifdef BONES_ENABLED
    , Bones uniBones
#endif
#ifdef VERTEX_LIGHTS
    , float4 lightColors[NUM_LIGHTS], float4x4 lightParams[NUM_LIGHTS]
#endif
    ) {
#ifdef METAL
    Interpolated interpolated;
#endif
#ifdef BONES_ENABLED
    float4x4 skinning = uniBones.bones[int(vin.boneIndices.x)] * vin.boneWeights.x +
                        uniBones.bones[int(vin.boneIndices.y)] * vin.boneWeights.y +
                        uniBones.bones[int(vin.boneIndices.z)] * vin.boneWeights.z +
                        uniBones.bones[int(vin.boneIndices.w)] * vin.boneWeights.w;
    float4 localPosition = skinning * float4(vin.position, 1.0);
#else
    float4 localPosition = float4(vin.position, 1.0);
#endif
#if defined(SKIP_TRANSFORM_ENABLED)
    interpolated.fragPosition = localPosition;
#elif defined(LOCAL_TO_WORLD_TRANSFORM_ENABLED)
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix *
                                (uniTransform.transformMatrix * localPosition);
#else
    interpolated.fragPosition = uniTransform.transformMatrix * localPosition;
#endif
#ifdef LIGHTING_ENABLED
    float3 lighting = uniGlobal.globalAmbient.rgb;
#ifdef VERTEX_LIGHTS
#ifdef BONES_ENABLED
    float3 surfaceNormal = (skinning * float4(vin.normal, 0.0)).xyz;
#else
    float3 surfaceNormal = vin.normal;
#endif
    // A vertex without a normal takes the ambient shares only.
    surfaceNormal = surfaceNormal / max(length(surfaceNormal), 0.000001);
    for (int light = 0; light < NUM_LIGHTS; light += 1) {
        float4 lightVector = lightParams[light][0];
        float4 attenuation = lightParams[light][1];
        float3 toLight = mix(-lightVector.xyz, lightVector.xyz - localPosition.xyz, lightVector.w);
        float reach = length(toLight);
        float facing = max(dot(surfaceNormal, toLight / max(reach, 0.000001)), 0.0);
        float fade = clamp(attenuation.x * reach + attenuation.y, 0.0, 1.0);
        lighting += lightColors[light].rgb * (mix(facing, 1.0, lightColors[light].a) * fade);
    }
#endif
    interpolated.vertexLight = half3(lighting);
#endif
#ifdef TEXTURE_CUBE_MAP_ENABLED
    interpolated.cubeDirection = vin.textureCoordCubeMap;
#elif defined(TEXTURE_ENABLED)
    interpolated.uv = vin.textureCoordDiffuse;
#endif
#ifdef VARYING_COLOR_ENABLED
    interpolated.vertexColor = half4(vin.color);
#endif
#ifdef METAL
    return interpolated;
#endif
}

FragmentOut fragmentFunction(Interpolated interpolated
#ifdef TEXTURE_CUBE_MAP_ENABLED
    , textureCube textureDiffuse
#elif defined(TEXTURE_ENABLED)
    , texture2d textureDiffuse
#endif
#if defined(GLOBAL_COLOR) || defined(FLAT_COLOR_ENABLED)
    , float4 globalColor
#endif
#ifdef COLOR_OVERLAY_ENABLED
    , float4 colorOverlay
#endif
    ) {
#ifdef METAL
    FragmentOut fout;
#endif
    half4 color = half4(1.0);
#ifdef TEXTURE_CUBE_MAP_ENABLED
    color = half4(TEXTURECUBEGET(textureDiffuse, interpolated.cubeDirection));
#elif defined(TEXTURE_ENABLED)
#ifdef DIFFUSE_TEXTURE_IS_ALPHA_ONLY
    color.a = half(TEXTURE2DGET(textureDiffuse, interpolated.uv).ALPHA_TEXTURE_COMPONENT);
#else
    color = half4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
#endif
#endif
#ifdef VARYING_COLOR_ENABLED
    color *= interpolated.vertexColor;
#endif
#ifdef FLAT_COLOR_ENABLED
    color = half4(half3(globalColor.rgb), color.a * half(globalColor.a));
#elif defined(GLOBAL_COLOR)
    color *= half4(globalColor);
#endif
#ifdef LIGHTING_ENABLED
    color.rgb *= interpolated.vertexLight;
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
    fout.colorData = float4(color);
#ifdef METAL
    return fout;
#endif
}
