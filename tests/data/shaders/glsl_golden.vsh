// The GLSL writer's golden fixture: a block, a plain structure with an
// array member, a helper, both entries, a texture, an array uniform, and
// colour 0 read and written.
#define SCALE 2.0
#define TINT(c, k) ((c) * (k))

struct Global {
    float4x4 cameraProjectionAndTransformMatrix;
    float4 lights[4];
    float time;
};

struct LightSet {
    float4 lights[4];
    float strength;
};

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

float2 funcScale(float2 uv, float k) {
    return uv * half2(k, SCALE);
}

Interpolated vertexFunction(VertexIn vin, Global uniGlobal) {
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix * float4(vin.position, 1.0);
    interpolated.uv = funcScale(vin.textureCoordDiffuse, uniGlobal.time);
}

FragmentOut fragmentFunction(Interpolated interpolated, float4 colorData [[color0]], texture2d textureDiffuse,
                             Global uniGlobal, float4 tints[2]) {
    float4 texel = TEXTURE2DGET(textureDiffuse, interpolated.uv);
    fout.colorData = TINT(colorData + texel, uniGlobal.lights[1]) + tints[1] * half4(1.0);
}
