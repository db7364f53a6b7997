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
