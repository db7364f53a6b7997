#pragma once
// Where each uniform of a program takes its value from: a renderer value
// (read by the linker at draw time) or a byte offset inside one of the
// uniform blocks (served by the back end's block emulation where blocks are
// plain uniforms). Uniforms without an entry are computed by the driver or
// bound by their passes.

#include <cstdint>

namespace keld {

// The renderer values uniforms read. The draws and passes that own a value
// write it before they draw.
struct UniformValues {
    float fogColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float fogParams[4] = {};
    // (offset, scale): 1.0 gives (0, 1), 0 gives (999, 0.001).
    float lightMapModifier[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float cameraDirection[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    // Per draw.
    float specularIntensity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float glossiness[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float positionInterpolation[4] = {};
    float textureCubeMapOffsetY[4] = {};
    float halfPixelDims[4] = {};
    float mixTilings[5][4] = {};
    // The forward pass's pixel lights.
    float pixelLightColors[8][4] = {};
    float pixelLightParams[8][4] = {};
    float colorOverlay[4] = {};
    float uniformLocalNormal[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float uniformWorldNormal[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    // Custom uniforms 1-5: the five 1-float values, then the five 2-float,
    // 3-float and 4-float ones, each group consecutive.
    float custom1[5] = {};
    float custom2[5][2] = {};
    float custom3[5][3] = {};
    float custom4[5][4] = {};
};

struct UniformSource {
    enum Kind : uint8_t { None, Value, GlobalColor, Block };
    Kind kind = None;
    // Block: the block id (0 Global, 1 Transform, 3 Bones, 4 Light, 6
    // SsaoParams, 7 BlurParams).
    int8_t block = -1;
    // Value: the byte offset in UniformValues; Block: inside the block.
    uint32_t offset = 0;
    // Value: the bytes the value holds (a linker may read no more).
    uint32_t bytes = 0;
};

// The source of a uniform id (0-111); None for any other.
UniformSource uniformSource(int uniformId);

}  // namespace keld
