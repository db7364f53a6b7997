struct VertexIn {
    float3 position;
};
#include "[[INCLUDE_LIGHTING]]"
#include "[[SOMETHING_ELSE]]"
float4 vertexFunction(VertexIn vin) {
    return float4(vin.position, 1.0);
}
