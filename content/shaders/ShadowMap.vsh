// The shadow casters' depth, drawn from the main light into the shadow map.
// The Global block is the current cascade's entry: its matrix is the light's
// view-projection. Skinned casters (four bone influences) and per-instance
// transforms move the vertices as the forward shader does; alpha-tested
// casters drop the texels of their diffuse texture below half alpha. The
// target has no colour: what the fragment writes is thrown away.
#include "UniformBlocks"

#if defined(TEXTURE_ENABLED) && defined(DISCRETE_ALPHA_ENABLED)
#define ALPHA_TESTED 1
#endif

struct VertexIn {
    float3 position;
#ifdef POSITION_INTERPOLATE_ENABLED
    float3 positionNext;
#endif
#ifdef BONES_ENABLED
    float4 boneWeights;
    // Unnormalised bytes: integers where the back end has integer inputs.
    uchar4 boneIndices;
#endif
#ifdef ALPHA_TESTED
    float2 textureCoordDiffuse;
#endif
#ifdef INSTANCED_TRANSFORMS_ENABLED
    float4x4 instanceTransform;
#endif
};

struct Interpolated {
    float4 fragPosition;
#ifdef ALPHA_TESTED
    float2 uv;
#endif
};

struct FragmentOut {
    float4 colorData [[color0]];
};

Interpolated vertexFunction(VertexIn vin, Global uniGlobal, Transform uniTransform
#ifdef BONES_ENABLED
    , Bones uniBones
#endif
#ifdef POSITION_INTERPOLATE_ENABLED
    , float positionInterpolation
#endif
    ) {
#ifdef POSITION_INTERPOLATE_ENABLED
    float4 localPosition = float4(mix(vin.position, vin.positionNext, positionInterpolation), 1.0);
#else
    float4 localPosition = float4(vin.position, 1.0);
#endif
#ifdef BONES_ENABLED
    float4x4 skinning = uniBones.bones[int(vin.boneIndices.x)] * vin.boneWeights.x +
                        uniBones.bones[int(vin.boneIndices.y)] * vin.boneWeights.y +
                        uniBones.bones[int(vin.boneIndices.z)] * vin.boneWeights.z +
                        uniBones.bones[int(vin.boneIndices.w)] * vin.boneWeights.w;
    localPosition = skinning * localPosition;
#endif
#ifdef INSTANCED_TRANSFORMS_ENABLED
    localPosition = vin.instanceTransform * localPosition;
#endif
#if defined(SKIP_TRANSFORM_ENABLED)
    interpolated.fragPosition = localPosition;
#else
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix *
                                (uniTransform.transformMatrix * localPosition);
#endif
#ifdef ALPHA_TESTED
    interpolated.uv = vin.textureCoordDiffuse;
#endif
}

FragmentOut fragmentFunction(Interpolated interpolated
#ifdef ALPHA_TESTED
    , texture2d textureDiffuse
#endif
    ) {
#ifdef ALPHA_TESTED
    if (TEXTURE2DGET(textureDiffuse, interpolated.uv).a < 0.5) {
#ifdef METAL
        discard_fragment();
#else
        discard;
#endif
    }
#endif
    fout.colorData = float4(1.0);
}
