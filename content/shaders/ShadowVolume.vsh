// Stencil shadow volumes. The vertices are in world space, four floats: w 1
// for a caster vertex and w 0 for a point at infinity away from the light.
// Only the stencil counts; the pipeline writes no colour.
//   CUSTOM_STATE_1_ENABLED: the light is directional (all sides meet in one
//     point at infinity);
//   CUSTOM_STATE_2_ENABLED: the static volumes.
#include "UniformBlocks"

struct VertexIn {
    float4 position;
};

struct Interpolated {
    float4 fragPosition;
};

struct FragmentOut {
    float4 colorData [[color0]];
};

Interpolated vertexFunction(VertexIn vin, Global uniGlobal) {
    float4 clip = uniGlobal.cameraProjectionAndTransformMatrix * vin.position;
    // A point at infinity lies on the far plane rather than past it, so the
    // far cap and the sides' far ends are never clipped away and the counts
    // stay whole.
    if (vin.position.w == 0.0) {
        clip.z = clip.w;
    }
    interpolated.fragPosition = clip;
}

FragmentOut fragmentFunction(Interpolated interpolated) {
    fout.colorData = float4(0.0, 0.0, 0.0, 0.0);
}
