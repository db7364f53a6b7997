#pragma once
// Vertex attribute formats. Two tables with two different keys:
// - the per-attribute table of the shader program, by the attribute index of
//   the interface names (0 position, 3 color, 4 textureCoordDiffuse ...),
//   giving the bytes a vertex holds and the attribute's source index;
// - the pipeline's format table, by that source index (0 position, 1 normal,
//   4 colour, 5 diffuse uv ...), giving the component type, count and
//   normalisation the pipeline declares.

#include <cstdint>

namespace keld {

struct AttributeFormat {
    const char* name;
    uint8_t components;
    uint8_t bytes;        // per vertex in the shared batch streams
    uint8_t sourceIndex;  // key of the pipeline format table
    uint16_t mask16;      // carried for the back ends' vertex set-up
    uint8_t mask8;
    int8_t value;
};

// By attribute index 0-20; null for any other index.
const AttributeFormat* attributeFormat(int attributeIndex);
// Bytes per vertex of an attribute index (0 outside the table).
uint32_t attributeByteSize(int attributeIndex);

// Component types.
enum ComponentType : uint8_t {
    kComponentByte = 0,
    kComponentUnsignedByte = 1,
    kComponentShort = 2,
    kComponentUnsignedShort = 3,
    kComponentInt = 4,
    kComponentUnsignedInt = 5,
    kComponentFloat = 6,
};
uint32_t componentSize(uint8_t componentType);

struct PipelineFormat {
    uint8_t componentType;
    uint8_t components;
    bool normalized;
};

// The pipeline's format of a source index for a pipeline variant (bit 0
// float positions, bit 5 four-component positions). Unknown indices give
// (float, 0).
PipelineFormat pipelineFormatForSource(int sourceIndex, uint32_t variant);

}  // namespace keld
