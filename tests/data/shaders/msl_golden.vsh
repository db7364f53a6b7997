// The Metal writer's golden fixture: blocks, a plain structure with an array
// member, a vertex input with an instance matrix, colour outputs 0 and 3,
// a helper, both entries with every kind of parameter, and a use of every
// macro of the Metal prelude.
#define SCALE 2.0
#define TINT(c, k) ((c) * (k))

struct Global {
    float4x4 cameraProjectionAndTransformMatrix;
    float4 lights[4];
    float time;
};

struct Transform {
    float4x4 transformMatrix;
};

struct LightSet {
    float4 lights[4];
    float strength;
};

struct VertexIn {
    float3 position;
    float4x4 instanceTransform;
    float3 normal;
    float2 textureCoordDiffuse;
};

struct Interpolated {
    float4 fragPosition;
    float2 uv;
    half3 normal;
    lowfloat4 tint;
};

struct FragmentOut {
    float4 colorData [[color0]];
    float4 glow [[color3]];
};

float funcA(float x) {
    return atan(x, -1.0) * SCALE;
}

Interpolated vertexFunction(VertexIn vin, texture2d texturePositionKeyframeData, texture2d textureDiffuse,
                            Global uniGlobal, float c) {
    float4 keyframe = float4(TEXTURE2DGETLOD(texturePositionKeyframeData, float2(float(gl_VertexID) / 64.0, 0.5), 0.0));
    float4 world = vin.instanceTransform * float4(vin.position + keyframe.xyz, 1.0);
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix * world;
    interpolated.uv = vin.textureCoordDiffuse * funcA(c);
    interpolated.normal = half3(vin.normal);
    interpolated.tint = lowfloat4(1.0);
}

FragmentOut fragmentFunction(Interpolated interpolated, Global uniGlobal, float4 a, float2 b[4],
                             Transform uniTransform, texture2d textureDiffuse, u8texture2d textureMixMask,
                             textureShadow textureShadowMap, textureCube textureReflectionMap,
                             textureDepth textureDepthMap, texture2d textureLightMap, half4 glowIn [[color3]]) {
    float4 texel = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
    float4 biased = float4(TEXTURE2DMIPBIASGET(textureLightMap, interpolated.uv, -1.0));
    uint4 mask = uint4(TEXTURE2DGET_BY_UINT(textureMixMask, interpolated.fragPosition.xy));
    float lit = TEXTURE2DSHADOWGET(textureShadowMap, float3(interpolated.uv, 0.5));
    float depth = TEXTUREDEPTHGET(textureDepthMap, interpolated.uv);
    float3 sky = float3(TEXTURECUBEGET(textureReflectionMap, float3(interpolated.uv, 1.0)).rgb);
    float3 skyBlur = float3(TEXTURECUBEGETLOD(textureReflectionMap, float3(interpolated.uv, 1.0), 2.0).rgb);
    uint bits = bitfieldExtract(mask.x, 0, 4);
    if (depth > 0.99) discard;
    fout.colorData = TINT(texel + biased + a, uniGlobal.lights[1]) * lit + float4(b[2], float(bits), 1.0) +
                     uniTransform.transformMatrix * float4(sky + skyBlur, 0.0) + float4(interpolated.tint);
    fout.glow = float4(glowIn) * 0.5;
}
