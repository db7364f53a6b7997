#pragma once
// Sets one uniform of a program. The shader makes one per active non-sampler
// uniform (through IGraphics::createUniformLinker) and gives it its location,
// element count and a zero-filled value cache; the linker reads its value
// from renderer storage or, for a position in a uniform block, from the
// block's data (the ES 2 block emulation). Back ends upload in setValue.

#include <cstdint>

namespace keld {

// Byte size of one element of a uniform type code: 2 vec2 8, 3 vec3 12,
// 4 vec4 16, 5 2D sampler 4, 6 4, 7 mat3 36, 8 mat4 64, any other 4.
uint32_t uniformElementSize(int typeCode);
// Codes 5, 6, 9 and 10 are samplers (a texture unit, no linker).
bool isSamplerUniformType(int typeCode);

class KdShaderUniformLinker {
public:
    // The value-source code of a linker without a block source.
    static constexpr int32_t kNoBlockSource = 9;

    KdShaderUniformLinker() = default;
    // Frees the value cache.
    virtual ~KdShaderUniformLinker();
    KdShaderUniformLinker(const KdShaderUniformLinker&) = delete;
    KdShaderUniformLinker& operator=(const KdShaderUniformLinker&) = delete;

    // Called before setValue by the block emulation; nothing in the base.
    virtual void prepare() {}
    // Back end: uploads the value when it differs from the cached copy.
    virtual void setValue(const void* value, bool colorWritesOff, bool flag) = 0;

    // A zero-filled cache of elementCount elements of the type; keeps an
    // existing one of the same size.
    void allocateValueCache();
    uint8_t* valueCache() const { return cache_; }
    uint32_t valueCacheSize() const { return cacheSize_; }

    int32_t location = 0;
    int32_t elementCount = 1;
    int32_t bindingIndex = 0;
    int32_t uniformId = 112;
    // The uniform block (0-8) the value lives in, or 9 without one.
    int32_t valueSourceCode = kNoBlockSource;
    // 1-4096: the value's byte position + 1 inside that block; 0 none.
    int32_t blockPosition = 0;
    // The value in renderer storage, read at draw time; null when none.
    const void* sourceValue = nullptr;
    // The bytes readable at sourceValue.
    uint32_t sourceBytes = 0;
    uint8_t typeCode = 0;
    uint8_t vertexStage = 1;
    uint8_t backEndFlag = 0;

private:
    uint8_t* cache_ = nullptr;
    uint32_t cacheSize_ = 0;
};

}  // namespace keld
