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
