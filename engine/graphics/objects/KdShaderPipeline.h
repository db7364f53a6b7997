#pragma once
// One pipeline variant of a shader program: the vertex layout and the fixed
// state baked for one variant index (bits 0-5 draw variant, bits 6-9
// framebuffer format class). The base builds the attribute table; the back
// end builds its pipeline object from it.

#include <cstdint>
#include <vector>

namespace keld {

class KdShader;

// Bits of a pipeline attribute's description word as the renderables read it.
namespace attribute_word {
inline constexpr uint32_t kTypeMask = 0xF;  // GL type = 0x1400 + value
inline constexpr uint32_t kNormalized = 1u << 4;
inline constexpr uint32_t kEnabled = 1u << 5;  // in a record: the array is enabled
inline constexpr uint32_t kPerInstance = 1u << 6;
inline constexpr int kComponentsShift = 16;  // 5 bits; above 4 a matrix over four locations
inline constexpr int kDivisorShift = 21;     // 3 bits
inline constexpr int kStrideShift = 24;      // 8 bits
}  // namespace attribute_word

struct PipelineAttribute {
    uint8_t componentType = 0;
    uint8_t components = 0;
    uint8_t byteOffset = 0;   // each attribute has a vertex buffer of its own
    uint8_t bufferIndex = 0;  // the attribute's location + 20
    uint8_t normalized = 0;
    uint8_t integer = 0;      // declared with an integer type in the shader
    uint32_t descriptor = 0;  // packed for the back ends (buildAttributeTable)
};

class KdShaderPipeline {
public:
    KdShaderPipeline() = default;
    virtual ~KdShaderPipeline() = default;
    KdShaderPipeline(const KdShaderPipeline&) = delete;
    KdShaderPipeline& operator=(const KdShaderPipeline&) = delete;

    // Back end: builds the pipeline object (the Metal one asynchronously).
    virtual void build() = 0;

    // Attaches the pipeline to the shader and fills one entry per active
    // attribute of the shader, in the shader's order, from the format table
    // by the attribute's source index and this variant.
    void buildAttributeTable(KdShader* shader);

    // The entry of an attribute slot (interface-name index), or null when the
    // shader has no such attribute.
    const PipelineAttribute* attributeForSlot(int slot) const;
    // The index of that entry, or -1.
    int attributeIndexForSlot(int slot) const;

    uint16_t variant = 0;
    KdShader* shader = nullptr;
    int16_t attributeCount = 0;
    std::vector<PipelineAttribute> attributes;
    // Per attribute: {aligned byte size, integer flag}.
    std::vector<uint8_t> alignedSizes;
    std::vector<uint8_t> integerFlags;
};

}  // namespace keld
