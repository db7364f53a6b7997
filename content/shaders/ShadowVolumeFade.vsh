// The shadow mask's darkening: a full-screen quad drawn where the shadow
// volumes left a stencil count, writing black into the white mask.
#include "UniformBlocks"

struct VertexIn {
    float3 position;
};

struct Interpolated {
    float4 fragPosition;
};

struct FragmentOut {
    float4 colorData [[color0]];
};

Interpolated vertexFunction(VertexIn vin) {
    interpolated.fragPosition = float4(vin.position, 1.0);
}

FragmentOut fragmentFunction(Interpolated interpolated) {
    fout.colorData = float4(0.0, 0.0, 0.0, 1.0);
}
