// The uniform blocks every shader of the library shares, laid out as the
// renderer fills them (std140 under OpenGL ES: vec3 members take 16 bytes).

struct Global {
    float4x4 cameraProjectionAndTransformMatrix;
    float4 cameraWorldPosition;
    float4 cameraDepthProjParams;
    float4 globalAmbient;
    float2 depthNonPerspectiveClipSpaceToNormalizedLinearParams;
    float2 depthNormalizedLinearToActualParams;
    float2 globalReserved;
    float time;
    float glossAdd;
    float glossMultiply;
};

struct Transform {
    float4x4 transformMatrix;
    float3x3 localToWorldNormalMatrix;
};

// The skinning palette: one model-space matrix per bone (as many as
// MAX_NUMBER_OF_BONES; member array sizes must be written as numbers).
struct Bones {
    float4x4 bones[68];
};

// The blur, bloom and depth-of-field values of the current blur stage: the
// merged one-sided kernel (weight 0 at the centre; weights i > 0 sampled at
// +/- offset i texels), the depth-of-field focus, the source's texel size and
// the bloom strength.
struct BlurParams {
    float4 blurWeights1;
    float4 blurWeights2;
    float4 blurWeights3;
    float4 blurOffsets1;
    float4 blurOffsets2;
    float4 blurOffsets3;
    float4 blurReserved;
    float2 dofFocus;
    float2 pixelDims;
    float bloomStrength;
};

// The ambient-occlusion values, 24 floats: 0-15 the camera's rotation rows
// (a world-to-view matrix) with two camera values in 3 and 7, 16-17 the
// normalised depths where the occlusion starts and ends fading out, 18-19
// one over the occlusion target's size, then radius (pixels), intensity,
// distance scale and the facing bias.
struct SsaoParams {
    float4x4 ssaoMatrix;
    float2 ssaoFadeOut;
    float2 ssaoPixelDims;
    float ssaoRadius;
    float ssaoIntensity;
    float ssaoScale;
    float ssaoBias;
};

// The shadowed light's record: the cascade's view-projection, the four
// cascades' atlas scales and offsets, the light's vector, colour, strengths
// (ambient, diffuse, specular), spot and fade values, the depth bias and the
// fall-off exponent; 272 bytes.
struct Light {
    float4x4 shadowMapSingleMatrix;
    float4 shadowMapProjection1Vectors[4];
    float4 shadowMapProjection2Vectors[4];
    float4 dirToLight;
    float4 lightColor;
    float4 lightStrength;
    float4 lightSpotParams;
    float2 lightFadeParams;
    float shadowMapBias;
    float lightFalloffExponent;
};
