#pragma once
// The three words of a material state that other code reads: the 48-bit
// material flag word (kMat*), the queue word that picks a render queue
// (kQueue*) and the 64-bit render-state word the drivers apply (kState*).

#include <cstdint>

namespace keld {

constexpr uint64_t materialBit(int n) { return uint64_t(1) << n; }

// --- Material flag word (bits 0-47) ----------------------------------------
inline constexpr uint64_t kMatTexturing = materialBit(0);
inline constexpr uint64_t kMatMixVaryingTiling = materialBit(1);
inline constexpr uint64_t kMatColor = materialBit(2);  // a colour other than opaque white
inline constexpr uint64_t kMatColorOverlay = materialBit(3);
inline constexpr uint64_t kMatVertexColors = materialBit(4);
inline constexpr uint64_t kMatVertexAlpha = materialBit(5);
inline constexpr uint64_t kMatLightMap = materialBit(6);
inline constexpr uint64_t kMatNormalMap = materialBit(7);
inline constexpr uint64_t kMatSpecularMap = materialBit(8);
inline constexpr uint64_t kMatGlossMap = materialBit(9);
inline constexpr uint64_t kMatReflectionMap = materialBit(10);
inline constexpr uint64_t kMatSpecular = materialBit(11);
inline constexpr uint64_t kMatLighting = materialBit(12);
inline constexpr uint64_t kMatFog = materialBit(13);
inline constexpr uint64_t kMatAlphaBlending = materialBit(14);
inline constexpr uint64_t kMatDiffuseAlphaOnly = materialBit(15);
inline constexpr uint64_t kMatSkipTransform = materialBit(16);
inline constexpr uint64_t kMatBlackAndWhite = materialBit(17);
inline constexpr uint64_t kMatReceivesShadows = materialBit(20);
inline constexpr uint64_t kMatCullingRequested = materialBit(22);
inline constexpr uint64_t kMatCubeMapOffsetY = materialBit(23);
inline constexpr uint64_t kMatGlossAdd = materialBit(24);
inline constexpr uint64_t kMatGlossMultiply = materialBit(25);
inline constexpr uint64_t kMatUniformNormal = materialBit(26);
inline constexpr uint64_t kMatCustomState1 = materialBit(27);  // 2-4 follow at 28-30
inline constexpr uint64_t kMatCustomState3 = materialBit(29);
inline constexpr uint64_t kMatPixelInputs = materialBit(31);  // derived
inline constexpr uint64_t kMatForcePixelInputs = materialBit(32);
inline constexpr uint64_t kMatDepthForced = materialBit(33);
inline constexpr uint64_t kMatCullSideGiven = materialBit(34);
inline constexpr uint64_t kMatCullBack = materialBit(35);
inline constexpr uint64_t kMatDepthWriteDisabled = materialBit(38);
inline constexpr uint64_t kMatUvTiledMipmapInset = materialBit(39);
inline constexpr uint64_t kMatBones = materialBit(40);
inline constexpr uint64_t kMatCascadedShadowMap = materialBit(41);
inline constexpr uint64_t kMatInstancedTransforms = materialBit(42);
inline constexpr uint64_t kMatInstancedColors = materialBit(43);
inline constexpr uint64_t kMatInstancedKeyframeLerp = materialBit(44);
inline constexpr uint64_t kMatPackedVertexTextures = materialBit(45);
inline constexpr uint64_t kMatFlagWordMask = (uint64_t(1) << 48) - 1;

// --- Queue word --------------------------------------------------------------
inline constexpr uint32_t kQueueBottom = 0x1;
inline constexpr uint32_t kQueueOrderedOpaque = 0x4;
inline constexpr uint32_t kQueueSkyBox = 0x8;
inline constexpr uint32_t kQueueDiscreteAlpha = 0x10;
inline constexpr uint32_t kQueueBlended = 0x20;
inline constexpr uint32_t kQueueTop = 0x40;
inline constexpr uint32_t kQueueTopUi = 0x80;
inline constexpr uint32_t kQueueTemporaryAlpha = 0x100;
inline constexpr uint32_t kQueueOpaqueFirst = 0x200;
inline constexpr uint32_t kQueueObscured = 0x400;
inline constexpr uint32_t kQueueUnlit = 0x800;
inline constexpr uint32_t kQueueManualShader = 0x1000;
inline constexpr uint32_t kQueueDepthSortedMask = 0x2000;
inline constexpr uint32_t kQueueNoDepthWrite = 0x4000;
inline constexpr uint32_t kQueueIgnoresLighting = 0x8000;
inline constexpr uint32_t kQueueSlotMask = 0x00FF0000;
inline constexpr int kQueueSlotShift = 16;
inline constexpr uint32_t kQueueWordDefault = kQueueUnlit;

// --- Render-state word ---------------------------------------------------------
inline constexpr uint64_t kStateDepthWrite = 0x1;
inline constexpr uint64_t kStateDepthTest = 0x2;
inline constexpr uint64_t kStateDepthFunction = 0x1C;  // bits 2-4
inline constexpr int kStateDepthFunctionShift = 2;
inline constexpr uint64_t kStateCulling = 0x20;
inline constexpr uint64_t kStateCullBack = 0x40;
inline constexpr uint64_t kStateScissor = 0x80;
inline constexpr uint64_t kStateStencilTest = 0x100;
inline constexpr uint64_t kStateStencilOps = 0x07FFFE00;  // bits 9-26
inline constexpr uint64_t kStateDepthRangeShort = 0x08000000;  // bit 27
inline constexpr int kStateStencilReferenceShift = 32;
inline constexpr int kStateStencilWriteMaskShift = 40;
inline constexpr int kStateStencilCompareMaskShift = 48;
inline constexpr int kStateStencilFunctionShift = 56;
inline constexpr uint64_t kStateStencilBytes = 0xFFFFFFFF00000000ull;
inline constexpr uint64_t kRenderStateDefault = 0x0700FF0000000044ull;

// Depth and stencil function codes.
enum CompareFunction : uint8_t {
    kCompareNever = 0,
    kCompareLess = 1,
    kCompareEqual = 2,
    kCompareLessEqual = 3,
    kCompareGreater = 4,
    kCompareNotEqual = 5,
    kCompareGreaterEqual = 6,
    kCompareAlways = 7,
};
// Stencil operation codes.
enum StencilOperation : uint8_t {
    kStencilKeep = 0,
    kStencilReplace = 1,
    kStencilIncrement = 2,
    kStencilDecrement = 3,
    kStencilInvert = 4,
    kStencilIncrementWrap = 5,
    kStencilDecrementWrap = 6,
    kStencilZero = 7,
};

// The stencil part of a render-state word: function, compare mask, write mask
// and reference in the top four bytes.
constexpr uint64_t stencilBytes(uint8_t function, uint8_t compareMask, uint8_t writeMask, uint8_t reference) {
    return uint64_t(function) << kStateStencilFunctionShift | uint64_t(compareMask) << kStateStencilCompareMaskShift |
           uint64_t(writeMask) << kStateStencilWriteMaskShift | uint64_t(reference) << kStateStencilReferenceShift;
}
// The three stencil operations (stencil fail, depth fail, pass) of both faces.
constexpr uint64_t stencilOperations(uint8_t stencilFail, uint8_t depthFail, uint8_t pass) {
    const uint64_t face = uint64_t(stencilFail & 7) | uint64_t(depthFail & 7) << 3 | uint64_t(pass & 7) << 6;
    return face << 9 | face << 18;
}

// --- Draw bits --------------------------------------------------------------
inline constexpr uint8_t kDrawLineWidth = 0x0F;  // half units, 1-15
inline constexpr uint8_t kDrawLineMode = 0x10;
inline constexpr uint8_t kDrawWorldSpace = 0x20;
inline constexpr uint8_t kDrawBlendMode = 0xC0;
inline constexpr int kDrawBlendModeShift = 6;

}  // namespace keld
