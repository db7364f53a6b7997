// The blur stages of the post effects, drawn as full-screen quads:
//   STAGE_GENERATE_BLOOM: the bright parts of the scene (textureDiffuse), or
//     with BLOOM_USE_ALPHA the scene weighted by its alpha;
//   STAGE_BLUR_X / STAGE_BLUR_Y: one direction of the separable Gaussian of
//     the BlurParams kernel over textureDiffuse;
//   STAGE_FINAL_BLEND: the scene (textureMix2, sampler slot 7) plus the
//     blurred bloom (textureDiffuse) times bloomStrength.
//   DOF_ENABLED with STAGE_BLUR_X / STAGE_BLUR_Y: depth of field, the blur
//     mixed over the sharp source by the depth (slot 5): sharp up to the
//     focus depth dofFocus.x, fully blurred 1 / dofFocus.y further (depths
//     in the -1..1 of the projection, or as stored with DOF_LINEAR_DEPTH).
#include "UniformBlocks"

// The block is read through the instance name "uniSsao": ES 2 has block
// members as plain uniforms, and the GLSL writer strips only the prefixes of
// the Global, Transform, Bones and SsaoParams instances.
#define BLUR_VALUE(member) uniSsao.member
// One merged tap: its weight for the two samples at +/- offset texels.
#define BLUR_TAP(source, uv, step, weight, offset) (float4(TEXTURE2DGET(source, (uv) + (step) * (offset))) + float4(TEXTURE2DGET(source, (uv) - (step) * (offset)))) * (weight)
// Channels at or below this do not glow.
#define BLOOM_THRESHOLD 0.7

struct VertexIn {
    float3 position;
    float2 textureCoordDiffuse;
};

struct Interpolated {
    float4 fragPosition;
    float2 uv;
};

struct FragmentOut {
    float4 colorData [[color0]];
};

Interpolated vertexFunction(VertexIn vin) {
    interpolated.fragPosition = float4(vin.position, 1.0);
    interpolated.uv = vin.textureCoordDiffuse;
}

FragmentOut fragmentFunction(Interpolated interpolated, texture2d textureDiffuse
#ifdef STAGE_FINAL_BLEND
    , texture2d textureMix2
#endif
#ifdef DOF_ENABLED
    // Depth at high precision: read at low precision the blur share would
    // step in bands across the focus range.
    , textureDepth textureDepthMap
#endif
    , BlurParams uniSsao) {
    float4 color = float4(0.0, 0.0, 0.0, 1.0);
#if defined(STAGE_BLUR_X) || defined(STAGE_BLUR_Y)
#ifdef STAGE_BLUR_X
    float2 step = float2(BLUR_VALUE(pixelDims).x, 0.0);
#else
    float2 step = float2(0.0, BLUR_VALUE(pixelDims).y);
#endif
    float4 weights1 = BLUR_VALUE(blurWeights1);
    float4 weights2 = BLUR_VALUE(blurWeights2);
    float4 weights3 = BLUR_VALUE(blurWeights3);
    float4 offsets1 = BLUR_VALUE(blurOffsets1);
    float4 offsets2 = BLUR_VALUE(blurOffsets2);
    float4 offsets3 = BLUR_VALUE(blurOffsets3);
    color = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv)) * weights1.x;
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights1.y, offsets1.y);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights1.z, offsets1.z);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights1.w, offsets1.w);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights2.x, offsets2.x);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights2.y, offsets2.y);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights2.z, offsets2.z);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights2.w, offsets2.w);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights3.x, offsets3.x);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights3.y, offsets3.y);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights3.z, offsets3.z);
    color += BLUR_TAP(textureDiffuse, interpolated.uv, step, weights3.w, offsets3.w);
#ifdef DOF_ENABLED
#ifdef DOF_LINEAR_DEPTH
    float focusDepth = TEXTUREDEPTHGET(textureDepthMap, interpolated.uv);
#else
    float focusDepth = TEXTUREDEPTHGET(textureDepthMap, interpolated.uv) * 2.0 - 1.0;
#endif
    float2 focus = BLUR_VALUE(dofFocus);
    float blurShare = clamp((focusDepth - focus.x) * focus.y, 0.0, 1.0);
    color = mix(float4(TEXTURE2DGET(textureDiffuse, interpolated.uv)), color, blurShare);
#endif
#elif defined(STAGE_GENERATE_BLOOM)
    float4 scene = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
#ifdef BLOOM_USE_ALPHA
    color = float4(scene.rgb * scene.a, 1.0);
#else
    float peak = max(scene.r, max(scene.g, scene.b));
    color = float4(scene.rgb * clamp((peak - BLOOM_THRESHOLD) / (1.0 - BLOOM_THRESHOLD), 0.0, 1.0), 1.0);
#endif
#elif defined(STAGE_FINAL_BLEND)
    float4 scene = float4(TEXTURE2DGET(textureMix2, interpolated.uv));
    float4 bloom = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
    color = float4(scene.rgb + bloom.rgb * BLUR_VALUE(bloomStrength), scene.a);
#else
    color = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
#endif
    fout.colorData = color;
}
