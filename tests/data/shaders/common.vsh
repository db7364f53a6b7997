// Shared by the fixture shaders: the uniform blocks they read and a helper.
#define PI 3.14159
#define SQUARE(x) ((x) * (x))
#include "not_expanded_here"

struct Global {
    float4 globalAmbient;
    float time;
};

struct Transform {
    float4x4 transformMatrix;
    float4x4 modelViewMatrix;
};

float funcLuminance(float3 c) {
    return dot(c, float3(0.299, 0.587, 0.114));
}
