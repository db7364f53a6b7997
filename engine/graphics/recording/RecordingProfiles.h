#pragma once
// Device profiles of the recording back end: the interface and version a
// platform would record, and the capability flags and driver fields as the
// real drivers set them on such a device.

#include <cstdint>

#include "engine/graphics/context/GraphicsContext.h"

namespace keld {

class KdGraphicsDriver;

enum class RecordingProfile {
    // OpenGL ES 3.0 on Mesa's llvmpipe.
    MesaEs3,
    // OpenGL ES 2.0 with a stencil buffer but no depth textures.
    Es2NoDepthTextures,
    // Metal on a GPU of family 5 or later.
    Metal,
};

struct RecordingProfileValues {
    int api;
    int version;
    GraphicsCapabilities capabilities;
    int32_t maxTextureSize;
    int32_t uniformOffsetAlignment;
    int32_t textureImageUnits;
    bool shadowSamplers;
    bool shadowSamplerCompanion;
    bool halfFloatColorBuffers;
    bool multipleViewports;
    bool integerAttributes;
    // BPTC, ASTC, PVRTC, ATC, S3TC, ETC1, ETC2.
    bool compressed[7];
    const char* versionText;
    const char* vendor;
    const char* renderer;
};

const RecordingProfileValues& recordingProfileValues(RecordingProfile profile);
// Writes the profile into graphicsCapabilities and the driver's fields, then
// has the driver align its uniform block sizes.
void applyRecordingProfile(RecordingProfile profile, KdGraphicsDriver& driver);

}  // namespace keld
