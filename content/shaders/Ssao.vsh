// Screen-space ambient occlusion, full-screen quads:
//   main: how open each pixel is (1 open, less in a crease) into the
//     occlusion target, from the depth texture (slot 5), the G-buffer's world
//     normals (colour 2, slot 2) and the noise normals (slot 1). Sixteen taps
//     around the pixel, within ssaoRadius pixels turned by the noise; a tap
//     occludes by how much it lies above the surface (the cosine past
//     ssaoBias), less with distance (times ssaoScale), times ssaoIntensity.
//     The effect fades out between the two ssaoFadeOut depths.
//   CUSTOM_STATE_1_ENABLED, the composition: the scene (slot 0) times the
//     blurred occlusion (slot 1).
#include "UniformBlocks"
#include "MatrixInverse"

// A world position from a texture coordinate and its depth value.
#define SSAO_POSITION(toWorld, uv, depth) ((toWorld) * float4((uv) * 2.0 - 1.0, (depth) * 2.0 - 1.0, 1.0))
// One tap's occlusion at a texture-coordinate offset.
#define SSAO_TAP(offset) { float2 tapUv = interpolated.uv + (offset); float4 tapPoint = SSAO_POSITION(interpolated.inverseViewProjection, tapUv, TEXTUREDEPTHGET(textureDepthMap, tapUv)); float3 tapDelta = tapPoint.xyz / tapPoint.w - surfacePosition; float tapReach = length(tapDelta); occlusion += max(0.0, dot(normal, tapDelta / max(tapReach, 0.000001)) - uniSsao.ssaoBias) / (1.0 + tapReach * uniSsao.ssaoScale); }

struct VertexIn {
    float3 position;
    float2 textureCoordDiffuse;
};

struct Interpolated {
    float4 fragPosition;
    float2 uv;
#ifndef CUSTOM_STATE_1_ENABLED
    float4x4 inverseViewProjection;
#endif
};

struct FragmentOut {
    float4 colorData [[color0]];
};

Interpolated vertexFunction(VertexIn vin
#ifndef CUSTOM_STATE_1_ENABLED
    , Global uniGlobal
#endif
    ) {
    interpolated.fragPosition = float4(vin.position, 1.0);
    interpolated.uv = vin.textureCoordDiffuse;
#ifndef CUSTOM_STATE_1_ENABLED
    interpolated.inverseViewProjection = MATRIX_INVERSE(uniGlobal.cameraProjectionAndTransformMatrix);
#endif
}

FragmentOut fragmentFunction(Interpolated interpolated
#ifdef CUSTOM_STATE_1_ENABLED
    , texture2d textureDiffuse, texture2d textureLightMap
#else
    , texture2d textureNormalMap, textureDepth textureDepthMap, texture2d textureLightMap, SsaoParams uniSsao
#endif
    ) {
#ifdef CUSTOM_STATE_1_ENABLED
    float4 scene = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
    fout.colorData = float4(scene.rgb * TEXTURE2DGET(textureLightMap, interpolated.uv).r, scene.a);
#else
    float depth = TEXTUREDEPTHGET(textureDepthMap, interpolated.uv);
    float openness = 1.0;
    // Nothing was drawn at the far plane.
    if (depth < 1.0) {
        float4 surfacePoint = SSAO_POSITION(interpolated.inverseViewProjection, interpolated.uv, depth);
        float3 surfacePosition = surfacePoint.xyz / surfacePoint.w;
        float3 normal = float4(TEXTURE2DGET(textureNormalMap, interpolated.uv)).xyz * 2.0 - 1.0;
        normal = normal / max(length(normal), 0.000001);
        // The noise turns the tap pattern from pixel to pixel.
        float2 noise = float4(TEXTURE2DGET(textureLightMap, fract(interpolated.fragPosition.xy * 0.25))).xy * 2.0 - 1.0;
        noise = noise / max(length(noise), 0.000001);
        float2 reach = uniSsao.ssaoRadius * uniSsao.ssaoPixelDims;
        float occlusion = 0.0;
        float2 turned = reflect(float2(1.0, 0.0), noise) * reach;
        float2 diagonal = float2(turned.x - turned.y, turned.x + turned.y) * 0.707;
        SSAO_TAP(turned * 0.25) SSAO_TAP(diagonal * 0.5) SSAO_TAP(turned * 0.75) SSAO_TAP(diagonal)
        turned = reflect(float2(-1.0, 0.0), noise) * reach;
        diagonal = float2(turned.x - turned.y, turned.x + turned.y) * 0.707;
        SSAO_TAP(turned * 0.25) SSAO_TAP(diagonal * 0.5) SSAO_TAP(turned * 0.75) SSAO_TAP(diagonal)
        turned = reflect(float2(0.0, 1.0), noise) * reach;
        diagonal = float2(turned.x - turned.y, turned.x + turned.y) * 0.707;
        SSAO_TAP(turned * 0.25) SSAO_TAP(diagonal * 0.5) SSAO_TAP(turned * 0.75) SSAO_TAP(diagonal)
        turned = reflect(float2(0.0, -1.0), noise) * reach;
        diagonal = float2(turned.x - turned.y, turned.x + turned.y) * 0.707;
        SSAO_TAP(turned * 0.25) SSAO_TAP(diagonal * 0.5) SSAO_TAP(turned * 0.75) SSAO_TAP(diagonal)
        float2 fadeOut = uniSsao.ssaoFadeOut;
        float fade = 1.0 - clamp((depth * 2.0 - 1.0 - fadeOut.x) / max(fadeOut.y - fadeOut.x, 0.000001), 0.0, 1.0);
        openness = clamp(1.0 - occlusion / 16.0 * uniSsao.ssaoIntensity * fade, 0.0, 1.0);
    }
    fout.colorData = float4(openness, openness, openness, 1.0);
#endif
}
