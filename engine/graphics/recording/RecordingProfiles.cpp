#include "engine/graphics/recording/RecordingProfiles.h"

#include "engine/graphics/objects/KdGraphicsDriver.h"

namespace keld {

namespace {

GraphicsCapabilities capabilities(bool stencil, bool depth, bool units, bool lod, bool rg, bool packed, bool fetch,
                                  bool discard, bool nonlinear, bool v31, bool vertexTextures) {
    GraphicsCapabilities c;
    c.hasStencilBuffer = stencil;
    c.hasDepthTextures = depth;
    c.hasManyTextureUnits = units;
    c.hasShaderTextureLod = lod;
    c.hasRgTextures = rg;
    c.hasPackedDepthStencil = packed;
    c.hasFramebufferFetch = fetch;
    c.hasDiscardFramebuffer = discard;
    c.hasNonlinearDepth = nonlinear;
    c.hasVersion31 = v31;
    c.hasVertexTextures = vertexTextures;
    return c;
}

const RecordingProfileValues kMesaEs3 = {
    kGraphicsApiOpenGlEs, 30,
    // ES 3 has every flag of the ES 2 list; Mesa offers framebuffer fetch.
    capabilities(true, true, true, true, true, true, true, true, false, false, true),
    16384, 32, 32, true, false, true, false, true,
    {true, true, false, false, true, true, true},
    "OpenGL ES 3.2 Mesa (recording)", "Mesa", "llvmpipe (recording)",
};

const RecordingProfileValues kEs2NoDepth = {
    kGraphicsApiOpenGlEs, 20,
    capabilities(true, false, true, false, true, true, false, true, false, false, false),
    4096, 32, 16, false, false, false, false, false,
    {false, false, false, false, true, true, false},
    "OpenGL ES 2.0 (recording)", "Recording", "ES 2 without depth textures",
};

const RecordingProfileValues kMetal = {
    kGraphicsApiMetal, 10,
    capabilities(true, true, true, true, true, true, true, true, false, true, true),
    16384, 32, 31, true, true, true, true, true,
    {false, true, true, false, false, true, true},
    "Metal (recording)", "Apple", "Apple GPU family 7 (recording)",
};

}  // namespace

const RecordingProfileValues& recordingProfileValues(RecordingProfile profile) {
    switch (profile) {
        case RecordingProfile::Es2NoDepthTextures: return kEs2NoDepth;
        case RecordingProfile::Metal: return kMetal;
        default: return kMesaEs3;
    }
}

void applyRecordingProfile(RecordingProfile profile, KdGraphicsDriver& driver) {
    const RecordingProfileValues& v = recordingProfileValues(profile);
    graphicsCapabilities = v.capabilities;
    driver.maxTextureSize = v.maxTextureSize;
    driver.uniformOffsetAlignment = v.uniformOffsetAlignment;
    driver.textureImageUnits = v.textureImageUnits;
    driver.hasShadowSamplers = v.shadowSamplers;
    driver.hasShadowSamplerCompanion = v.shadowSamplerCompanion;
    driver.hasHalfFloatColorBuffers = v.halfFloatColorBuffers;
    driver.hasMultipleViewports = v.multipleViewports;
    driver.hasIntegerAttributes = v.integerAttributes;
    if (v.api == kGraphicsApiMetal) driver.frameHandoverMode = 2;
    driver.alignUniformBlockSizes();
    recordGpuIdentity(v.versionText, v.vendor, v.renderer);
}

}  // namespace keld
