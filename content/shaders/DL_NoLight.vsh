// The G-buffer's surfaces under the global ambient alone, a full-screen quad
// (for a frame without lights). With framebuffer fetch (GBUFFER_DL_FBO_FETCH)
// colour 0 is read in place (integers with GBUFFER_DL_FBO_FETCH_PACKED) and
// the lit image, colour 3, written; otherwise colour 0 is the texture on
// slot 0 and the result goes to colour 0.
#include "UniformBlocks"

struct VertexIn {
    float3 position;
};

struct Interpolated {
    float4 fragPosition;
    float2 uv;
};

struct FragmentOut {
#ifdef GBUFFER_DL_FBO_FETCH
#ifdef GBUFFER_DL_FBO_FETCH_PACKED
    uint4 gbuffer0 [[color0]];
#else
    float4 gbuffer0 [[color0]];
#endif
    float4 colorData [[color3]];
#else
    float4 colorData [[color0]];
#endif
};

Interpolated vertexFunction(VertexIn vin) {
    interpolated.fragPosition = float4(vin.position, 1.0);
    interpolated.uv = vin.position.xy * 0.5 + 0.5;
}

FragmentOut fragmentFunction(Interpolated interpolated
#ifdef GBUFFER_DL_FBO_FETCH
#ifdef GBUFFER_DL_FBO_FETCH_PACKED
    , uint4 gbuffer0 [[color0]]
#else
    , float4 gbuffer0 [[color0]]
#endif
#else
    , texture2d textureDiffuse
#endif
    , Global uniGlobal) {
#ifdef GBUFFER_DL_FBO_FETCH
#ifdef GBUFFER_DL_FBO_FETCH_PACKED
    float3 albedo = float3(gbuffer0.rgb) / 255.0;
#else
    float3 albedo = gbuffer0.rgb;
#endif
#else
    float3 albedo = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv)).rgb;
#endif
    fout.colorData = float4(albedo * uniGlobal.globalAmbient.rgb, 1.0);
}
