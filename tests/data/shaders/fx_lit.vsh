// A lit fixture: both entries, a helper from the include, object- and
// function-like macros and nested conditionals.
#include "common"
#define LIGHTS 2
#define COLOR_T float4
#define SHADE(c, k) ((c) * (k))

struct VertexIn {
    float3 position;
    float3 normal;
    float2 textureCoordDiffuse;
#ifdef BONES_ENABLED
    float4 boneWeights;
    float4 boneIndices;
#endif
    float4x4 instanceTransform;
};

struct Interpolated {
    float4 fragPosition;
    float2 uv;
    half3 normal;
};

struct FragmentOut {
    COLOR_T color [[color0]];
};

Interpolated vertexFunction(VertexIn vin, Global uniGlobal, Transform uniTransform, float4 globalColor) {
    Interpolated interpolated;
    float4 world = vin.instanceTransform * float4(vin.position, 1.0);
    interpolated.fragPosition = uniTransform.transformMatrix * world;
#if LIGHTS > 1 && defined(PI)
#ifdef METAL
    interpolated.normal = half3(vin.normal.xyz);
#else
    interpolated.normal = half3(vin.normal);
#endif
#elif LIGHTS == 1
    interpolated.normal = half3(1.0);
#else
    interpolated.normal = half3(-1.0);
#endif
    interpolated.uv = vin.textureCoordDiffuse;
    return interpolated;
}

FragmentOut fragmentFunction(Interpolated interpolated, Global uniGlobal, texture2d textureDiffuse,
                             texture2d textureNormalMap, float4 lightParams[LIGHTS], float time) {
    FragmentOut fout;
    float4 c = TEXTURE2DGET(textureDiffuse, interpolated.uv);
    /* the luminance helper comes from common */
    fout.color = SHADE(c, funcLuminance(c.rgb)) * PI;
    return fout;
}
