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
