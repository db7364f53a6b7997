#pragma once
// The 16-byte record a draw applies before it draws: the scissor rectangle
// and the render-state word (depth, culling, stencil). Bytes 8-15 read as one
// 64-bit value are the render-state word; without its scissor bit (7) the
// whole target is the scissor.

#include <cstdint>

namespace keld {

struct RenderStateRecord {
    int16_t scissorX = 0;
    int16_t scissorY = 0;
    uint16_t scissorWidth = 0;
    uint16_t scissorHeight = 0;
    uint64_t word = 0;

    RenderStateRecord() = default;
    explicit RenderStateRecord(uint64_t renderStateWord) : word(renderStateWord) {}

    // The scissor rectangle packed as the drivers take it: x in bits 0-15,
    // y in 16-31, width in 32-47, height in 48-63.
    uint64_t packedScissor() const {
        return uint64_t(uint16_t(scissorX)) | uint64_t(uint16_t(scissorY)) << 16 | uint64_t(scissorWidth) << 32 |
               uint64_t(scissorHeight) << 48;
    }
};
static_assert(sizeof(RenderStateRecord) == 16);

// Render-state words of the full-screen draws.
inline constexpr uint64_t kRenderStateClearStencil = 0x07FFFF0007FFFF44ull;
inline constexpr uint64_t kRenderStateClearDepth = 0x0700FF000000005Full;
inline constexpr uint64_t kRenderStateClearDepthAndStencil = 0x07FFFF0007FFFF5Full;
inline constexpr uint64_t kRenderStateTransitionCover = 0x0700FF000000005Eull;

// Pipeline variant bits (the index of a program's pipeline).
inline constexpr uint32_t kVariantFloatPositions = 1;
inline constexpr uint32_t kVariantBlending = 2;
inline constexpr uint32_t kVariantBlendModeShift = 2;
inline constexpr uint32_t kVariantColorWritesOff = 0x10;
inline constexpr uint32_t kVariantFourComponentPositions = 0x20;
inline constexpr uint32_t kVariantFormatClassShift = 6;
inline constexpr int kPipelineVariantCount = 1024;

}  // namespace keld
